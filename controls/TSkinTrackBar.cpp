/*
 * Turns a bounded integer into the pixel position of a draggable thumb and back, and paints the
 * result. Keys and callers go through SetPosition, which clamps, while a drag maps the pointer to
 * a value in Drag; both announce the value and fire OnChange. Paint measures the thumb and its
 * travel, and ThumbXFor, Drag and InThumb work from the measures the last paint left. The mouse
 * handlers share thumbState_, which picks the thumb's colours and decides whether a move drags.
 */
#include "TSkinTrackBar.h"

#include <QAccessible>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "FocusFrame.h"
#include "SkinGradient.h"

namespace {
struct PaletteEntry {
    int code;
    TColor value;
};
// Has an entry for each code ValidCode accepts, so choosing csSky replaces all the settable
// colours, BackColor included. The code indexes colors_ unchecked and must stay below kColorCount.
constexpr PaletteEntry kSkyPalette[] = {
    {0, clBtnFace},   {1, 0x00C88D2D},  {10, 0x00F47A00}, {11, 0x00FFBA75}, {12, 0x00FFE9D2},
    {20, 0x00C66300}, {21, 0x00FFD9B3}, {22, 0x00FF9224}, {30, 0x00B35900}, {31, 0x00FFCF9F},
    {32, 0x00F97C00}, {40, 0x00B35900}, {41, 0x00FF8C1A}, {42, 0x00FFBF80}, {2, clSilver},
    {13, 0x00BEBEBE}, {14, 0x00D8D8D8}, {15, 0x00E8E8E8}, {16, 0x00B5B5B5}, {17, 0x00EAEAEA},
    {18, 0x00CFCFCF},
};

int RoundEven(double v) {
    return int(std::nearbyint(v));
}

// One page of the keyboard: a fifth of the range, at least one value.
int PageSize(std::int64_t range) {
    return int(std::max<std::int64_t>(1, range / 5));
}
}  // namespace

TSkinTrackBar::TSkinTrackBar(QWidget* parent) : Control(parent) {
    resize(100, 28);
    ResizeBuffer(100, 28);
    colors_[0] = clBtnFace;
    SetColorScheme(csSky);
    setFocusPolicy(Qt::TabFocus);
}

bool TSkinTrackBar::ValidCode(int code) {
    return (code >= 0 && code <= 2) || (code >= 10 && code <= 18) || (code >= 20 && code <= 22) ||
           (code >= 30 && code <= 32) || (code >= 40 && code <= 42);
}

void TSkinTrackBar::SetIndexedColor(int code, TColor value) {
    if (ValidCode(code)) colors_[code] = value;
    colorScheme_ = csCustom;
    PaintNow();
}

TColor TSkinTrackBar::IndexedColor(int code) const {
    return ValidCode(code) ? colors_[code] : 0;
}

void TSkinTrackBar::SetColorScheme(TColorScheme scheme) {
    colorScheme_ = scheme;
    if (scheme == csSky)
        for (const auto& entry : kSkyPalette) colors_[entry.code] = entry.value;
    Invalidate();
}

int TSkinTrackBar::ThumbXFor(int position) const {
    const std::int64_t range = std::int64_t(max_) - min_;
    // Max == Min leaves no room to move: the thumb rests at the left.
    if (range == 0) return 0;
    // With travel 90, Min 0 and Max 10, position 3 gives 9 * 3 = 27 pixels. Before the first paint
    // travel_ is 0, so the result is 0.
    return RoundEven(double(travel_) / double(range) * double(std::int64_t(position) - min_));
}

// A handler that calls SetPosition from OnChange enters itself again, since the call fires for an
// unchanged value too. The paint and the announcement come before OnChange, so the handler finds
// the bar already up to date.
void TSkinTrackBar::SetPosition(int value) {
    if (value < min_) value = min_;
    if (value > max_) value = max_;
    position_ = value;
    thumbX_ = ThumbXFor(position_);
    PaintNow();
    AnnounceValue();
    if (OnChange) OnChange();
}

