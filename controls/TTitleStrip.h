#pragma once
// The title strip across the top of the window: the track's name scrolling from right to
// left above the remaining time, each with a one-pixel shadow, on the theme's background.
// It owns its bitmap, the name's position, its font and colours; the form tells it what
// to show on each display tick.
#include <QString>

#include "Canvas.h"
#include "Control.h"
#include "TextRun.h"

class TTitleStrip : public Control {
    Q_OBJECT
  public:
    // The bitmap is wider than the window and two rows taller than the part shown; a
    // name restarts at the right edge of the bitmap.
    static constexpr int kBitmapWidth = 205;
    static constexpr int kBitmapHeight = 30;
    static constexpr int kShownHeight = 28;

    explicit TTitleStrip(QWidget* parent = nullptr);

    // One pixel to the left; the name is drawn there at the next ShowPlaying.
    void Step() { --marqueeX_; }
    // The name starts again from the right edge.
    void Restart() { marqueeX_ = kBitmapWidth; }
    int MarqueeX() const { return marqueeX_; }
    void SetMarqueeX(int x) { marqueeX_ = x; }

    // Draws name and time at the current position and shows them at once. Once the name
    // has left the strip, it restarts from the right edge.
    void ShowPlaying(const QString& name, const QString& time);
    // Clears the strip to its background and shows it at once when visible; the name
    // restarts.
    void ShowEmpty();

    TColor BackColor() const { return backColor_; }
    TColor TextColor() const { return textColor_; }
    TColor ShadowColor() const { return shadowColor_; }
    // Redraws what the strip shows in the new colours.
    void SetColors(TColor back, TColor text, TColor shadow);
    const TFont& Font() const { return font_; }

    void Paint() override {}  // the bitmap is composed by ShowPlaying and ShowEmpty

  private:
    void Shape(Canvas& canvas, const QString& name, const QString& time);
    // Draws the shaped name and time into the bitmap, or only the background when the
    // strip shows nothing.
    void Compose();

    int marqueeX_ = kBitmapWidth;
    bool showing_ = false;  // a name and time are drawn (playing or paused)
    TColor backColor_ = clGradientInactiveCaption;
    TColor textColor_ = clBlack;
    TColor shadowColor_ = clGray;
    TFont font_;
    // The name and the time shaped in the strip's font, again only when they change.
    TextRun name_;
    int nameWidth_ = 0;
    TextRun time_;
};
