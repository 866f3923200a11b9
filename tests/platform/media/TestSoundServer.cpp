/*
 * Runs a private sound server as child processes and questions it through command-line clients.
 * The constructor prepares the environment and, for PipeWire, a folder tree with the sink's
 * configuration; Start then launches the programs in order and polls until the null sink is
 * listed. The query methods run a short-lived client and parse its text, with -1 or an empty
 * result when that fails. Stop kills the servers but keeps the folder and the session bus, so
 * Start can follow it on the same object.
 */
#include "TestSoundServer.h"

#include <signal.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {
// A null sink as a PipeWire node; the server's own dummy driver clocks it.
constexpr const char* kPipeWireSink = R"(context.objects = [
  { factory = adapter
    args = {
      factory.name = support.null-audio-sink
      node.name = "test"
      media.class = "Audio/Sink"
      audio.position = [ FL FR ]
      audio.rate = 44100
    }
  }
]
)";

// pactl is in both lists because Start's readiness check runs it for either kind; pw-dump serves
// SinkLatencyUs alone.
QStringList Programs(SoundServerKind kind) {
    if (kind == SoundServerKind::PulseAudio) return {"pulseaudio", "pactl"};
    return {"pipewire", "wireplumber", "pipewire-pulse", "pw-dump", "dbus-daemon", "pactl"};
}
}  // namespace

QString TestSoundServer::Missing(SoundServerKind kind) {
    QStringList missing;
    for (const QString& program : Programs(kind))
        if (QStandardPaths::findExecutable(program).isEmpty()) missing << program;
    return missing.join(", ");
}

const char* TestSoundServer::Name(SoundServerKind kind) {
    return kind == SoundServerKind::PulseAudio ? "PulseAudio" : "PipeWire";
}

TestSoundServer::TestSoundServer(SoundServerKind kind, const QString& folder)
    : kind_(kind), folder_(folder), env_(QProcessEnvironment::systemEnvironment()) {
    env_.insert("HOME", folder_);
    if (kind_ == SoundServerKind::PipeWire) {
        // The XDG base directory rules want the runtime folder open to its owner only.
        const QString runtime = folder_ + "/run";
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(folder_ + "/config/pipewire/pipewire.conf.d");
        QFile conf(folder_ + "/config/pipewire/pipewire.conf.d/test-sink.conf");
        if (conf.open(QIODevice::WriteOnly)) conf.write(kPipeWireSink);
        env_.insert("XDG_RUNTIME_DIR", runtime);
        env_.insert("XDG_CONFIG_HOME", folder_ + "/config");
        env_.insert("XDG_STATE_HOME", folder_ + "/state");
        // An inherited PIPEWIRE_REMOTE would send the programs started here to another PipeWire
        // daemon.
        env_.remove("PIPEWIRE_REMOTE");
    }
    // Set in this process, not in env_: Pactl's children inherit it. It is process-wide, so the
    // object constructed last decides which server clients reach.
    qputenv("PULSE_SERVER", ("unix:" + Socket()).toLocal8Bit());
}

TestSoundServer::~TestSoundServer() {
    // Stop leaves the session bus running, so it is ended separately here.
    Stop();
    if (bus_.state() != QProcess::NotRunning) {
        bus_.kill();
        bus_.waitForFinished(5000);
    }
}

// The PulseAudio path is handed to the server on its command line; the PipeWire one follows from
// the XDG_RUNTIME_DIR set in the constructor.
QString TestSoundServer::Socket() const {
    return kind_ == SoundServerKind::PulseAudio ? folder_ + "/socket"
                                                : folder_ + "/run/pulse/native";
}

// True means the program started, not that it serves yet. The process is stored even on failure;
// Stop skips it as not running. Logs are appended to, so a restart keeps the earlier run's output.
bool TestSoundServer::Launch(const QString& program, const QStringList& args) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env_);
    process->setStandardOutputFile(folder_ + "/" + program + ".log", QIODevice::Append);
    process->setStandardErrorFile(folder_ + "/" + program + ".log", QIODevice::Append);
    process->start(program, args);
    const bool started = process->waitForStarted(5000);
    processes_.push_back(std::move(process));
    return started;
}

