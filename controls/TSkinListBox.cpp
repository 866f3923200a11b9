/*
 * Keeps a scrolling list of strings in which the view and the choice are separate: topIndex_ says
 * which item is in the first slot, itemIndex_ which one is chosen and selection_ which ones are
 * marked. A change of size runs Loaded, which snaps the height to whole rows, and BuildRows, which
 * lays out rows_; painting and hit tests then read those slots. The strips, the wheel and plain
 * keys move topIndex_, while Ctrl with an arrow, Home or End goes through SetItemIndex, which also
 * scrolls and announces. Holding a strip repeats through one timer that the list boxes share.
 */
#include "TSkinListBox.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>

#include "FocusFrame.h"
#include "TTickTimer.h"

namespace {
constexpr int kStripHeight = 11;
constexpr std::uint32_t kRepeatDelay = 400;  // ms before the first repeat
constexpr std::uint32_t kRepeatRate = 75;    // ms between later repeats
constexpr int kWheelNotch = 120;
constexpr int kMaxItemLength = 255;

// Cuts first and trims after, so blanks at the front use up part of the limit: 10 spaces and 250
// letters are cut to 255 units and come out as 245 letters. Control characters below 0x20 count as
// blanks.
QString TrimItem(const QString& s) {
    int end = std::min<int>(s.size(), kMaxItemLength);
    if (end < s.size() && end > 0 && s[end - 1].isHighSurrogate()) --end;  // keep pairs whole
    int begin = 0;
    while (begin < end && s[begin].unicode() <= 0x20) ++begin;
    while (end > begin && s[end - 1].unicode() <= 0x20) --end;
    return s.mid(begin, end - begin);
}

bool IsScrollKey(int key) {
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up ||
           key == Qt::Key_Down;
}
}  // namespace

TSkinListBox::TSkinListBox(QWidget* parent) : Control(parent) {
    // The first list creates the timer for all of them and the last one destroyed deletes it;
    // instances_ counts the lists in between.
    if (!repeatTimer_) {
        repeatTimer_ = new TTickTimer();
        repeatTimer_->SetEnabled(false);
        repeatTimer_->SetInterval(kRepeatDelay);
    }
    ++instances_;
    setFocusPolicy(Qt::TabFocus);
    items_.OnChange = [this] { ItemsChanged(); };
    SetBounds(x(), y(), 137, 99);
}

TSkinListBox::~TSkinListBox() {
    // The timer's callback holds this pointer, so it must be dropped before the object goes while
    // other lists keep the timer alive.
    if (repeatOwner_ == this) {
        repeatTimer_->SetEnabled(false);
        repeatTimer_->SetOnTimer({});
        repeatOwner_ = nullptr;
    }
    if (--instances_ == 0) {
        delete repeatTimer_;
        repeatTimer_ = nullptr;
    }
}

void TSkinListBox::SetItems(QStringList& source) {
    // The caller's own strings are trimmed too, as source is changed in place.
    for (QString& s : source) s = TrimItem(s);
    items_.Assign(source);
    Invalidate();
}

void TSkinListBox::ItemsChanged() {
    // Assistive technology re-reads the rows once the changes of this turn are made (a
    // playlist adds its rows one by one).
    if (QAccessible::isActive() && !reorderPending_) {
        reorderPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                reorderPending_ = false;
                QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
                QAccessible::updateAccessibility(&reorder);
            },
            Qt::QueuedConnection);
    }
    if (!isEnabled()) return;
    // Marks are row numbers, and after a change of items the same numbers may stand for other
    // rows.
    selection_.clear();
    Invalidate();
}

void TSkinListBox::SetItemHeight(int height) {
    itemHeight_ = std::clamp(height, 1, 255);
    resize(width(), visibleRows_ * RowStep() + HeightAllowance());
    // Qt holds back a hidden widget's resize event until it is shown, so the rows are laid out
    // here without waiting for it.
    Loaded();
}

void TSkinListBox::SetMultiSelect(bool on) {
    multiSelect_ = on;
    if (on) itemIndex_ = 0;
}

void TSkinListBox::SetScrollBars(bool on) {
    if (on == scrollBars_) return;
    scrollBars_ = on;
    // BuildRows starts the rows 10 pixels lower with strips (13 instead of 3), and the bottom
    // strip takes the other 10.
    resize(width(), std::max(0, height() + (on ? 20 : -20)));
    Loaded();
}

