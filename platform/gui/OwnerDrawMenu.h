#pragma once
// A popup menu whose items are painted by their owner: each visible item goes through the
// draw handler registered for its action, into one off-screen image of the menu's size,
// which is copied onto the menu once. QMenu keeps keyboard navigation, mnemonics,
// sub-menus and closing. The menu has no frame or margins, so item rectangles and the
// handlers' absolute x positions share the menu's own coordinates.
#include <QHash>
#include <QImage>
#include <QMenu>
#include <functional>

#include "Canvas.h"

class OwnerDrawMenu : public QMenu {
    Q_OBJECT
  public:
    // Paints one item: its action, the canvas as freshly prepared, the item's rectangle
    // on the menu, and whether the item is highlighted.
    using DrawHandler =
        std::function<void(QAction* item, Canvas& canvas, const TRect& itemRect, bool highlighted)>;

    explicit OwnerDrawMenu(QWidget* parent = nullptr);
    explicit OwnerDrawMenu(const QString& title, QWidget* parent = nullptr);

    void SetDrawHandler(QAction* item, DrawHandler handler);

    // Measuring: items are as wide as CaptionLeft + the widest caption (trailing blanks
    // count) + room for the sub-menu arrow; the caption font is the canvas font with the
    // face that the SetFontFace function answers at measuring time (so it may be set after the
    // menu).
    void SetCaptionLeft(int x) { captionLeft_ = x; }
    int CaptionLeft() const { return captionLeft_; }
    void SetFontFace(std::function<QString()> face) { fontFace_ = std::move(face); }
    QSize MeasureItem(const QString& caption) const;

    // A one-pixel frame around the item area in the colour the function answers at paint
    // time. The items keep their coordinates: each draw handler's canvas starts at the
    // item area's top-left corner, inside the frame.
    void SetFrameColor(std::function<TColor()> color) { frameColor_ = std::move(color); }
    int FrameWidth() const { return frameColor_ ? 1 : 0; }

    // The whole menu as it is painted now, at its current size.
    QImage Render() const;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    // Space right of the captions, left for the sub-menu arrow as the platform draws it.
    static constexpr int kRightRoom = 24;

    // The canvas font as every item starts with it, and that font in the caption face.
    TFont CanvasFont() const;
    TFont CaptionFont() const;
    // Paints item on a canvas whose origin is the item area's top-left corner.
    void PaintItem(QAction* item, Canvas& canvas) const;

    QHash<QAction*, DrawHandler> handlers_;
    int captionLeft_ = 15;
    std::function<QString()> fontFace_;
    std::function<TColor()> frameColor_;
};
