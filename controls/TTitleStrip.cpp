/*
 * Composes a picture of the playing name and time in a buffer and shows it with repaint.
 * ShowPlaying shapes the texts, which Compose then draws at the current marqueeX_; SetColors
 * composes again from the same texts, so new colours show without another ShowPlaying. showing_
 * tells Compose whether to draw the texts or leave the strip blank.
 */
#include "TTitleStrip.h"

namespace {
// Where the texts sit; each shadow is one pixel right of and below its text.
constexpr int kNameTop = 2;
constexpr int kTimeLeft = 86;
constexpr int kTimeTop = 16;
}  // namespace

TTitleStrip::TTitleStrip(QWidget* parent) : Control(parent) {
    font_.Name = QStringLiteral("Teen");
    font_.Bold = true;
    font_.Size = 8;
    ResizeBuffer(kBitmapWidth, kBitmapHeight);
    Buffer().fill(ColorToQColor(backColor_));
}

void TTitleStrip::SetColors(TColor back, TColor text, TColor shadow) {
    backColor_ = back;
    textColor_ = text;
    shadowColor_ = shadow;
    Compose();
    Invalidate();
}

void TTitleStrip::Shape(Canvas& canvas, const QString& name, const QString& time) {
    // Shaping and measuring happen only when the text or the font differs from what the run holds.
    if (!name_.Holds(name, canvas.Font)) {
        name_ = TextRun(name, canvas.Font);
        nameWidth_ = canvas.TextWidth(name);
    }
    if (!time_.Holds(time, canvas.Font)) time_ = TextRun(time, canvas.Font);
}

void TTitleStrip::ShowPlaying(const QString& name, const QString& time) {
    {
        // This canvas ends with its block, before Compose opens another on the same buffer.
        Canvas canvas(&Buffer());
        canvas.Font = font_;
        Shape(canvas, name, time);
    }
    showing_ = true;
    Compose();
    repaint();
    // Restart() is called once under 2 pixels of the name are left: a width of 120 gets there at
    // marqueeX_ -119, not at -118.
    if (nameWidth_ + marqueeX_ < 2) Restart();
}

void TTitleStrip::Compose() {
    if (!showing_) {
        Buffer().fill(ColorToQColor(backColor_));
        return;
    }
    Canvas canvas(&Buffer());
    canvas.FillRect(TRect{0, 0, kBitmapWidth, kBitmapHeight}, backColor_);
    canvas.BrushClear = true;
    canvas.Font = font_;
    canvas.Font.Color = shadowColor_;
    canvas.TextOut(kTimeLeft + 1, kTimeTop + 1, time_);
    canvas.TextOut(marqueeX_ + 1, kNameTop + 1, name_);
    canvas.Font.Color = textColor_;
    canvas.TextOut(kTimeLeft, kTimeTop, time_);
    canvas.TextOut(marqueeX_, kNameTop, name_);
}

void TTitleStrip::ShowEmpty() {
    Restart();
    showing_ = false;
    Buffer().fill(ColorToQColor(backColor_));
    if (isVisible()) repaint();
}
