#pragma once
// Shows the hint window when the pointer rests over a Control with hint text, and hides
// it when the pointer leaves, a button is pressed or a key is typed. Watches every event
// of the application through an event filter.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "TSkinHint.h"

class Control;

class THintController : public QObject {
    Q_OBJECT
  public:
    explicit THintController(QObject* parent = nullptr);
    ~THintController() override;

    // Hints show only while this says yes (always when unset).
    std::function<bool()> ShowHintEnabled;

    TSkinHint* Window() const { return window_.get(); }
    Control* Target() const { return target_; }
    void SetRestDelay(int ms) { rest_.setInterval(ms); }
    void CancelHint();

  protected:
    // Runs on the UI thread for every event of the application.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void PointerOver(QObject* watched, QPoint globalPos);
    void ShowHint();
    void CheckHintText();

    std::unique_ptr<TSkinHint> window_;
    QPointer<Control> target_;
    QPoint globalPos_;
    QTimer rest_;
};
