#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, `kill`, a service manager, Ctrl+C, a closed
// terminal) delivered as a call on the UI thread, so the program can run its normal close
// instead of dying where it stands. One instance at a time; the signals get their default
// handling back when it goes.
#include <QObject>
#include <functional>

class QSocketNotifier;

class TerminationSignals : public QObject {
  public:
    // onSignal runs on the thread that made this object, from its event loop, once for each
    // signal received.
    explicit TerminationSignals(std::function<void(int signal)> onSignal,
                                QObject* parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool IsActive() const { return notifier_ != nullptr; }

  private:
    void Drain();

    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};
