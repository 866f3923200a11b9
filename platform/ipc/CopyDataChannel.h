#pragma once
// Window-to-window data messages over local sockets. A "window" is named by its class
// and title; each listening window owns one user-only socket in the user's private
// runtime folder. Finding a window means connecting to its socket; a message is
// delivered when the receiver has run its handler and acknowledged the frame, so a
// reply the receiver sends from inside its handler arrives before the sender's call
// returns.
//
// Frame: 4-byte little-endian size, then that many bytes (at most kMaxCopyData).
// Answer: one byte, then the receiver closes the connection.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class CopyDataConnection;
class QSocketNotifier;
class QTimer;

constexpr const char* kPlayerWindowClass = "TFrmMain";
constexpr const char* kPlayerWindowTitle = "Tunewick";
constexpr int kMaxCopyData = 64 * 1024;

// Socket path of the window (className, title); empty when no private folder is usable.
// The folder ($XDG_RUNTIME_DIR/tunewick, else <temp>/tunewick-<uid>) is created 0700.
QString CopyDataEndpoint(const std::string& className, const std::string& title);

// The receiving side of one window. Lives on the UI thread; never blocks it.
class CopyDataServer : public QObject {
  public:
    CopyDataServer(const std::string& className, const std::string& title,
                   QObject* parent = nullptr);
    ~CopyDataServer() override;

    // Starts listening. False when another live window holds the name or no socket can be
    // made. A socket file left behind by a crashed owner is replaced.
    bool Listen();
    bool IsListening() const { return listenFd_ >= 0; }
    void Close();
    QString Path() const { return path_; }

    // Called on the UI thread with each received message, before the sender is answered.
    std::function<void(const QByteArray& data)> OnCopyData;

    // A client that has not sent a whole frame after this long is dropped.
    static constexpr int kIdleTimeoutMs = 2000;
    // At most this many clients are held at once: a newcomer pushes out the oldest one
    // that is not being served.
    static constexpr int kMaxClients = 64;

    int ClientCount() const;
    // False while no descriptor is free (or every held client is being served): pending
    // clients wait in the backlog until a client goes or a short retry finds room.
    bool IsAccepting() const;

  private:
    void AcceptPending();
    void Prune();
    bool HasIdle() const;
    void DropOldestIdle();
    void PauseAccepting();
    void ResumeAccepting();

    std::string className_;
    std::string title_;
    QString path_;
    int listenFd_ = -1;
    QSocketNotifier* pending_ = nullptr;
    QTimer* retry_ = nullptr;
    std::vector<QPointer<CopyDataConnection>> connections_;
};

// "Find window + send message": delivers data to the window (className, title) and waits,
// processing events other than user input, until the receiver has handled it or timeoutMs
// passes. True when the receiver acknowledged the message. *found (when given) tells
// whether the window existed at all.
bool SendCopyData(const std::string& className, const std::string& title, const QByteArray& data,
                  int timeoutMs, bool* found = nullptr);

// The same delivery for a process that has no application object yet (a second start,
// before it opens a display): blocks without running events.
bool SendCopyDataBlocking(const std::string& className, const std::string& title,
                          const QByteArray& data, int timeoutMs, bool* found = nullptr);
