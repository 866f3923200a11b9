#pragma once
// The skinned horizontal slider: a gradient slide across the whole width, a gradient
// thumb dragged with the mouse (normal, over and down colours) and optional ticks.
#include <array>
#include <cstdint>
#include <functional>

#include "Canvas.h"
#include "ColorProperty.h"
#include "Control.h"
#include "TColorScheme.h"

enum TTickStyle : std::uint8_t { tsNone, tsAuto, tsManual };
enum TTickMark : std::uint8_t { tmBottomRight, tmTopLeft, tmBoth };

class TSkinTrackBar : public Control {
    Q_OBJECT
  public:
    enum ThumbStateValue : std::uint8_t { tsOver = 1, tsDown = 2, tsNormal = 3 };
    static constexpr int kColorCount = 43;

    explicit TSkinTrackBar(QWidget* parent = nullptr);

    // Stores value under a code that names a property (others store nothing), then the
    // scheme becomes csCustom and the bar paints at once.
    void SetIndexedColor(int code, TColor value);
    TColor IndexedColor(int code) const;

    TW_COLOR_PROPERTY(BackColor, 0)
    TW_COLOR_PROPERTY(TickColor, 1)
    TW_COLOR_PROPERTY(DisabledTickColor, 2)
    TW_COLOR_PROPERTY(SlideBorderColor, 10)
    TW_COLOR_PROPERTY(SlideFaceColor, 11)
    TW_COLOR_PROPERTY(SlideGradColor, 12)
    TW_COLOR_PROPERTY(DisabledSlideBorderColor, 13)
    TW_COLOR_PROPERTY(DisabledSlideFaceColor, 14)
    TW_COLOR_PROPERTY(DisabledSlideGradColor, 15)
    TW_COLOR_PROPERTY(DisabledThumbBorderColor, 16)
    TW_COLOR_PROPERTY(DisabledThumbFaceColor, 17)
    TW_COLOR_PROPERTY(DisabledThumbGradColor, 18)
    TW_COLOR_PROPERTY(ThumbBorderColor, 20)
    TW_COLOR_PROPERTY(ThumbFaceColor, 21)
    TW_COLOR_PROPERTY(ThumbGradColor, 22)
    TW_COLOR_PROPERTY(OverThumbBorderColor, 30)
    TW_COLOR_PROPERTY(OverThumbFaceColor, 31)
    TW_COLOR_PROPERTY(OverThumbGradColor, 32)
    TW_COLOR_PROPERTY(DownThumbBorderColor, 40)
    TW_COLOR_PROPERTY(DownThumbFaceColor, 41)
    TW_COLOR_PROPERTY(DownThumbGradColor, 42)

    TColorScheme ColorScheme() const { return colorScheme_; }
    void SetColorScheme(TColorScheme scheme);

    int Position() const { return position_; }
    void SetPosition(int value);  // clamps, paints, fires OnChange (even when unchanged)
    std::uint8_t Min() const { return min_; }
    void SetMin(std::uint8_t value);
    int Max() const { return max_; }
    void SetMax(int value);
    std::uint8_t Frequency() const { return frequency_; }
    void SetFrequency(std::uint8_t value);
    TTickStyle TickStyle() const { return tickStyle_; }
    void SetTickStyle(TTickStyle value);
    TTickMark TickMarks() const { return tickMarks_; }
    void SetTickMarks(TTickMark value);

    std::function<void()> OnChange;

    // Geometry as the last paint left it; ThumbX as the setters and dragging left it.
    ThumbStateValue ThumbState() const { return thumbState_; }
    int ThumbX() const { return thumbX_; }
    int Travel() const { return travel_; }
    int ThumbWidth() const { return thumbWidth_; }
    int ThumbHeight() const { return thumbHeight_; }
    const TRect& ThumbRect() const { return thumbRect_; }
    const TRect& SlideRect() const { return slideRect_; }

    void Paint() override;

  protected:
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) override;
    void MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) override;
    void MouseMove(Qt::KeyboardModifiers, int x, int y) override;
    void EnabledChanged() override;
    // Arrows step one value, Page Up/Down a fifth of the range, Home/End go to the ends.
    void KeyDown(int& key, Qt::KeyboardModifiers mods) override;

  private:
    static bool ValidCode(int code);
    bool InThumb(int x, int y) const;
    int ThumbXFor(int position) const;
    void Drag(int x);
    void DrawTicks(Canvas& canvas, int height) const;
    void AnnounceValue();

    std::array<TColor, kColorCount> colors_{};
    TColorScheme colorScheme_ = csCustom;
    int position_ = 0;
    std::uint8_t min_ = 0;
    int max_ = 10;
    std::uint8_t frequency_ = 1;
    TTickStyle tickStyle_ = tsNone;
    TTickMark tickMarks_ = tmBottomRight;
    ThumbStateValue thumbState_ = tsNormal;
    TRect slideRect_;
    TRect thumbRect_;
    int travel_ = 0;
    int thumbX_ = 0;
    int thumbWidth_ = 10;
    int thumbHeight_ = 20;
};
