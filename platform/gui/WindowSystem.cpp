#include "WindowSystem.h"

#include <QGuiApplication>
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

void PrepareWindowSystem() {
    constexpr const char* kNoSharedImages = "QT_XCB_NO_MITSHM";
    if (!qEnvironmentVariableIsSet(kNoSharedImages)) qputenv(kNoSharedImages, "1");
}
