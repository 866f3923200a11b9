// The five colour themes: the form holds the current one and hands it to its controls.
#include "FormState.h"
#include "TFrmMain.h"
#include "TSkinButton.h"
#include "TSkinListBox.h"
#include "TSkinProgressBar.h"
#include "TSkinTrackBar.h"
#include "TTheme.h"
#include "TTitleStrip.h"

void TFrmMain::SelectTheme(std::uint8_t k) {
    if (k >= kThemeCount) return;
    State.ThemeIndex = k;
    State.Theme = ThemeNumber(k);
    const TTheme& theme = State.Theme;
    SetColor(theme.Window);
    ApplyTheme(*TitleStrip, theme);
    ApplyTheme(*MP3_List, theme);
    ApplyTheme(*Volume, theme);
    ApplyTheme(*Progress, theme);
    for (TSkinButton* b : findChildren<TSkinButton*>(Qt::FindDirectChildrenOnly))
        ApplyTheme(*b, theme);
}
