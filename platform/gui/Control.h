#pragma once
// The self-painting windowed control: Paint() composes the whole state into Buffer()
// and paintEvent copies that buffer onto the widget once. Invalidate() defers a repaint
// (update()); PaintNow() paints at once (repaint() when shown, else composes the buffer).
#include <QImage>
#include <QWidget>

class Control : public QWidget {
    Q_OBJECT
  public:
    explicit Control(QWidget* parent = nullptr);

    virtual void Paint() = 0;  // compose into Buffer()
    void Invalidate() { update(); }
    void PaintNow();
    const QImage& Buffer() const { return buffer_; }
    QImage& Buffer() { return buffer_; }
    // Resizes the buffer (RGB32) when its size differs; keep copies the old pixels into
    // the new buffer. Returns whether the size changed.
    bool ResizeBuffer(int width, int height, bool keep = false);

    void SetBounds(int left, int top, int width, int height) {
        setGeometry(left, top, width, height);
    }
    void SetHint(const QString& hint) { hint_ = hint; }
    const QString& Hint() const { return hint_; }
    // Whether the control draws its focus frame: it has the focus, and the focus came by
    // the keyboard (or assistive technology), not by a click or by the window's activation
    // alone. Once shown, it stays across the window losing and regaining activation.
    bool ShowsFocus() const { return hasFocus() && focusCue_; }

    // The control's own visibility flag: true unless it was explicitly hidden, whether
    // or not its window is on screen yet.
    bool Visible() const;

  protected:
    // Input hooks with the platform's meaning; x, y in client coordinates.
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    virtual void MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
    virtual void MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
    virtual void MouseMove(Qt::KeyboardModifiers, int, int) {}
    virtual void DblClick(Qt::MouseButton, int, int) {}
    // A left press on the control released inside its client area; the second press of
    // a double click starts none. Runs just before MouseUp of that release.
    virtual void Click() {}
    // Set key to 0 to consume the key; otherwise it goes on to the parent.
    virtual void KeyDown(int& /*key*/, Qt::KeyboardModifiers) {}
    virtual void KeyPress(QChar& /*key*/) {}
    // Return true when the wheel turn was used (delta in eighths of a degree, 120 a notch).
    virtual bool MouseWheel(Qt::KeyboardModifiers, int /*delta*/, int /*x*/, int /*y*/) {
        return false;
    }
    virtual void EnabledChanged() {}

    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void changeEvent(QEvent*) override;
    // A control that draws its focus repaints as the focus comes and goes.
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    // A key used on a control focused by a click shows its focus frame from then on.
    void ShowFocusCue();

  private:
    void SetPointerInside(bool inside);

    QImage buffer_;
    QString hint_;
    bool pointerInside_ = false;
    bool clickPending_ = false;
    bool focusCue_ = false;
};
