#include "DisplayWatch.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct HeldMessage {
    QtMsgType type;
    int line;
    QString text;
    std::string category;
    std::string file;
    std::string function;
};

std::string g_program;
int g_exitCode = 1;
bool g_opening = false;
std::vector<HeldMessage> g_held;
std::function<void()> g_onLost;
bool g_lostHandled = false;
QtMessageHandler g_previous = nullptr;

std::string EnvOrUnset(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string("unset");
}

void Forward(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_previous)
        g_previous(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

// The X11 and Wayland plugins report a broken connection with these words, then exit.
bool IsConnectionLoss(const QString& text) {
    return text.contains(QLatin1String("connection broke")) ||
           text.contains(QLatin1String("connection experienced a fatal error"));
}

void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_opening) {
        if (type == QtFatalMsg) {
            const std::string line = DisplayWatch::NoDisplayLine(g_program);
            std::fputs(line.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(g_exitCode);
        }
        g_held.push_back({type, context.line, text, context.category ? context.category : "",
                          context.file ? context.file : "",
                          context.function ? context.function : ""});
        return;
    }
    if (IsConnectionLoss(text) && !g_lostHandled && qApp &&
        QThread::currentThread() == qApp->thread()) {
        // The plugin exits right after this message: close here, then end normally.
        g_lostHandled = true;
        if (g_onLost) g_onLost();
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(0);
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
    g_program = program;
    g_exitCode = exitCode;
    g_opening = true;
    g_previous = qInstallMessageHandler(Handler);
}

void Opened(std::function<void()> onLost) {
    g_opening = false;
    g_onLost = std::move(onLost);
    std::vector<HeldMessage> held;
    held.swap(g_held);
    for (HeldMessage& m : held) {
        QMessageLogContext context(m.file.empty() ? nullptr : m.file.c_str(), m.line,
                                   m.function.empty() ? nullptr : m.function.c_str(),
                                   m.category.empty() ? nullptr : m.category.c_str());
        Forward(m.type, context, m.text);
    }
}

}  // namespace DisplayWatch
