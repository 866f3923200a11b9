#pragma once
// The skinned progress bar: a background gradient, a fill gradient from the left edge
// up to the position, two flat edge lines and a border. The buffer keeps its pixels
// between paints; the background is redrawn only while the redraw flag is set.
#include <array>
#include <cstdint>

#include "Canvas.h"
#include "ColorProperty.h"
#include "Control.h"
#include "TColorScheme.h"

class TSkinProgressBar : public Control {
    Q_OBJECT
  public:
    static constexpr int kColorCount = 22;

    explicit TSkinProgressBar(QWidget* parent = nullptr);

    // Stores value under a code that names a property (others store nothing); the
    // scheme becomes csCustom and the bar is invalidated. The redraw flag stays.
    void SetIndexedColor(int code, TColor value);
    TColor IndexedColor(int code) const;

    TW_COLOR_PROPERTY(ColorBorder, 0)
    TW_COLOR_PROPERTY(BackColorFace, 10)
    TW_COLOR_PROPERTY(BackColorGrad, 11)
    TW_COLOR_PROPERTY(ForeColorFace, 20)
    TW_COLOR_PROPERTY(ForeColorGrad, 21)

    TColorScheme ColorScheme() const { return colorScheme_; }
    void SetColorScheme(TColorScheme scheme);

    int Max() const { return max_; }
    void SetMax(int value);  // ignored below Min
    std::uint8_t Min() const { return min_; }
    void SetMin(std::uint8_t value);  // ignored above Max
    int Position() const { return position_; }
    void SetPosition(int value);  // a lower value sets the redraw flag; clamps, paints
    int Step() const { return step_; }
    void SetStep(int value);

    bool RedrawBackground() const { return redrawBackground_; }
    // Width of the fill in pixels for the current values.
    int FillWidth() const;

    void Paint() override;

  private:
    static bool ValidCode(int code);
    void Band(Canvas& canvas, const TRect& r, TColor start, TColor target) const;

    std::array<TColor, kColorCount> colors_{};
    TColorScheme colorScheme_ = csCustom;
    int max_ = 100;
    std::uint8_t min_ = 0;
    // The largest value, so that the first assignment lowers it and redraws everything.
    int position_ = 2147483647;
    int step_ = 10;
    bool redrawBackground_ = false;
};
