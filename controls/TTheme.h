#pragma once
// One colour theme of the window, by what each colour paints. The form holds the
// current one and hands it to its controls, which take the colours they paint with.
#include "Color.h"
#include "TColorScheme.h"

class TSkinButton;
class TSkinListBox;
class TSkinProgressBar;
class TSkinTrackBar;
class TTitleStrip;

struct TTheme {
    TColor Window = clGradientInactiveCaption;  // the form and the title strip's background
    TColor Face = 0xF0CAA6;   // a chosen menu item, the hint window, the list's chosen row
    TColor Text = clBlack;    // the title strip's and the menus' text
    TColor Shadow = clGray;   // the title strip's text shadow
    TColor Border = clBlack;  // every control's outline

    struct {
        TColor Back, ItemsRect;
    } List{};

    struct {
        TColor Tick, SlideFace, SlideGrad, ThumbFace, ThumbGrad, OverThumbFace, OverThumbGrad,
            DownThumbFace, DownThumbGrad;
    } Volume{};

    // Without a palette of its own, the progress bar and the buttons keep their
    // built-in sky scheme.
    bool SkyControls = false;
    struct {
        TColor BackFace, BackGrad, ForeFace, ForeGrad;
    } Progress{};
    struct {
        TColor Face, Grad, Dark, Light, OverGrad, DownFace, DownGrad, FocusRect;
    } Button{};
};

// The five themes, 0 to 4; any other number gives theme 0.
const TTheme& ThemeNumber(int k);
inline constexpr int kThemeCount = 5;

// Each control takes the colours of the theme it paints with.
void ApplyTheme(TSkinButton& button, const TTheme& theme);
void ApplyTheme(TSkinListBox& list, const TTheme& theme);
void ApplyTheme(TSkinProgressBar& bar, const TTheme& theme);
void ApplyTheme(TSkinTrackBar& bar, const TTheme& theme);
void ApplyTheme(TTitleStrip& strip, const TTheme& theme);
