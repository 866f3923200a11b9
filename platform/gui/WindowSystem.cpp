#include "WindowSystem.h"

#include <QGuiApplication>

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
