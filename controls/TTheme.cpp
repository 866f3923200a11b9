/*
 * Holds five constant colour sets and copies one of them into the controls. ThemeNumber picks a
 * set by its index, and an ApplyTheme overload per control type maps the set's colours onto that
 * control's setters. Literal values are 0xBBGGRR, as the red theme's 0x0000FF shows, and stand
 * beside named system colours. A field that a set leaves out keeps the default from the struct, so
 * SkyControls is false in the four sets after blue.
 */
#include "TTheme.h"

#include "TSkinButton.h"
#include "TSkinListBox.h"
#include "TSkinProgressBar.h"
#include "TSkinTrackBar.h"
#include "TTitleStrip.h"

namespace {
// Blue, on the system's inactive-caption colour; its progress bar and buttons are sky.
constexpr TTheme kBlue{
    .Window = clGradientInactiveCaption,
    .Face = 0xF0CAA6,
    .Text = 0x000000,
    .Shadow = 0x808080,
    .Border = 0xB35900,
    .List = {.Back = 0xE9AD8D, .ItemsRect = clInactiveCaptionText},
    .Volume = {.Tick = 0xC88D2D,
               .SlideFace = 0xFFBA75,
               .SlideGrad = 0xFFE9D2,
               .ThumbFace = 0xFFD9B3,
               .ThumbGrad = 0xFF9224,
               .OverThumbFace = 0xFFCF9F,
               .OverThumbGrad = 0xF97C00,
               .DownThumbFace = 0xFF8C1A,
               .DownThumbGrad = 0xFFBF80},
    .SkyControls = true,
};

// Green.
constexpr TTheme kGreen{
    .Window = 0x84D77D,
    .Face = 0xA4CCA4,
    .Text = 0x000000,
    .Shadow = 0xA4CCA4,
    .Border = 0x008000,
    .List = {.Back = 0x5FCB56, .ItemsRect = 0xC0DCC0},
    .Volume = {.Tick = 0x008000,
               .SlideFace = 0xA0CBA0,
               .SlideGrad = 0x84D77D,
               .ThumbFace = 0xA0CBA0,
               .ThumbGrad = 0x53C749,
               .OverThumbFace = 0xA0CBA0,
               .OverThumbGrad = 0x389A30,
               .DownThumbFace = 0x389A30,
               .DownThumbGrad = 0xA0CBA0},
    .Progress = {.BackFace = 0xC0DCC0,
                 .BackGrad = 0x3AA332,
                 .ForeFace = 0x8DC08D,
                 .ForeGrad = 0x308529},
    .Button = {.Face = 0x84D77D,
               .Grad = 0x3AA332,
               .Dark = 0x009B00,
               .Light = 0x00FF00,
               .OverGrad = 0x287122,
               .DownFace = 0x287122,
               .DownGrad = 0x84D77D,
               .FocusRect = 0x008000},
};

// Beige, on the system button face.
constexpr TTheme kBeige{
    .Window = clBtnFace,
    .Face = clActiveBorder,
    .Text = 0x000000,
    .Shadow = 0xACD0D7,
    .Border = 0x808080,
    .List = {.Back = 0xC6DEE3, .ItemsRect = 0xEAF3F4},
    .Volume = {.Tick = 0x889AA2,
               .SlideFace = 0xC3D6D8,
               .SlideGrad = 0xB2D1D2,
               .ThumbFace = 0xC3D6D8,
               .ThumbGrad = 0xB2D1D2,
               .OverThumbFace = 0xCBD9DA,
               .OverThumbGrad = 0x458485,
               .DownThumbFace = 0x5FABAD,
               .DownThumbGrad = 0xCBD9DA},
    .Progress = {.BackFace = 0xD0E3E6,
                 .BackGrad = 0xCBD8DB,
                 .ForeFace = 0x8E9EA6,
                 .ForeGrad = 0xC9E0E4},
    .Button = {.Face = 0xC8DEE2,
               .Grad = 0xBECDD2,
               .Dark = 0xB7C0C6,
               .Light = 0xC9E0E4,
               .OverGrad = 0x95A2AA,
               .DownFace = 0x9BA9B1,
               .DownGrad = 0xB6C9CF,
               .FocusRect = 0xC9E0E4},
};

// Grey.
constexpr TTheme kGrey{
    .Window = 0xC0C0C0,
    .Face = 0xA4A0A0,
    .Text = 0x000000,
    .Shadow = 0x808080,
    .Border = 0x808080,
    .List = {.Back = 0xADADAD, .ItemsRect = 0xD6D6D6},
    .Volume = {.Tick = 0x808080,
               .SlideFace = 0xC0C0C0,
               .SlideGrad = 0x808080,
               .ThumbFace = 0xC0C0C0,
               .ThumbGrad = 0x808080,
               .OverThumbFace = 0xC0C0C0,
               .OverThumbGrad = 0x666666,
               .DownThumbFace = 0x666666,
               .DownThumbGrad = 0xC0C0C0},
    .Progress = {.BackFace = 0xC0C0C0,
                 .BackGrad = 0xA4A0A0,
                 .ForeFace = 0xA4A0A0,
                 .ForeGrad = 0x808080},
    .Button = {.Face = 0xC0C0C0,
               .Grad = 0x808080,
               .Dark = 0x808080,
               .Light = 0xC0C0C0,
               .OverGrad = 0x666666,
               .DownFace = 0x666666,
               .DownGrad = 0xC0C0C0,
               .FocusRect = 0x808080},
};

// Red.
constexpr TTheme kRed{
    .Window = 0x6464FF,
    .Face = 0x6464FF,
    .Text = 0x000000,
    .Shadow = 0x4646FF,
    .Border = 0x3232FF,
    .List = {.Back = 0x6262FF, .ItemsRect = 0x7878FF},
    .Volume = {.Tick = 0x0000FF,
               .SlideFace = 0x9696FF,
               .SlideGrad = 0x3232FF,
               .ThumbFace = 0x7878FF,
               .ThumbGrad = 0x3232FF,
               .OverThumbFace = 0x7878FF,
               .OverThumbGrad = 0x1414FF,
               .DownThumbFace = 0x1414FF,
               .DownThumbGrad = 0x7878FF},
    .Progress = {.BackFace = 0x9696FF,
                 .BackGrad = 0x6464FF,
                 .ForeFace = 0x7878FF,
                 .ForeGrad = 0x1E1EFF},
    .Button = {.Face = 0x7878FF,
               .Grad = 0x3232FF,
               .Dark = 0x1E1EFF,
               .Light = 0x6464FF,
               .OverGrad = 0x0A0AFF,
               .DownFace = 0x1E1EFF,
               .DownGrad = 0x7878FF,
               .FocusRect = 0x3232FF},
};

// The order here is the theme number: 0 is blue, 1 green, 2 beige, 3 grey and 4 red. kThemeCount
// sizes the array, so a new theme needs both a higher count and an entry; a higher count alone
// leaves a null pointer that ThemeNumber would dereference.
constexpr const TTheme* kThemes[kThemeCount] = {&kBlue, &kGreen, &kBeige, &kGrey, &kRed};
}  // namespace

