// bench_sound: one timed step of the whole-process figures, printed in milliseconds.
//   bench_sound exec CMD...      exec of CMD -> its first sound (CMD is then ended)
//   bench_sound mpris METHOD     an MPRIS Player call (Play, Next, ...) -> first sound
//   bench_sound seek SECONDS     MPRIS SetPosition -> Position at or past SECONDS
//   bench_sound silence          waits until the monitor has been quiet for 300 ms
//   bench_sound gap FILE SAMPLES HZ  the silence at the join in FILE, a raw s16le stereo
//                                recording at 44.1 kHz of a HZ sine cut in two files, the
//                                first SAMPLES long (bench/JoinGap.h)
// The monitor source comes from $TW_BENCH_MONITOR; MPRIS calls go to the tunewick player on
// the session bus. A failed step prints an error to stderr and exits 1.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <cstdio>
#include <cstring>

#include "JoinGap.h"
#include "SoundProbe.h"

namespace {
using Clock = SoundProbe::Clock;
const QString kService = QStringLiteral("org.mpris.MediaPlayer2.tunewick");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

QVariant PlayerProperty(const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kPlayer << name;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().front().value<QDBusVariant>().variant();
}

int Fail(const char* what) {
    std::fprintf(stderr, "bench_sound: %s\n", what);
    return 1;
}

int Print(double ms, const char* what) {
    if (ms < 0) return Fail(what);
    std::printf("%.2f\n", ms);
    return 0;
}

int Seek(double seconds) {
    const QVariantMap metadata = qdbus_cast<QVariantMap>(PlayerProperty("Metadata"));
    const auto track = metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>();
    const qlonglong target = qlonglong(seconds * 1e6);
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kPlayer, QStringLiteral("SetPosition"));
    call << QVariant::fromValue(track) << target;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const Clock::time_point start = Clock::now();
    if (!bus.send(call)) return Fail("SetPosition was not sent");
    while (Clock::now() - start < std::chrono::seconds(2)) {
        if (PlayerProperty("Position").toLongLong() >= target)
            return Print(std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
                         "");
    }
    return Fail("the position did not reach the target");
}

int Gap(const QString& path, long samplesBeforeJoin, double hz) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Fail("cannot read the recording");
    const QByteArray raw = file.readAll();
    std::vector<std::int16_t> left;
    left.reserve(std::size_t(raw.size() / 4));
    for (qsizetype i = 0; i + 3 < raw.size(); i += 4) {
        std::int16_t s = 0;
        std::memcpy(&s, raw.constData() + i, 2);
        left.push_back(s);
    }
    const double gap = JoinGapMs(left, {44100, hz, samplesBeforeJoin});
    if (gap < 0) return Fail("the recording holds no join");
    std::printf("%.1f\n", gap);
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return Fail("usage: bench_sound exec|mpris|seek|silence|gap ...");
    const QString step = args.front();
    if (step == "seek" && args.size() == 2) return Seek(args[1].toDouble());
    if (step == "gap" && args.size() == 4)
        return Gap(args[1], args[2].toLong(), args[3].toDouble());

    SoundProbe probe(SoundProbe::MonitorFromEnvironment());
    if (!probe.Start()) return Fail("cannot record the monitor (TW_BENCH_MONITOR, parec)");
    if (step == "silence") return probe.WaitSilence(300, 10000) ? 0 : Fail("never quiet");
    if (step == "exec" && args.size() > 1) {
        std::vector<std::string> command;
        for (const QString& a : args.mid(1)) command.push_back(a.toStdString());
        return Print(TimeCommandToSound(probe, command), "no sound from the command");
    }
    if (step == "mpris" && args.size() == 2) {
        const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kPlayer, args[1]);
        QDBusConnection bus = QDBusConnection::sessionBus();  // connected outside the timing
        if (!bus.isConnected()) return Fail("no session bus");
        const Clock::time_point start = Clock::now();
        if (!bus.send(call)) return Fail("the call was not sent");
        return Print(probe.WaitSound(start, 5000), "no sound after the call");
    }
    return Fail("unknown step");
}
