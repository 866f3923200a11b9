#include "WindowSystem.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGlobal>

namespace {
bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
}  // namespace

bool CanPlaceOwnWindow() {
    return !OnWayland();
}

bool CanActivateOwnWindow() {
    return !OnWayland();
}

bool FixedWindowGoesFrameless() {
    return OnWayland();
}

bool StartWindowMove(QWindow* window) {
    return window && window->startSystemMove();
}

void KeepWindowNormal(QWindow* window) {
    if (!window) return;
    static constexpr Qt::WindowStates kRefused = Qt::WindowMaximized | Qt::WindowFullScreen;
    // Emitted from inside the state change itself: the taking back goes out right after
    // the request, before any answer to it is acknowledged.
    QObject::connect(window, &QWindow::windowStateChanged, window, [window](Qt::WindowState) {
        const Qt::WindowStates states = window->windowStates();
        if (states & kRefused) window->setWindowStates(states & ~kRefused);
    });
}

void PrepareWindowSystem() {
    constexpr const char* kNoSharedImages = "QT_XCB_NO_MITSHM";
    if (!qEnvironmentVariableIsSet(kNoSharedImages)) qputenv(kNoSharedImages, "1");
}
