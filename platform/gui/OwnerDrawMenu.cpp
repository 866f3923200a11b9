#include "OwnerDrawMenu.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "Fonts.h"
#include "OwnerDrawMenuStyle.h"

namespace {
// The caption as shown: '&' marks the next character, "&&" shows one '&'.
QString ShownCaption(const QString& caption) {
    QString shown;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && ++i >= caption.size()) break;
        shown += caption.at(i);
    }
    return shown;
}

void DrawSubMenuArrow(Canvas& canvas, const TRect& r) {
    const int x = r.Right - 12, y = r.Top + r.Height() / 2;
    canvas.BrushClear = false;
    canvas.BrushColor = clBlack;
    canvas.PenColor = clBlack;
    canvas.Polygon({{x, y - 3}, {x + 3, y}, {x, y + 3}});
}
}  // namespace

OwnerDrawMenu::OwnerDrawMenu(QWidget* parent) : OwnerDrawMenu(QString(), parent) {}

OwnerDrawMenu::OwnerDrawMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {
    // Parented to the menu; the widget holds its style through a guarded pointer.
    auto* style = new OwnerDrawMenuStyle();
    style->setParent(this);
    setStyle(style);
}

void OwnerDrawMenu::SetDrawHandler(QAction* item, DrawHandler handler) {
    handlers_.insert(item, std::move(handler));
    update();
}

TFont OwnerDrawMenu::CanvasFont() const {
    return TFont{};
}

TFont OwnerDrawMenu::CaptionFont() const {
    TFont font = CanvasFont();
    if (fontFace_) font.Name = fontFace_();
    return font;
}

QSize OwnerDrawMenu::MeasureItem(const QString& caption) const {
    const QFontMetrics fm(MakeQFont(CaptionFont()));
    const QString text = ShownCaption(caption.section(QLatin1Char('\t'), 0, 0));
    // horizontalAdvance keeps trailing blanks, which widen the item on purpose.
    return QSize(captionLeft_ + fm.horizontalAdvance(text) + kRightRoom, fm.height() + 6);
}

QImage OwnerDrawMenu::Render() const {
    const int fw = FrameWidth();
    QImage items(size() - QSize(2 * fw, 2 * fw), QImage::Format_RGB32);
    if (items.isNull()) return QImage(size(), QImage::Format_RGB32);
    items.fill(palette().color(QPalette::Window));
    {
        Canvas canvas(&items);
        // In action order, so an item that paints over the menu (the banner) does it last.
        for (QAction* item : actions())
            if (item->isVisible()) PaintItem(item, canvas);
    }
    if (fw == 0) return items;
    QImage image(size(), QImage::Format_RGB32);
    {
        Canvas canvas(&image);
        canvas.FrameRect({0, 0, width(), height()}, frameColor_());
    }
    QPainter painter(&image);
    painter.drawImage(fw, fw, items);
    return image;
}

void OwnerDrawMenu::PaintItem(QAction* item, Canvas& canvas) const {
    const QRect g = actionGeometry(item).translated(-FrameWidth(), -FrameWidth());
    if (g.isEmpty()) return;
    const TRect rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    // Every item starts from the canvas as the platform prepares it.
    canvas.Font = CanvasFont();
    canvas.BrushColor = clWhite;
    canvas.BrushClear = false;
    canvas.PenColor = clBlack;
    const auto handler = handlers_.constFind(item);
    if (handler != handlers_.constEnd() && *handler)
        (*handler)(item, canvas, rect, item == activeAction());
    if (item->menu()) DrawSubMenuArrow(canvas, rect);
}

void OwnerDrawMenu::paintEvent(QPaintEvent*) {
    const QImage image = Render();
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}