void TSkinTrackBar::AnnounceValue() {
    QAccessibleValueChangeEvent event(this, position_);
    QAccessible::updateAccessibility(&event);
}

void TSkinTrackBar::KeyDown(int& key, Qt::KeyboardModifiers mods) {
    // Keys held with Ctrl, Alt or Meta pass by with key untouched; Shift does not stop a step.
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return;
    const std::int64_t range = std::int64_t(max_) - min_;
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            SetPosition(position_ - 1);
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            SetPosition(position_ + 1);
            break;
        case Qt::Key_PageUp:
            SetPosition(int(std::max<std::int64_t>(min_, position_ - PageSize(range))));
            break;
        case Qt::Key_PageDown:
            SetPosition(int(std::min<std::int64_t>(max_, position_ + PageSize(range))));
            break;
        case Qt::Key_Home:
            SetPosition(min_);
            break;
        case Qt::Key_End:
            SetPosition(max_);
            break;
        default:
            return;
    }
    // Reached only by the handled keys, even when the value was already at its end; the returns
    // above leave key as it came.
    key = 0;
}

// Raising Min can move the position, yet neither OnChange nor the announcement follows; SetMax is
// as quiet when it lowers it. thumbX_ is worked out again in any case, because the same value sits
// elsewhere in the new range.
void TSkinTrackBar::SetMin(std::uint8_t value) {
    min_ = value;
    if (position_ < min_) position_ = min_;
    thumbX_ = ThumbXFor(position_);
    PaintNow();
}

void TSkinTrackBar::SetMax(int value) {
    max_ = value;
    if (position_ > max_) position_ = max_;
    thumbX_ = ThumbXFor(position_);
    PaintNow();
}

void TSkinTrackBar::SetFrequency(std::uint8_t value) {
    frequency_ = value;
    PaintNow();
}

void TSkinTrackBar::SetTickStyle(TTickStyle value) {
    tickStyle_ = value;
    PaintNow();
}

void TSkinTrackBar::SetTickMarks(TTickMark value) {
    tickMarks_ = value;
    PaintNow();
}

bool TSkinTrackBar::InThumb(int x, int y) const {
    return x > thumbRect_.Left && x < thumbRect_.Right && y > thumbRect_.Top &&
           y < thumbRect_.Bottom;
}

void TSkinTrackBar::MouseEnter() {
    PaintNow();
}

void TSkinTrackBar::MouseLeave() {
    // A held thumb stays down when the pointer leaves, so the drag goes on until MouseUp.
    if (thumbState_ != tsDown) thumbState_ = tsNormal;
    PaintNow();
}

void TSkinTrackBar::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    // A press beside the thumb moves nothing: only a press inside it starts a drag, with whichever
    // button.
    if (InThumb(x, y)) thumbState_ = tsDown;
    PaintNow();
}

void TSkinTrackBar::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    thumbState_ = InThumb(x, y) ? tsOver : tsNormal;
    PaintNow();
}

void TSkinTrackBar::MouseMove(Qt::KeyboardModifiers, int x, int y) {
    if (thumbState_ == tsDown) {
        Drag(x);
        return;
    }
    thumbState_ = InThumb(x, y) ? tsOver : tsNormal;
    PaintNow();
}

void TSkinTrackBar::Drag(int x) {
    // Centres the thumb on the pointer and then snaps it to a whole value: with travel 90, thumb
    // width 10 and a range of 0 to 10, x 40 gives pixel 35, 350 / 90 rounds to 4, and ThumbXFor(4)
    // puts the thumb at 36.
    int thumbX = x - thumbWidth_ / 2;
    if (thumbX < 0) thumbX = 0;
    if (thumbX > travel_) thumbX = travel_;
    thumbX_ = thumbX;
    const std::int64_t range = std::int64_t(max_) - min_;
    // No travel means no pixel to map from: the value rests at Min.
    const int offset = travel_ == 0 ? 0 : RoundEven(double(range * thumbX_) / travel_);
    position_ = int(min_ + offset);
    thumbX_ = ThumbXFor(position_);
    AnnounceValue();
    if (OnChange) OnChange();
    PaintNow();
}

