/*
 * Draws a button from one array of colours and a small visual state. Pointer handlers change
 * state_ and repaint, and Paint picks that state's colours, then lays down the gradient, the
 * caption, the border and the focus frame in that order, each over the last. Click, which the
 * keyboard and assistive technology reach through Press, returns the button to normal and calls
 * OnClick. Setting a single colour turns the scheme to csCustom, which SetColorScheme has to undo.
 */
#include "TSkinButton.h"

#include <QAccessible>
#include <QKeyEvent>

#include "FocusFrame.h"
#include "SkinGradient.h"

namespace {
// Indexed by colour code: six entries for each state (face, gradient, dark, light, border, text),
// then the focus colour at 24.
constexpr std::array<TColor, TSkinButton::kColorCount> kSkyPalette = {
    0x00FFEEDD, 0x00FFB66C, 0x00FFA851, 0x00FFECD9, 0x00B35900, 0x00000000, 0x00FFEBD7,
    0x00FFA346, 0x00FF9E3E, 0x00FFE4CA, 0x00B35900, 0x00000000, 0x00FFB366, 0x00FFCE9D,
    0x00FFD3A8, 0x00FF9E3E, 0x00B35900, 0x00000000, 0x00EEEEEE, 0x00FFFFFF, 0x00D2D2D2,
    0x00FFFFFF, 0x00808080, 0x00808080, 0x00FFA953,
};
// The order in which the palette is written (Light before Dark in each state).
constexpr int kSkyOrder[TSkinButton::kColorCount] = {
    0, 1, 3, 2, 4, 5, 6, 7, 9, 8, 10, 11, 12, 13, 15, 14, 16, 17, 18, 19, 21, 20, 22, 23, 24};
constexpr unsigned kCaptionFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;
}  // namespace

TSkinButton::TSkinButton(QWidget* parent) : Control(parent) {
    resize(75, 25);
    setFocusPolicy(Qt::TabFocus);
    ResizeBuffer(75, 25);
    SetColorScheme(csSky);
    // Written directly so that the scheme stays csSky.
    colors_[7] = colors_[13] = colors_[19] = 0x00FFFFFF;
}

void TSkinButton::SetIndexedColor(int code, TColor value) {
    if (code >= 0 && code < kColorCount) colors_[code] = value;
    colorScheme_ = csCustom;
    Invalidate();
}

TColor TSkinButton::IndexedColor(int code) const {
    return code >= 0 && code < kColorCount ? colors_[code] : 0;
}

void TSkinButton::SetColorScheme(TColorScheme scheme) {
    colorScheme_ = scheme;
    if (scheme == csSky)
        for (int code : kSkyOrder) SetIndexedColor(code, kSkyPalette[code]);
    Invalidate();
    // Each SetIndexedColor call above has left csCustom here, so the scheme is stored once more.
    colorScheme_ = scheme;
}

void TSkinButton::SetCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    Invalidate();
    // The accessible name follows the caption (a play glyph reads "Play", a pause "Pause").
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void TSkinButton::SetFont(const TFont& font) {
    font_ = font;
    Invalidate();
}

void TSkinButton::SetState(VisualState state) {
    state_ = state;
    PaintNow();
}

void TSkinButton::MouseEnter() {
    // A pointer that comes back with the button still held shows it pressed again.
    SetState(mouseHeld_ ? vsDown : vsOver);
}

void TSkinButton::MouseLeave() {
    SetState(vsNormal);
}

void TSkinButton::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
    if (button != Qt::LeftButton) return;
    mouseHeld_ = true;
    SetState(vsDown);
}

void TSkinButton::Click() {
    // The state goes back to normal before OnClick runs, so a long handler does not leave the
    // button looking pressed.
    SetState(vsNormal);
    if (OnClick) OnClick();
}

void TSkinButton::Press() {
    Click();
}

void TSkinButton::keyPressEvent(QKeyEvent* e) {
    const bool pressKey =
        e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Shift still presses; with Ctrl or Alt the key goes to the base class.
    if (!pressKey || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Control::keyPressEvent(e);
        return;
    }
    // A held key presses once.
    if (!e->isAutoRepeat()) Press();
    e->accept();
}

void TSkinButton::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    mouseHeld_ = false;
    if (x > 0 && x < width() && y > 0 && y < height()) state_ = vsOver;
    PaintNow();
}

void TSkinButton::DrawCaption(Canvas& canvas, TColor textColor) {
    TFont font = font_;
    font.Color = clGray;
    canvas.Font = font;
    const QSize extent = canvas.TextExtent(caption_);
    const int shift = state_ == vsDown ? 1 : 0;
    // For a 75-pixel button and a 31-pixel caption, (75 - 31) / 2 + 1 puts the shadow at 23 and
    // the text at 22; pressed, both move one pixel right and down.
    const int left = (width() - extent.width()) / 2 + 1 + shift;
    const int top = (height() - extent.height()) / 2 + 1 + shift;
    TRect shadow{left, top, left + extent.width(), top + extent.height()};
    canvas.BrushClear = true;
    canvas.DrawText(caption_, shadow, kCaptionFlags);

    font.Color = textColor;
    canvas.Font = font;
    const TRect text{shadow.Left - 1, shadow.Top - 1, shadow.Right - 1, shadow.Bottom - 1};
    canvas.DrawText(caption_, text, kCaptionFlags);
}

void TSkinButton::Paint() {
    const int w = width(), h = height();
    ResizeBuffer(w, h);
    // An empty button has nothing to show (and a height of 0 would be a zero divisor).
    if (w <= 0 || h <= 0) return;
    // The bases are six codes apart: vsDown takes face 12, gradient 13, border 16 and text 17.
    const int base = state_ == vsOver ? 6 : state_ == vsDown ? 12 : 0;
    const TColor face = colors_[base], grad = colors_[base + 1];
    const TColor border = colors_[base + 4], text = colors_[base + 5];

    Canvas canvas(&Buffer());
    // Each row moves 1/h of the remaining distance, so at a height of 25 row 24 has covered about
    // 62% of the way to grad.
    SkinGradient gradient(face, grad, h);
    for (int k = 0; k <= h; ++k) canvas.Line(0, k, w, k, gradient.Next());
    if (!caption_.isEmpty()) DrawCaption(canvas, text);
    canvas.BrushClear = true;
    canvas.PenColor = border;
    canvas.Rectangle({0, 0, w, h});
    if (ShowsFocus())
        DrawFocusFrame(canvas, {3, 3, w - 3, h - 3},
                       FocusFrameColor({ColorFocusRect(), border, text}, {face, grad}));
}
