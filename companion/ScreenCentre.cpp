#include "ScreenCentre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void MoveToScreenCentre(QWidget& window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect desk = screen->geometry();
    // The frame is known only once the window manager has framed the window.
    const QSize size = window.frameGeometry().size();
    // Each half is truncated on its own, as the centring rule asks.
    const int x = desk.width() / 2 - size.width() / 2;
    const int y = desk.height() / 2 - size.height() / 2;
    window.move(desk.left() + x, desk.top() + y);
}