TColor TSkinListBox::Color() const {
    if (parentColor_) return RgbToColor(palette().color(QPalette::Window).rgb());
    return color_;
}

void TSkinListBox::SetColor(TColor c) {
    color_ = c;
    parentColor_ = false;
    Invalidate();
}

void TSkinListBox::SetParentColor(bool on) {
    parentColor_ = on;
    Invalidate();
}

void TSkinListBox::SetColorArrow(TColor c) {
    SetIndexedColor(0, c);
}
void TSkinListBox::SetColorBorder(TColor c) {
    SetIndexedColor(1, c);
}
void TSkinListBox::SetColorItemsRect(TColor c) {
    SetIndexedColor(2, c);
}
void TSkinListBox::SetColorItemsSelect(TColor c) {
    SetIndexedColor(3, c);
}

void TSkinListBox::SetIndexedColor(int code, TColor value) {
    switch (code) {
        case 0:
            colorArrow_ = value;
            break;
        case 1:
            colorBorder_ = value;
            break;
        case 2:
            colorItemsRect_ = value;
            break;
        case 3:
            colorItemsSelect_ = value;
            break;
        default:
            break;
    }
    Invalidate();
}

void TSkinListBox::SetFont(const TFont& font) {
    font_ = font;
    Invalidate();
}

void TSkinListBox::SetItemIndex(int index) {
    // Choosing the current row again does nothing, so with MultiSelect it does not toggle the mark
    // a second time.
    if (index < 0 || index > items_.Count() - 1 || index == itemIndex_) return;
    itemIndex_ = index;
    ScrollIntoView(index);
    if (multiSelect_) {
        ToggleMark(index);
    } else {
        selection_.clear();
        selection_.insert(index);
    }
    Invalidate();
    AnnounceChosen();
}

// Changes only the marks and the view: the chosen row stays where it is and nothing is announced.
void TSkinListBox::SelectItem(int index, bool selected) {
    // A negative index marks nothing; without MultiSelect it still clears the marks.
    if (index >= 0) ScrollIntoView(index);
    if (!multiSelect_) selection_.clear();
    if (index >= 0) {
        if (selected)
            selection_.insert(index);
        else
            selection_.erase(index);
    }
    Invalidate();
}

void TSkinListBox::ScrollIntoView(int index) {
    // With 5 rows from item 0, index 7 gives a top of 7 - 5 + 1 = 3, so 7 lands in the last slot.
    // A list too low for a single row is treated as having one.
    const int rows = std::max(visibleRows_, 1);
    if (index > topIndex_ + rows - 1)
        topIndex_ = index - rows + 1;
    else if (index < topIndex_)
        topIndex_ = index;
}

void TSkinListBox::ToggleMark(int index) {
    if (!selection_.erase(index)) selection_.insert(index);
}

// The chosen row counts only while it is in view; otherwise the top row stands in for it, and -1
// means that there is no row to frame.
int TSkinListBox::FocusRow() const {
    const int count = items_.Count();
    if (itemIndex_ >= 0 && itemIndex_ < count && itemIndex_ >= topIndex_ &&
        itemIndex_ < topIndex_ + visibleRows_)
        return itemIndex_;
    return topIndex_ < count && visibleRows_ > 0 ? topIndex_ : -1;
}

TRect TSkinListBox::ItemRect(int index) const {
    const int slot = index - topIndex_;
    if (index < 0 || slot < 0 || slot >= int(rows_.size())) return {};
    return rows_[std::size_t(slot)];
}

void TSkinListBox::AnnounceChosen() {
    if (itemIndex_ < 0 || itemIndex_ >= items_.Count()) return;
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(itemIndex_);
    QAccessible::updateAccessibility(&selection);
    if (hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(itemIndex_);
        QAccessible::updateAccessibility(&focus);
    }
}

int TSkinListBox::ItemAtPos(QPoint p) const {
    if (items_.Count() == 0) return -1;
    for (int k = 0; k < int(rows_.size()); ++k)
        if (rows_[k].Contains(p.x(), p.y())) return topIndex_ + k;
    return -1;
}

bool TSkinListBox::ItemBelowView() const {
    // With 10 items and 4 rows this holds up to a top of 5 (10 >= 5 + 4 + 1) and fails at 6, where
    // the last item is in view.
    return items_.Count() >= topIndex_ + visibleRows_ + 1;
}

