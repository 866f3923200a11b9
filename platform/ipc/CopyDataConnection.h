#pragma once
// One accepted client of a CopyDataServer: reads exactly one frame from its socket, hands
// it on, acknowledges it and closes. Owns the socket descriptor. Lives on the UI thread.
#include <QByteArray>
#include <QObject>
#include <functional>

class QSocketNotifier;
class QTimer;

class CopyDataConnection : public QObject {
  public:
    // Takes fd (non-blocking). A client that has not sent a whole frame after idleMs, or
    // sends a size over maxData, is dropped.
    CopyDataConnection(int fd, int maxData, int idleMs, QObject* parent);
    ~CopyDataConnection() override;

    // Called with the frame's data before the client is answered; may run event loops and
    // may drop this connection.
    std::function<void(const QByteArray& data)> OnFrame;

    // Closes the socket now; the object goes at the next return to the event loop.
    void Drop();
    bool IsOpen() const { return fd_ >= 0; }
    // OnFrame is running (possibly inside nested event loops) and must not be deleted.
    bool InHandler() const { return inHandler_; }

  private:
    void ReadSome();

    int fd_;
    int maxData_;
    QByteArray buffer_;
    QSocketNotifier* readable_;
    QTimer* idle_;
    bool inHandler_ = false;
};
