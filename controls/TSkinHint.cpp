/*
 * Measures, places and paints the hint box. CalcHintRect sizes the text, the caller moves that
 * rectangle to the pointer, and ActivateHint adds the margins, adjusts the position to the screen
 * and shows the box. Measuring and painting both take HintFont, so the box fits the text it draws.
 */
#include "TSkinHint.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

namespace {
constexpr int kExtraWidth = 20;
constexpr int kExtraHeight = 14;
constexpr int kTextLeft = 6;
}  // namespace

TSkinHint::TSkinHint(QWidget* parent) : Control(parent) {
    // Transparent to input: a hint that lands under the pointer must not take it from
    // the control that shows it (whose leave would cancel the hint).
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowTransparentForInput);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

TFont TSkinHint::HintFont() {
    TFont font;
    font.Name = "Tahoma";
    font.Size = 7;
    font.Bold = true;
    font.Color = clBlack;
    return font;
}

QRect TSkinHint::CalcHintRect(const QString& text) {
    // A one-pixel image is enough, as the canvas only measures here and draws nothing.
    QImage scratch(1, 1, QImage::Format_RGB32);
    Canvas canvas(&scratch);
    canvas.Font = HintFont();
    return QRect(QPoint(0, 0), canvas.TextExtent(text));
}

void TSkinHint::ActivateHint(QRect screenRect, const QString& text) {
    caption_ = text;
    setAccessibleName(text);  // a screen reader reads the hint it shows
    const int width = screenRect.width() + kExtraWidth;
    const int height = screenRect.height() + kExtraHeight;
    int left = screenRect.left();
    int top = screenRect.top();

    // Only the first correction that applies is made.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->availableGeometry();
        const int deskRight = desk.x() + desk.width();
        const int deskBottom = desk.y() + desk.height();
        // With the desk's bottom at 1040, a box 26 high at 1030 would end at 1056 and moves up to
        // 1014.
        if (top + height > deskBottom)
            top = deskBottom - height;
        else if (left + width > deskRight)
            left = deskRight - width;
        else if (left < desk.x())
            left = desk.x();
    }

    setGeometry(left, top, width, height);
    show();
    // The same window serves each hint, so one already on screen must be redrawn for the new text.
    Invalidate();
}

void TSkinHint::Paint() {
    ResizeBuffer(width(), height());
    Canvas canvas(&Buffer());
    const TRect client{0, 0, width(), height()};
    canvas.FillRect(client, FaceColor ? FaceColor() : clBtnFace);
    canvas.FrameRect(client, clBlack);
    canvas.Font = HintFont();
    canvas.BrushClear = true;
    const int textHeight = canvas.TextHeight(caption_);
    // A text 12 high in a box 26 high starts at 13 - 6 = 7.
    canvas.TextOut(kTextLeft, client.Bottom / 2 - textHeight / 2, caption_);
}