TRect TSkinListBox::TopStrip() const {
    return {0, 0, width(), kStripHeight};
}

TRect TSkinListBox::BottomStrip() const {
    return {0, height() - kStripHeight, width(), height()};
}

void TSkinListBox::SetBounds(int left, int top, int width, int height) {
    Control::SetBounds(left, top, width, height);
    Loaded();
}

void TSkinListBox::Loaded() {
    // The resize below can call back into this method through resizeEvent; the flag stops the
    // second pass.
    if (resizing_) return;
    resizing_ = true;
    visibleRows_ = std::max(0, (height() - HeightAllowance()) / RowStep());
    // With a row step of 17 and an allowance of 4, for example, a height of 99 holds 95 / 17 = 5
    // rows and shrinks to 89.
    const int snapped = visibleRows_ * RowStep() + HeightAllowance();
    if (snapped != height()) resize(width(), snapped);
    resizing_ = false;
    BuildRows();
}

void TSkinListBox::BuildRows() {
    rows_.clear();
    // Counted again from the real height, as the widget's size limits can keep resize from
    // reaching the snapped one.
    visibleRows_ = std::max(0, (height() - HeightAllowance()) / RowStep());
    const int firstTop = scrollBars_ ? 13 : 3;
    rows_.reserve(visibleRows_);
    for (int k = 0; k < visibleRows_; ++k) {
        const int top = firstTop + k * RowStep();
        rows_.push_back({3, top, width() - 3, top + itemHeight_});
    }
    Invalidate();
}

void TSkinListBox::Paint() {
    ResizeBuffer(width(), height());
    Canvas canvas(&Buffer());
    canvas.Font = font_;
    const TRect client{0, 0, width(), height()};
    canvas.FillRect(client, colorItemsRect_);
    canvas.FrameRect(client, colorBorder_);
    if (scrollBars_) PaintStrips(canvas);

    // Only the visible slots are visited: a long list paints in constant time.
    int i = topIndex_;
    for (const TRect& slot : rows_) {
        if (i > items_.Count() - 1) break;
        const bool selected = IsSelected(i);
        // Runs before the selection is filled in, so on a selected row the fill covers what the
        // handler drew in the slot, and the text goes on top of either.
        if (OnDrawItem) OnDrawItem(this, canvas, i, slot, selected);
        if (selected) {
            canvas.FillRect(slot, colorItemsSelect_);
            canvas.FrameRect(slot, colorBorder_);
        }
        const bool brushClear = canvas.BrushClear;
        canvas.BrushClear = true;
        canvas.DrawText(items_[i], slot, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        canvas.BrushClear = brushClear;
        ++i;
    }
    if (ShowsFocus()) PaintFocusFrame(canvas);
}

void TSkinListBox::PaintFocusFrame(Canvas& canvas) {
    const TColor color = FocusFrameColor({colorBorder_, colorArrow_}, {colorItemsRect_});
    const int row = FocusRow();
    if (row < 0) {
        // No row to stand on: the frame lines the list just inside its border.
        DrawFocusFrame(canvas, {1, 1, width() - 1, height() - 1}, color);
        return;
    }
    // Around the row, in the gap that parts it from its neighbours and the border.
    const TRect r = ItemRect(row);
    DrawFocusFrame(canvas, {r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1}, color);
}

void TSkinListBox::PaintStrips(Canvas& canvas) {
    const TRect top = TopStrip();
    const TRect bottom = BottomStrip();
    canvas.FillRect(top, Color());
    canvas.FillRect(bottom, Color());
    canvas.FrameRect(top, colorBorder_);
    canvas.FrameRect(bottom, colorBorder_);

    // At a width of 137, x0 is 62: the base runs from 66 to 70 and the tip sits at 68, the middle
    // of the list.
    const int x0 = width() / 2 - 6;
    const int y0 = 4;
    const int y1 = height() - 7;
    DrawArrow(canvas, {{x0 + 4, y0 + 2}, {x0 + 8, y0 + 2}, {x0 + 6, y0}},
              topIndex_ != 0 && isEnabled());
    DrawArrow(canvas, {{x0 + 4, y1}, {x0 + 8, y1}, {x0 + 6, y1 + 2}},
              ItemBelowView() && isEnabled());
}

void TSkinListBox::DrawArrow(Canvas& canvas, const std::vector<QPoint>& triangle, bool live) {
    canvas.BrushClear = false;
    if (live) {
        canvas.PenColor = canvas.BrushColor = colorArrow_;
        canvas.Polygon(triangle);
        return;
    }
    // Engraved: a white copy one pixel down and right under the grey triangle.
    std::vector<QPoint> shadow = triangle;
    for (QPoint& p : shadow) p += QPoint(1, 1);
    canvas.PenColor = canvas.BrushColor = clWhite;
    canvas.Polygon(shadow);
    canvas.PenColor = canvas.BrushColor = clGray;
    canvas.Polygon(triangle);
}

// ---- input ----

void TSkinListBox::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y) {
    // A left press on a slot returns from inside this block, so OnMouseDown is called only for
    // other presses.
    if (items_.Count() > 0 && button == Qt::LeftButton) {
        for (int k = 0; k < int(rows_.size()); ++k) {
            if (!rows_[k].Contains(x, y)) continue;
            const int index = topIndex_ + k;
            if (multiSelect_) {
                ToggleMark(index);
            } else {
                selection_.clear();
                selection_.insert(index);
            }
            itemIndex_ = index;
            // Focus comes before the announcement, since AnnounceChosen sends its focus event only
            // when the list has the focus.
            setFocus(Qt::MouseFocusReason);
            Invalidate();
            AnnounceChosen();
            return;
        }
    }
    if (scrollBars_) {
        if (TopStrip().Contains(x, y)) {
            topIndex_ = std::max(0, topIndex_ - 1);
            setFocus(Qt::MouseFocusReason);
            Invalidate();
            StartRepeat(Direction::Up);
        } else if (BottomStrip().Contains(x, y)) {
            if (ItemBelowView()) ++topIndex_;
            setFocus(Qt::MouseFocusReason);
            Invalidate();
            StartRepeat(Direction::Down);
        }
    }
    if (OnMouseDown) OnMouseDown(button, mods, x, y);
}

