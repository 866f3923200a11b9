// The five colour themes: a palette of 28 colours and two flags each.
#include <array>

#include "FormState.h"
#include "TFrmMain.h"
#include "TSkinButton.h"
#include "TSkinListBox.h"
#include "TSkinProgressBar.h"
#include "TSkinTrackBar.h"
#include "TTitleStrip.h"

struct ThemePalette {
    std::array<TColor, 29> e{};  // e[1]..e[28]; e[0] unused
};

namespace {
constexpr TColor kUnused = 0;

// One row per palette entry, one column per theme.
constexpr TColor kEntries[28][5] = {
    {0xF0CAA6, 0xA4CCA4, clActiveBorder, 0xA4A0A0, 0x6464FF},
    {0x000000, 0x000000, 0x000000, 0x000000, 0x000000},
    {0x808080, 0xA4CCA4, 0xACD0D7, 0x808080, 0x4646FF},
    {clGradientInactiveCaption, 0x84D77D, clBtnFace, 0xC0C0C0, 0x6464FF},
    {0xE9AD8D, 0x5FCB56, 0xC6DEE3, 0xADADAD, 0x6262FF},
    {clInactiveCaptionText, 0xC0DCC0, 0xEAF3F4, 0xD6D6D6, 0x7878FF},
    {0xB35900, 0x008000, 0x808080, 0x808080, 0x3232FF},
    {0xC88D2D, 0x008000, 0x889AA2, 0x808080, 0x0000FF},
    {0xFFBA75, 0xA0CBA0, 0xC3D6D8, 0xC0C0C0, 0x9696FF},
    {0xFFE9D2, 0x84D77D, 0xB2D1D2, 0x808080, 0x3232FF},
    {0xFFD9B3, 0xA0CBA0, 0xC3D6D8, 0xC0C0C0, 0x7878FF},
    {0xFF9224, 0x53C749, 0xB2D1D2, 0x808080, 0x3232FF},
    {0xFFCF9F, 0xA0CBA0, 0xCBD9DA, 0xC0C0C0, 0x7878FF},
    {0xF97C00, 0x389A30, 0x458485, 0x666666, 0x1414FF},
    {0xFF8C1A, 0x389A30, 0x5FABAD, 0x666666, 0x1414FF},
    {0xFFBF80, 0xA0CBA0, 0xCBD9DA, 0xC0C0C0, 0x7878FF},
    {kUnused, 0xC0DCC0, 0xD0E3E6, 0xC0C0C0, 0x9696FF},
    {kUnused, 0x3AA332, 0xCBD8DB, 0xA4A0A0, 0x6464FF},
    {kUnused, 0x8DC08D, 0x8E9EA6, 0xA4A0A0, 0x7878FF},
    {kUnused, 0x308529, 0xC9E0E4, 0x808080, 0x1E1EFF},
    {kUnused, 0x84D77D, 0xC8DEE2, 0xC0C0C0, 0x7878FF},
    {kUnused, 0x3AA332, 0xBECDD2, 0x808080, 0x3232FF},
    {kUnused, 0x009B00, 0xB7C0C6, 0x808080, 0x1E1EFF},
    {kUnused, 0x00FF00, 0xC9E0E4, 0xC0C0C0, 0x6464FF},
    {kUnused, 0x287122, 0x95A2AA, 0x666666, 0x0A0AFF},
    {kUnused, 0x287122, 0x9BA9B1, 0x666666, 0x1E1EFF},
    {kUnused, 0x84D77D, 0xB6C9CF, 0xC0C0C0, 0x7878FF},
    {kUnused, 0x008000, 0xC9E0E4, 0x808080, 0x3232FF},
};

ThemePalette PaletteOf(int theme) {
    ThemePalette p;
    for (int entry = 1; entry <= 28; ++entry) p.e[std::size_t(entry)] = kEntries[entry - 1][theme];
    return p;
}

// Repaints the progress bar with a freshly drawn background at the same position.
void RedrawProgress(TSkinProgressBar* bar) {
    const int p = bar->Position();
    bar->SetPosition(p + 1);
    bar->SetPosition(p);
}
}  // namespace

void TFrmMain::ApplyTheme(std::uint8_t k, const ThemePalette& palette, bool progressFlag,
                          bool buttonsFlag) {
    const auto& e = palette.e;
    State.ThemeIndex = k;
    MP3_List->SetColorItemsSelect(e[1]);
    TitleStrip->SetColors(e[4], e[2], e[3]);
    State.ThemeTextColor = e[2];
    State.ThemeFaceColor = e[1];
    SetColor(e[4]);

    MP3_List->hide();
    MP3_List->SetColorItemsRect(e[6]);
    MP3_List->SetColorBorder(e[7]);
    MP3_List->SetColor(e[5]);
    MP3_List->show();

    Volume->SetBackColor(e[4]);
    Volume->SetDownThumbBorderColor(e[7]);
    Volume->SetDownThumbFaceColor(e[15]);
    Volume->SetDownThumbGradColor(e[16]);
    Volume->SetOverThumbBorderColor(e[7]);
    Volume->SetOverThumbFaceColor(e[13]);
    Volume->SetOverThumbGradColor(e[14]);
    Volume->SetSlideBorderColor(e[7]);
    Volume->SetSlideFaceColor(e[9]);
    Volume->SetSlideGradColor(e[10]);
    Volume->SetThumbBorderColor(e[7]);
    Volume->SetThumbFaceColor(e[11]);
    Volume->SetThumbGradColor(e[12]);
    Volume->SetTickColor(e[8]);

    if (progressFlag) {
        Progress->SetBackColorFace(e[17]);
        Progress->SetBackColorGrad(e[18]);
        Progress->SetColorBorder(e[7]);
        Progress->SetForeColorFace(e[19]);
        Progress->SetForeColorGrad(e[20]);
        RedrawProgress(Progress);
    }

    if (buttonsFlag) {
        for (TSkinButton* b : findChildren<TSkinButton*>(Qt::FindDirectChildrenOnly)) {
            b->SetColorBorder(e[7]);
            b->SetColorDark(e[23]);
            b->SetColorFace(e[21]);
            b->SetColorFocusRect(e[28]);
            b->SetColorGrad(e[22]);
            b->SetColorLight(e[24]);
            b->SetDownColorBorder(e[7]);
            b->SetDownColorDark(e[23]);
            b->SetDownColorFace(e[26]);
            b->SetDownColorGrad(e[27]);
            b->SetDownColorLight(e[24]);
            b->SetOverColorBorder(e[7]);
            b->SetOverColorDark(e[23]);
            b->SetOverColorFace(e[21]);
            b->SetOverColorGrad(e[25]);
            b->SetOverColorLight(e[24]);
        }
    }
}

void TFrmMain::SelectTheme(std::uint8_t k) {
    if (k > 4) return;
    if (k != 0) {
        ApplyTheme(k, PaletteOf(k), true, true);
        return;
    }
    // Theme 0 shows the progress bar and the buttons in their built-in sky scheme.
    ApplyTheme(0, PaletteOf(0), false, false);
    Progress->SetColorScheme(csSky);
    RedrawProgress(Progress);
    for (TSkinButton* b : findChildren<TSkinButton*>(Qt::FindDirectChildrenOnly))
        b->SetColorScheme(csSky);
}
