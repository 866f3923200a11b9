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

    virtual void Paint() = 0;      // compose into Buffer()
    void Invalidate() { update(); }
    void PaintNow();
    const QImage& Buffer() const { return buffer_; }
    QImage& Buffer() { return buffer_; }

    void SetBounds(int left, int top, int width, int height) { setGeometry(left, top, width, height); }
    void SetHint(const QString& hint) { hint_ = hint; }
    const QString& Hint() const { return hint_; }

protected:
    // Input hooks with the platform's meaning; x, y in client coordinates.
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    virtual void MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
    virtual void MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
    virtual void MouseMove(Qt::KeyboardModifiers, int, int) {}
    virtual void DblClick(Qt::MouseButton, int, int) {}

    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    QImage buffer_;
    QString hint_;
};