void TSkinTrackBar::EnabledChanged() {
    PaintNow();
}

void TSkinTrackBar::DrawTicks(Canvas& canvas, int height) const {
    const std::int64_t range = std::int64_t(max_) - min_;
    if (range < 0 || tickStyle_ == tsNone) return;
    const int halfThumb = thumbWidth_ / 2;
    const bool top = tickMarks_ == tmTopLeft || tickMarks_ == tmBoth;
    const bool bottom = tickMarks_ == tmBottomRight || tickMarks_ == tmBoth;
    auto draw = [&](std::int64_t i) {
        // A range of 0 has only the value 0, at the left end.
        const double fraction = range == 0 ? 0.0 : double(travel_ * i) / double(range);
        if (top) {
            const int x = RoundEven(fraction + thumbWidth_ / 2.0);
            canvas.Line(x, 0, x, 3, TickColor());
        }
        if (bottom) {
            const int x = RoundEven(fraction) + halfThumb;
            canvas.Line(x, height - 3, x, height, TickColor());
        }
    };
    if (tickStyle_ == tsManual) {
        draw(0);
        if (range != 0) draw(range);
        return;
    }
    // Candidates are multiples of Frequency (every value when it is 0) and the last one.
    const std::int64_t step = frequency_ == 0 ? 1 : frequency_;
    // Frequency 4 over a range of 10 draws 0, 4 and 8 here, and the line after the loop adds 10.
    for (std::int64_t i = 0; i < range; i += step) draw(i);
    draw(range);
}

void TSkinTrackBar::Paint() {
    const int w = width(), h = height();
    // The base picks three neighbouring codes, border, face and gradient: 20 to 22 at rest, 30 to
    // 32 under the pointer, 40 to 42 while dragged.
    const int base = thumbState_ == tsOver ? 30 : thumbState_ == tsDown ? 40 : 20;
    const TColor border = colors_[base], face = colors_[base + 1], grad = colors_[base + 2];

    ResizeBuffer(w, h);
    // Measured before the early return below, so hit tests and setters have current sizes even
    // when nothing is drawn. A height of 28 gives a thumb 20 high and 10 wide, and a width of 100
    // then leaves a travel of 90. thumbX_ is taken as it stands.
    thumbHeight_ = h - 8;
    thumbWidth_ = thumbHeight_ / 2;
    travel_ = w - thumbWidth_;
    thumbRect_.Left = thumbX_;
    thumbRect_.Top = 4;
    thumbRect_.Bottom = thumbHeight_ + 4;
    thumbRect_.Right = thumbRect_.Left + (thumbRect_.Bottom - thumbRect_.Top) / 2;
    slideRect_.Left = 0;
    slideRect_.Right = w;
    slideRect_.Top = h / 3 + 1;
    slideRect_.Bottom = h - slideRect_.Top;
    if (w <= 0 || h <= 0) return;

    Canvas canvas(&Buffer());
    canvas.FillRect({0, 0, w, h}, BackColor());

    const int slideLines = slideRect_.Height();
    SkinGradient slide(SlideFaceColor(), SlideGradColor(), slideLines);
    for (int k = 0; k < slideLines; ++k)
        canvas.Line(slideRect_.Left, slideRect_.Top + k, slideRect_.Right, slideRect_.Top + k,
                    slide.Next());
    canvas.FrameRect(slideRect_, SlideBorderColor());

    const int thumbLines = thumbRect_.Width();
    SkinGradient thumb(face, grad, thumbLines);
    for (int k = 0; k < thumbLines; ++k)
        canvas.Line(thumbRect_.Left + k, thumbRect_.Top, thumbRect_.Left + k, thumbRect_.Bottom,
                    thumb.Next());
    canvas.FrameRect(thumbRect_, border);

    DrawTicks(canvas, h);
    if (ShowsFocus())
        DrawFocusFrame(
            canvas, {0, 0, w, h},
            FocusFrameColor({ThumbBorderColor(), SlideBorderColor(), TickColor()}, {BackColor()}));
}