// Numbers outside the range fall back rather than fail: -1 and 5 both give blue. The reference is
// to a constant that lives as long as the program, so the caller may keep it.
const TTheme& ThemeNumber(int k) {
    return *kThemes[k >= 0 && k < kThemeCount ? k : 0];
}

// The normal, over and down states share the outline, Dark and Light; the face and gradient tell
// them apart. In green the button runs from 0x84D77D to 0x3AA332, under the pointer only the
// gradient end changes, to 0x287122, and pressed it runs from 0x287122 back to 0x84D77D.
void ApplyTheme(TSkinButton& b, const TTheme& theme) {
    if (theme.SkyControls) {
        // Blue fills in no Button colours, so they are all zero; without the return the setters
        // below would hand those zeros to the button.
        b.SetColorScheme(csSky);
        return;
    }
    const auto& c = theme.Button;
    b.SetColorBorder(theme.Border);
    b.SetColorDark(c.Dark);
    b.SetColorFace(c.Face);
    b.SetColorFocusRect(c.FocusRect);
    b.SetColorGrad(c.Grad);
    b.SetColorLight(c.Light);
    b.SetDownColorBorder(theme.Border);
    b.SetDownColorDark(c.Dark);
    b.SetDownColorFace(c.DownFace);
    b.SetDownColorGrad(c.DownGrad);
    b.SetDownColorLight(c.Light);
    b.SetOverColorBorder(theme.Border);
    b.SetOverColorDark(c.Dark);
    b.SetOverColorFace(c.Face);
    b.SetOverColorGrad(c.OverGrad);
    b.SetOverColorLight(c.Light);
}