bool TestSoundServer::Start() {
    if (kind_ == SoundServerKind::PulseAudio) {
        // -n skips the default startup script, so only the modules given with -L are loaded; the
        // idle time of -1 keeps the server alive while no client is connected.
        if (!Launch("pulseaudio",
                    {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "-L",
                     "module-null-sink sink_name=test rate=44100", "-L",
                     "module-native-protocol-unix auth-anonymous=1 socket=" + Socket()}))
            return false;
    } else {
        // The session manager and the pulse server want a session bus; one of their own.
        if (bus_.state() == QProcess::NotRunning) {
            // The daemon prints its address as a line on standard output. It has to be in env_
            // before the launches below, as Launch copies env_ into each process.
            bus_.start("dbus-daemon",
                       {"--session", "--nofork", "--nopidfile", "--print-address=1"});
            if (!bus_.waitForStarted(5000) ||
                !QTest::qWaitFor([&] { return bus_.canReadLine(); }, 5000))
                return false;
            env_.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(bus_.readLine().trimmed()));
        }
        // A killed server's socket is still there: the session manager is started only
        // once the new server has made its own.
        QFile::remove(folder_ + "/run/pipewire-0");
        if (!Launch("pipewire", {}) ||
            !QTest::qWaitFor([&] { return QFile::exists(folder_ + "/run/pipewire-0"); }, 10000) ||
            !Launch("wireplumber", {}) || !Launch("pipewire-pulse", {}))
            return false;
    }
    // Answering, with the null sink in place and, on PipeWire, the session manager done
    // setting up: it makes the sink the default, and streams before that may find no way
    // to the sink.
    return QTest::qWaitFor(
        [&] {
            // Until the server accepts connections pactl fails, Pactl returns nullopt and the poll
            // goes on.
            const auto info = Pactl({"info"});
            const auto sinks = Pactl({"list", "short", "sinks"});
            return info && sinks && sinks->contains("test") &&
                   (kind_ == SoundServerKind::PulseAudio || info->contains("Default Sink: test"));
        },
        30000);
}

// Takes the last 1500 bytes of each log. The bus daemon has no log file, so its output is not
// included.
QString TestSoundServer::Logs() const {
    QString logs;
    for (const QString& name : QDir(folder_).entryList({"*.log"})) {
        QFile log(folder_ + "/" + name);
        if (log.open(QIODevice::ReadOnly))
            logs += "== " + name + "\n" + QString::fromUtf8(log.readAll().right(1500)) + "\n";
    }
    return logs;
}

void TestSoundServer::Stop() {
    for (auto& process : processes_) {
        // A process that is not running has the id 0, and kill with 0 would signal the test's own
        // process group.
        if (process->state() == QProcess::NotRunning) continue;
        ::kill(static_cast<pid_t>(process->processId()), SIGKILL);
        process->waitForFinished(5000);
    }
    processes_.clear();
    // A killed server leaves its sockets behind, as a crashed one does.
}

// The short listing has one line per stream, so newlines are counted: no streams give 0, a failed
// pactl -1.
int TestSoundServer::Streams() {
    const auto out = Pactl({"list", "short", "sink-inputs"});
    return out ? int(out->count('\n')) : -1;
}

int TestSoundServer::RunningStreams() {
    const auto out = Pactl({"list", "sink-inputs"});
    return out ? int(out->count("Corked: no")) : -1;
}

QByteArray TestSoundServer::StreamFormat() {
    const auto out = Pactl({"list", "short", "sink-inputs"});
    if (!out || out->count('\n') != 1) return {};
    // Fields are tab-separated with the sample format last; trimming first keeps the line's
    // newline out of it.
    const QList<QByteArray> fields = out->trimmed().split('\t');
    return fields.size() >= 4 ? fields[fields.size() - 1] : QByteArray();
}

long TestSoundServer::SinkLatencyUs() {
    if (kind_ == SoundServerKind::PipeWire) {
        // The graph runs at the latency its streams ask for (within the server's quantum
        // limits): the playing stream's node.latency, "frames/rate".
        QProcess dump;
        dump.setProcessEnvironment(env_);
        dump.start("pw-dump", {});
        if (!dump.waitForFinished(5000) || dump.exitCode() != 0) return -1;
        const QRegularExpressionMatch m =
            QRegularExpression("\"node.latency\": \"(\\d+)/(\\d+)\"")
                .match(QString::fromUtf8(dump.readAllStandardOutput()));
        // The rate is checked for zero because it divides below: "1024/48000" gives 1024 * 1000000
        // / 48000 = 21333.
        if (!m.hasMatch() || m.captured(2).toLong() == 0) return -1;
        return m.captured(1).toLong() * 1000000 / m.captured(2).toLong();
    }
    const auto out = Pactl({"list", "sinks"});
    if (!out) return -1;
    // "Latency: 59823 usec, configured 60000 usec"
    const QRegularExpressionMatch m =
        QRegularExpression("configured (\\d+) usec").match(QString::fromUtf8(*out));
    return m.hasMatch() ? m.captured(1).toLong() : -1;
}

// nullopt covers a pactl that did not start, did not finish in 5 seconds or exited with an error.
// An empty array is a valid answer, such as no streams.
std::optional<QByteArray> TestSoundServer::Pactl(const QStringList& args) {
    QProcess pactl;
    pactl.start("pactl", args);
    if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0) return std::nullopt;
    return pactl.readAllStandardOutput();
}
