#pragma once
// Answers the modal boxes and file dialogs a test provokes, so nothing is left waiting:
// message boxes are recorded (caption and text) and closed; file dialogs get the next
// queued answer (a path to select, or cancel).
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class ModalWatcher : public QObject {
  public:
    struct Box {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
    };

    ModalWatcher() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

    // The next file dialog selects these names (joined as the dialog's file-name field
    // expects) in folder, or is cancelled when names is empty.
    void QueueDialogAnswer(const QString& folder, const QStringList& names) {
        answers_.push_back({folder, names});
    }

    const std::vector<Box>& Boxes() const { return boxes_; }
    std::vector<QString> Texts() const {
        std::vector<QString> t;
        for (const Box& b : boxes_) t.push_back(b.text);
        return t;
    }
    void Clear() { boxes_.clear(); }
    // Runs with each message box before it is answered (the box is still open, and stays
    // open while it runs events).
    std::function<void(QMessageBox*)> OnBox;
    int DialogsSeen() const { return dialogs_; }
    int QuestionsAnswered() const { return questions_; }

  private:
    struct Answer {
        QString folder;
        QStringList names;
    };

    void Poll() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->isModal()) w = top;
        }
        if (!w) return;
        if (boxesInOnBox_.contains(w)) return;  // it stays up while OnBox runs events
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            // A question (a file dialog's "replace it?") is answered yes and counted apart.
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                ++questions_;
                yes->click();  // the asker reads the clicked button
                return;
            }
            boxes_.push_back({box->windowTitle(), box->text(), box->icon()});
            if (OnBox) {
                boxesInOnBox_.insert(box);
                OnBox(box);
                boxesInOnBox_.remove(box);
            }
            box->done(QMessageBox::Ok);
        } else if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
            if (dialog == accepting_) return;
            ++dialogs_;
            if (answers_.empty()) {
                dialog->reject();
                return;
            }
            Answer a = answers_.front();
            answers_.pop_front();
            if (a.names.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(a.folder);
            QStringList quoted;
            for (const QString& n : a.names) quoted << (a.names.size() > 1 ? "\"" + n + "\"" : n);
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(quoted.join(' '));
            else
                dialog->selectFile(a.names.front());
            // Queued: accepting may raise a question box, which this poll must be free to
            // answer (a timer does not fire again inside its own slot).
            accepting_ = dialog;
            QMetaObject::invokeMethod(
                dialog,
                [this, dialog] {
                    static_cast<QDialog*>(dialog)->accept();
                    accepting_ = nullptr;
                },
                Qt::QueuedConnection);
        }
    }

    QTimer timer_;
    std::vector<Box> boxes_;
    std::deque<Answer> answers_;
    int dialogs_ = 0;
    int questions_ = 0;
    QSet<QWidget*> boxesInOnBox_;
    QPointer<QFileDialog> accepting_;  // answered, its accept still queued
};