void ApplyTheme(TSkinListBox& list, const TTheme& theme) {
    list.SetColorItemsSelect(theme.Face);
    // Hidden meanwhile, so the list repaints once with all its new colours.
    list.hide();
    list.SetColorItemsRect(theme.List.ItemsRect);
    list.SetColorBorder(theme.Border);
    list.SetColor(theme.List.Back);
    // Called whatever the state before, so a list that was hidden comes out visible.
    list.show();
}

// Unlike in the button's overload, the sky branch does not return, because both branches go on to
// the position step at the end.
void ApplyTheme(TSkinProgressBar& bar, const TTheme& theme) {
    if (theme.SkyControls) {
        bar.SetColorScheme(csSky);
    } else {
        const auto& c = theme.Progress;
        bar.SetBackColorFace(c.BackFace);
        bar.SetBackColorGrad(c.BackGrad);
        bar.SetColorBorder(theme.Border);
        bar.SetForeColorFace(c.ForeFace);
        bar.SetForeColorGrad(c.ForeGrad);
    }
    // A fresh background at the same position.
    const int p = bar.Position();
    // The bar is sent one up and back, so from 40 it gets 41 and then 40. The old position is read
    // before the first call, since Position() may differ after it.
    bar.SetPosition(p + 1);
    bar.SetPosition(p);
}

// No SkyControls test is needed, as all five themes fill in Volume. Blue repeats the sky palette's
// face, gradient and tick colours but uses its one Border for each outline: the slide's edge
// becomes 0xB35900 where the sky palette has 0xF47A00. The colours for the disabled state are not
// touched here.
void ApplyTheme(TSkinTrackBar& bar, const TTheme& theme) {
    const auto& c = theme.Volume;
    // The form's own colour, so the bar's background blends into the window.
    bar.SetBackColor(theme.Window);
    bar.SetDownThumbBorderColor(theme.Border);
    bar.SetDownThumbFaceColor(c.DownThumbFace);
    bar.SetDownThumbGradColor(c.DownThumbGrad);
    bar.SetOverThumbBorderColor(theme.Border);
    bar.SetOverThumbFaceColor(c.OverThumbFace);
    bar.SetOverThumbGradColor(c.OverThumbGrad);
    bar.SetSlideBorderColor(theme.Border);
    bar.SetSlideFaceColor(c.SlideFace);
    bar.SetSlideGradColor(c.SlideGrad);
    bar.SetThumbBorderColor(theme.Border);
    bar.SetThumbFaceColor(c.ThumbFace);
    bar.SetThumbGradColor(c.ThumbGrad);
    bar.SetTickColor(c.Tick);
}

void ApplyTheme(TTitleStrip& strip, const TTheme& theme) {
    // All three colours go in one call, so the strip composes its picture once.
    strip.SetColors(theme.Window, theme.Text, theme.Shadow);
}