void TSkinListBox::StartRepeat(Direction direction) {
    repeatDirection_ = direction;
    if (repeatTimer_->Enabled()) repeatTimer_->SetEnabled(false);
    // The timer is shared, so each press on a strip puts in its own list's callback and records
    // the owner for the destructor.
    repeatTimer_->SetOnTimer([this](TTickTimer*) { RepeatStep(); });
    repeatOwner_ = this;
    repeatTimer_->SetEnabled(true);
}

// The first step switches from the long delay to the short rate: the press scrolls at 0 ms, then
// the timer at about 400, 475 and 550 ms, until the release or the end of the list stops it.
void TSkinListBox::RepeatStep() {
    repeatTimer_->SetInterval(kRepeatRate);
    if (repeatDirection_ == Direction::Down) {
        if (ItemBelowView())
            ++topIndex_;
        else
            repeatTimer_->SetEnabled(false);
    } else {
        if (topIndex_ > 0) {
            --topIndex_;
        } else {
            topIndex_ = 0;
            repeatTimer_->SetEnabled(false);
        }
    }
    Invalidate();
}

void TSkinListBox::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    repeatTimer_->SetEnabled(false);
    // RepeatStep has shortened the interval; the next press needs the long delay again.
    repeatTimer_->SetInterval(kRepeatDelay);
}

void TSkinListBox::MouseMove(Qt::KeyboardModifiers mods, int x, int y) {
    if (OnMouseMove) OnMouseMove(mods, x, y);
}

void TSkinListBox::DblClick(Qt::MouseButton button, int, int) {
    // Comes before the second press of the double click, as the platform orders it.
    if (button == Qt::LeftButton && OnDblClick) OnDblClick();
}

void TSkinListBox::WheelNotch(bool down) {
    int lines = QApplication::wheelScrollLines();
    if (lines <= 0) lines = visibleRows_;  // one screen per notch
    const int count = items_.Count();
    if (down) {
        // With 20 items, 6 rows and 3 lines, a top of 11 moves to 14 (20 >= 11 + 6 + 3); from 12 a
        // full step would leave a gap, so the top goes to 20 - 6 = 14.
        if (count >= topIndex_ + visibleRows_ + lines)
            topIndex_ += lines;
        else
            topIndex_ = std::max(0, count - visibleRows_);
    } else {
        topIndex_ = std::max(0, topIndex_ - lines);
    }
}

