#include "DisplayWatch.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// How long a thread that saw the connection break waits for the close on the UI thread
// before the platform plugin's own exit goes ahead.
constexpr std::chrono::seconds kCloseWait{5};

struct HeldMessage {
    QtMsgType type;
    int line;
    QString text;
    std::string category;
    std::string file;
    std::string function;
};

enum class Loss { None, Closing, Closed };

// Shared by the message handler, which any thread may enter.
struct Watch {
    std::mutex mutex;
    std::condition_variable closed;
    std::string program;
    int exitCode = 1;
    bool opening = false;
    std::vector<HeldMessage> held;
    std::function<void()> onLost;
    QtMessageHandler previous = nullptr;
    Loss loss = Loss::None;
    bool closingOnUiThread = false;
};

Watch& TheWatch() {
    static Watch watch;
    return watch;
}

std::string EnvOrUnset(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string("unset");
}

void Forward(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (QtMessageHandler previous = TheWatch().previous)
        previous(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

// The X11 and Wayland plugins report a broken connection with these words, then exit.
bool IsConnectionLoss(const QString& text) {
    return text.contains(QLatin1String("connection broke")) ||
           text.contains(QLatin1String("connection experienced a fatal error"));
}

bool OnUiThread() {
    return qApp && QThread::currentThread() == qApp->thread();
}

[[noreturn]] void EndNormally() {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

// UI thread. Runs the close once, then ends the process with status 0. False when the
// close is already running further up this thread's stack (it touched the display).
bool CloseOnUiThread() {
    Watch& w = TheWatch();
    {
        const std::lock_guard lock(w.mutex);
        if (w.closingOnUiThread) return false;
        w.closingOnUiThread = true;
        w.loss = Loss::Closing;
    }
    if (w.onLost) w.onLost();
    {
        const std::lock_guard lock(w.mutex);
        w.loss = Loss::Closed;
    }
    w.closed.notify_all();
    EndNormally();
}

// The plugin exits as soon as the handler returns, on whichever thread saw the break
// (Wayland's reader thread as often as the UI thread). The UI thread closes at once;
// another thread hands the close to the UI thread and waits for it.
void HandleLoss(const QMessageLogContext& context, const QString& text) {
    if (OnUiThread()) {
        if (!CloseOnUiThread()) Forward(QtWarningMsg, context, text);
        return;
    }
    Watch& w = TheWatch();
    std::unique_lock lock(w.mutex);
    if (w.loss == Loss::None) {
        w.loss = Loss::Closing;
        QMetaObject::invokeMethod(
            qApp, [] { CloseOnUiThread(); }, Qt::QueuedConnection);
    }
    if (w.closed.wait_for(lock, kCloseWait, [&w] { return w.loss == Loss::Closed; })) EndNormally();
    lock.unlock();
    Forward(QtWarningMsg, context, text);
}

void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    Watch& w = TheWatch();
    {
        std::unique_lock lock(w.mutex);
        if (w.opening) {
            if (type == QtFatalMsg) {
                const std::string line = DisplayWatch::NoDisplayLine(w.program);
                std::fputs(line.c_str(), stderr);
                std::fflush(stderr);
                std::_Exit(w.exitCode);
            }
            w.held.push_back({type, context.line, text, context.category ? context.category : "",
                              context.file ? context.file : "",
                              context.function ? context.function : ""});
            return;
        }
    }
    if (qApp && IsConnectionLoss(text)) {
        HandleLoss(context, text);
        return;
    }
    Forward(type, context, text);
}

}  // namespace

namespace DisplayWatch {

std::string NoDisplayLine(const std::string& program) {
    return program + ": cannot open a display (DISPLAY " + EnvOrUnset("DISPLAY") +
           ", WAYLAND_DISPLAY " + EnvOrUnset("WAYLAND_DISPLAY") +
           "); start it inside a graphical session\n";
}

void BeginOpening(const std::string& program, int exitCode) {
    Watch& w = TheWatch();
    {
        const std::lock_guard lock(w.mutex);
        w.program = program;
        w.exitCode = exitCode;
        w.opening = true;
    }
    w.previous = qInstallMessageHandler(Handler);
}

void Opened(std::function<void()> onLost) {
    Watch& w = TheWatch();
    std::vector<HeldMessage> held;
    {
        const std::lock_guard lock(w.mutex);
        w.opening = false;
        w.onLost = std::move(onLost);
        held.swap(w.held);
    }
    for (HeldMessage& m : held) {
        QMessageLogContext context(m.file.empty() ? nullptr : m.file.c_str(), m.line,
                                   m.function.empty() ? nullptr : m.function.c_str(),
                                   m.category.empty() ? nullptr : m.category.c_str());
        Forward(m.type, context, m.text);
    }
}

}  // namespace DisplayWatch
