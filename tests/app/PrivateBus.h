#pragma once
// A private session bus for one test, and calls to the player's MPRIS object on it.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

class PrivateBus {
  public:
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty()) return;
        bus_.start(daemon, {"--session", "--nofork", "--print-address"});
        if (bus_.waitForStarted(5000) && bus_.waitForReadyRead(5000))
            address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    }
    ~PrivateBus() {
        QDBusConnection::disconnectFromBus("program-test");
        bus_.terminate();
        bus_.waitForFinished(5000);
    }
    QString Address() const { return address_; }

    // Calls a method of the player's MPRIS object; true when the player answered without
    // an error. The service registers just after the query socket: tried for a moment.
    bool Call(const QString& interface, const QString& method, const QVariantList& args = {}) {
        QDBusConnection bus = QDBusConnection::connectToBus(address_, "program-test");
        QDBusMessage message = QDBusMessage::createMethodCall(
            "org.mpris.MediaPlayer2.tunewick", "/org/mpris/MediaPlayer2", interface, method);
        message.setArguments(args);
        return QTest::qWaitFor(
            [&] {
                QDBusPendingCall call = bus.asyncCall(message);
                call.waitForFinished();
                return !call.isError();
            },
            10000);
    }
    bool SetVolume(double volume) {
        return Call(
            "org.freedesktop.DBus.Properties", "Set",
            {"org.mpris.MediaPlayer2.Player", "Volume", QVariant::fromValue(QDBusVariant(volume))});
    }

  private:
    QProcess bus_;
    QString address_;
};
