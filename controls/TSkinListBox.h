#pragma once
// The track list: fixed-height text rows painted into the control's own buffer, an
// owner-draw hook, marked rows, and with ScrollBars two 11-pixel arrow strips at the top
// and bottom edge in place of a scroll bar. The list keeps its own view (TopIndex), its
// marks and its chosen row (ItemIndex), and snaps its height to whole rows.
// Indices are full ints: every row of a long list can be chosen, marked and scrolled to.
#include <QPoint>
#include <QStringList>
#include <functional>
#include <set>
#include <vector>

#include "Canvas.h"
#include "Color.h"
#include "Control.h"
#include "TStrings.h"

class TTickTimer;

class TSkinListBox : public Control {
    Q_OBJECT
  public:
    using DrawItemEvent = std::function<void(TSkinListBox* sender, Canvas& canvas, int index,
                                             const TRect& rect, bool selected)>;

    explicit TSkinListBox(QWidget* parent = nullptr);
    ~TSkinListBox() override;

    // Events towards the form. A left click on a row does not raise OnMouseDown.
    DrawItemEvent OnDrawItem;  // called for every visible item row before it is drawn
    std::function<void()> OnDblClick;
    std::function<void(int key, Qt::KeyboardModifiers)> OnKeyDown;
    std::function<void(Qt::KeyboardModifiers, int x, int y)> OnMouseMove;
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseDown;

    TStrings& Items() { return items_; }
    const TStrings& Items() const { return items_; }
    // Trims every string of `source` in place (first 255 characters, then no leading or
    // trailing control characters or spaces) and copies them into Items.
    void SetItems(QStringList& source);

    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);  // clamped to 1..255; keeps VisibleRows
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool on);  // turning it on chooses row 0
    bool ScrollBars() const { return scrollBars_; }
    void SetScrollBars(bool on);  // the height grows or shrinks by the two strips

    // Fill of the arrow strips; the parent's background colour until set.
    TColor Color() const;
    void SetColor(TColor c);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool on);
    TColor ColorArrow() const { return colorArrow_; }
    void SetColorArrow(TColor c);
    TColor ColorBorder() const { return colorBorder_; }
    void SetColorBorder(TColor c);
    TColor ColorItemsRect() const { return colorItemsRect_; }
    void SetColorItemsRect(TColor c);
    TColor ColorItemsSelect() const { return colorItemsSelect_; }
    void SetColorItemsSelect(TColor c);
    // Code 0 ColorArrow, 1 ColorBorder, 2 ColorItemsRect, 3 ColorItemsSelect; others ignored.
    void SetIndexedColor(int code, TColor value);

    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);

    // The chosen row, or -1. A click on an empty slot can leave it past the last item.
    int ItemIndex() const { return itemIndex_; }
    // Chooses an existing row other than the current one, scrolls it into view and marks it.
    void SetItemIndex(int index);
    // Scrolls `index` into view and sets or clears its mark; ItemIndex stays.
    void SelectItem(int index, bool selected);
    bool IsSelected(int index) const { return selection_.count(index) != 0; }
    // The row the keyboard stands on: the chosen row while it is in view, else the first
    // row in view; -1 with no row in view.
    int FocusRow() const;
    // The slot of an item in view; empty for one out of view.
    TRect ItemRect(int index) const;
    // What assistive technology says of a row besides its text (the form tells which row
    // plays); none when unset.
    std::function<QString(int index)> ItemDescription;

    // Item under a client point (TopIndex + slot), -1 on no slot or an empty list; not
    // checked against the item count.
    int ItemAtPos(QPoint p) const;

    int TopIndex() const { return topIndex_; }
    int VisibleRows() const { return visibleRows_; }
    const std::vector<TRect>& Rows() const { return rows_; }
    TRect TopStrip() const;
    TRect BottomStrip() const;

    // Sets the bounds and lays out at once, shown or not.
    void SetBounds(int left, int top, int width, int height);
    // Snaps the height to whole rows and builds the row slots.
    void Loaded();

    void Paint() override;

    // One auto-repeat step of the held arrow strip (the shared RepeatTimer's tick).
    void RepeatStep();
    // The repeat timer shared by every list box; lives while one list box does.
    static TTickTimer* RepeatTimer() { return repeatTimer_; }

  protected:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y) override;
    void MouseMove(Qt::KeyboardModifiers mods, int x, int y) override;
    void DblClick(Qt::MouseButton button, int x, int y) override;
    void KeyDown(int& key, Qt::KeyboardModifiers mods) override;
    bool MouseWheel(Qt::KeyboardModifiers mods, int delta, int x, int y) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    enum class Direction { Up, Down };

    void ItemsChanged();
    void BuildRows();
    int HeightAllowance() const { return scrollBars_ ? 24 : 4; }
    int RowStep() const { return itemHeight_ + 2; }
    void ScrollIntoView(int index);
    void ToggleMark(int index);
    bool ItemBelowView() const;  // an item lies below the last slot
    void StartRepeat(Direction direction);
    void WheelNotch(bool down);
    void DrawArrow(Canvas& canvas, const std::vector<QPoint>& triangle, bool live);
    void PaintStrips(Canvas& canvas);
    void PaintFocusFrame(Canvas& canvas);
    // Tells assistive technology which row is chosen (and focused, with the focus here).
    void AnnounceChosen();

    TStrings items_;
    int itemHeight_ = 17;
    bool multiSelect_ = false;
    bool scrollBars_ = false;
    TColor color_ = clBtnFace;
    bool parentColor_ = true;
    TColor colorArrow_ = 0x00000000;
    TColor colorBorder_ = 0x008396A0;
    TColor colorItemsRect_ = 0x00FFFFFF;
    TColor colorItemsSelect_ = 0x009CDEF7;
    TFont font_;

    int topIndex_ = 0;
    int visibleRows_ = 0;
    int itemIndex_ = -1;
    std::set<int> selection_;
    std::vector<TRect> rows_;
    Direction repeatDirection_ = Direction::Down;
    int wheelRemainder_ = 0;  // wheel delta short of a whole notch
    bool resizing_ = false;
    bool reorderPending_ = false;  // a row change awaits its announcement

    static inline TTickTimer* repeatTimer_ = nullptr;
    static inline TSkinListBox* repeatOwner_ = nullptr;
    static inline int instances_ = 0;
};