bool TSkinListBox::MouseWheel(Qt::KeyboardModifiers, int delta, int, int) {
    // High-resolution wheels send fractions of a notch: scroll once per whole notch.
    if ((delta > 0) != (wheelRemainder_ > 0)) wheelRemainder_ = 0;
    // Two deltas of 80 make 160: one notch scrolls and 40 stays for the next event. A turn of
    // direction has dropped the old remainder above.
    wheelRemainder_ += delta;
    while (wheelRemainder_ >= kWheelNotch) {
        WheelNotch(false);
        wheelRemainder_ -= kWheelNotch;
    }
    while (wheelRemainder_ <= -kWheelNotch) {
        WheelNotch(true);
        wheelRemainder_ += kWheelNotch;
    }
    Invalidate();
    return true;
}

// key is set to 0 once the list has used it; the keys it has no use for go to OnKeyDown unchanged.
void TSkinListBox::KeyDown(int& key, Qt::KeyboardModifiers mods) {
    const int count = items_.Count();
    // A key that is not a character shows where the keyboard is, however the focus came.
    if (key < Qt::Key_Space || key > Qt::Key_AsciiTilde) ShowFocusCue();
    // With Ctrl the arrows and Home/End move the chosen row; plain keys only scroll.
    if ((mods & Qt::ControlModifier) && count > 0) {
        // From a chosen row out of view the first step chooses the row the frame is on.
        const int from = std::max(FocusRow(), 0);
        // With a top of 10 and row 2 chosen, the frame is on 10, so step is 0 and Ctrl+Down
        // chooses 10; the next one chooses 11.
        const int step = FocusRow() == itemIndex_ ? 1 : 0;
        int to = -1;
        if (key == Qt::Key_Up) to = std::max(0, from - step);
        if (key == Qt::Key_Down) to = std::min(count - 1, from + step);
        if (key == Qt::Key_Home) to = 0;
        if (key == Qt::Key_End) to = count - 1;
        // Other keys with Ctrl, such as Page Down, leave to at -1 and go on to the plain handling
        // below.
        if (to >= 0) {
            SetItemIndex(to);
            key = 0;
            return;
        }
    }
    switch (key) {
        case Qt::Key_PageUp:
            topIndex_ = std::max(0, topIndex_ - visibleRows_);
            break;
        case Qt::Key_PageDown:
            if (count >= topIndex_ + 2 * visibleRows_)
                topIndex_ += visibleRows_;
            else
                topIndex_ = std::max(0, count - visibleRows_);
            break;
        case Qt::Key_Up:
            topIndex_ = std::max(0, topIndex_ - 1);
            break;
        case Qt::Key_Down:
            if (ItemBelowView()) ++topIndex_;
            break;
        default:
            if (OnKeyDown) OnKeyDown(key, mods);
            Invalidate();
            return;
    }
    key = 0;
    Invalidate();
}

bool TSkinListBox::event(QEvent* event) {
    // The scroll keys belong to the list, never to a window shortcut or navigation.
    if (event->type() == QEvent::ShortcutOverride &&
        IsScrollKey(static_cast<QKeyEvent*>(event)->key())) {
        // Accepting the override makes Qt send the key here as an ordinary key press instead of
        // firing a shortcut.
        event->accept();
        return true;
    }
    return Control::event(event);
}

void TSkinListBox::resizeEvent(QResizeEvent* event) {
    Control::resizeEvent(event);
    Loaded();
}

void TSkinListBox::moveEvent(QMoveEvent* event) {
    Control::moveEvent(event);
    Invalidate();
}

void TSkinListBox::changeEvent(QEvent* event) {
    Control::changeEvent(event);
    // The arrows are drawn by the enabled state, and the strips can take their colour from the
    // palette.
    switch (event->type()) {
        case QEvent::EnabledChange:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
            Invalidate();
            break;
        default:
            break;
    }
}

void TSkinListBox::focusInEvent(QFocusEvent* event) {
    Control::focusInEvent(event);
    Invalidate();
}

void TSkinListBox::focusOutEvent(QFocusEvent* event) {
    Control::focusOutEvent(event);
    Invalidate();
}
