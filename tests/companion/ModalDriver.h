#pragma once
// Answers the modal windows a test provokes from a short repeating timer: each new modal
// window gets the next step. Steps answer through queued calls, so the timer never runs
// inside a nested modal loop. A modal window with no step left, or one that a step left
// open too long, is recorded and rejected, so nothing is ever left waiting.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

class ModalDriver {
  public:
    using Step = std::function<void(QWidget*)>;

    explicit ModalDriver(std::vector<Step> steps = {}) : steps_(std::move(steps)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

    int StepsTaken() const { return static_cast<int>(next_); }
    int Unexpected() const { return unexpected_; }
    int Stuck() const { return stuck_; }

  private:
    void Poll() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        if (w == last_) {
            if (since_.elapsed() > 10000) {
                ++stuck_;
                Reject(w);
                since_.restart();
            }
            return;
        }
        last_ = w;
        since_.start();
        if (next_ < steps_.size()) {
            steps_[next_++](w);
        } else {
            ++unexpected_;
            Reject(w);
        }
    }

    static void Reject(QWidget* w) { QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection); }

    QTimer timer_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QPointer<QWidget> last_;
    QElapsedTimer since_;
    int unexpected_ = 0;
    int stuck_ = 0;
};

// What a step saw of a message box.
struct SeenBox {
    bool seen = false;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool ownerless = false;
    bool appModal = false;
    QPoint position;
    QPoint centredPosition;  // where a window of its size sits centred on the screen
};

inline QPoint CentredPositionOf(const QWidget* w) {
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    const QSize size = w->frameGeometry().size();
    return {desk.left() + desk.width() / 2 - size.width() / 2,
            desk.top() + desk.height() / 2 - size.height() / 2};
}

// Records the box and presses one of its buttons (OK by default).
inline ModalDriver::Step AnswerBox(SeenBox* out,
                                   QMessageBox::StandardButton answer = QMessageBox::Ok) {
    return [out, answer](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
            return;
        }
        out->seen = true;
        out->caption = box->windowTitle();
        out->text = box->text();
        out->icon = box->icon();
        out->buttons = static_cast<int>(box->buttons().size());
        out->ownerless = box->parentWidget() == nullptr;
        out->appModal = box->windowModality() == Qt::ApplicationModal;
        out->position = box->frameGeometry().topLeft();
        out->centredPosition = CentredPositionOf(box);
        QAbstractButton* button = box->button(answer);
        if (button)
            QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
    };
}

// Runs inspect on the file dialog, then types text into its file-name field and accepts,
// or cancels the dialog when text is null.
inline ModalDriver::Step AnswerFileDialog(const QString& text,
                                          std::function<void(QFileDialog*)> inspect = {}) {
    return [text, inspect](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (dialog && inspect) inspect(dialog);
        if (!dialog || text.isNull()) {
            QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
            return;
        }
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
            return;
        }
        edit->setMaxLength(std::max(edit->maxLength(), static_cast<int>(text.size())));
        {
            // Without the dialog's completion, which is slow on very long selections.
            const QSignalBlocker quiet(edit);
            edit->setText(text);
        }
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    };
}

inline ModalDriver::Step CancelFileDialog(std::function<void(QFileDialog*)> inspect = {}) {
    return AnswerFileDialog(QString(), std::move(inspect));
}
