#pragma once
// The built program run as a real process in a private home: configuration, data and
// runtime folders of its own, the offscreen platform unless told otherwise, and the
// query tool to see whether it is up.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

inline QString BuiltProgram(const QString& name) {
    QString dir = qEnvironmentVariable("TW_BUILD_DIR");
    if (dir.isEmpty()) dir = QCoreApplication::applicationDirPath() + "/..";
    return dir + "/" + name;
}

class PlayerHome {
  public:
    PlayerHome() {
        for (const char* sub : {"config/tunewick", "data", "cache", "runtime"})
            QDir().mkpath(dir_.filePath(sub));
        QFile::setPermissions(dir_.filePath("runtime"), QFileDevice::ReadOwner |
                                                            QFileDevice::WriteOwner |
                                                            QFileDevice::ExeOwner);
        // A configuration file keeps the first-start message box away.
        WriteConfig("VOL=0\r\n");
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("QT_QPA_PLATFORM", "offscreen");
        env_.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
        env_.insert("XDG_DATA_HOME", dir_.filePath("data"));
        env_.insert("XDG_CACHE_HOME", dir_.filePath("cache"));
        env_.insert("XDG_RUNTIME_DIR", dir_.filePath("runtime"));
        env_.insert("GST_REGISTRY", dir_.filePath("cache/gst-registry.bin"));
        env_.remove("DBUS_SESSION_BUS_ADDRESS");
        // These tests read how the programs end; leaks are the in-process tests' business
        // (a sanitizer build would otherwise turn every exit status into the leak report's).
        const QString asan = env_.value("ASAN_OPTIONS");
        env_.insert("ASAN_OPTIONS", (asan.isEmpty() ? "" : asan + ":") + "detect_leaks=0");
    }

    QString Path(const QString& rel) const { return dir_.filePath(rel); }
    QString ConfigPath() const { return dir_.filePath("config/tunewick/TNWK.config"); }
    QByteArray Config() const {
        QFile f(ConfigPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void WriteConfig(const QByteArray& bytes) const { WriteFile(ConfigPath(), bytes); }
    static void WriteFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }

    QProcessEnvironment& Env() { return env_; }

    // Starts a program of the build with args in this home; cwd defaults to the home.
    void Start(QProcess& p, const QString& program, const QStringList& args,
               const QString& cwd = {}) const {
        p.setProcessEnvironment(env_);
        p.setWorkingDirectory(cwd.isEmpty() ? dir_.path() : cwd);
        p.start(BuiltProgram(program), args);
    }

    // Runs a program to its end (at most timeoutMs); its exit code, or -1 (crash, timeout).
    int Run(const QString& program, const QStringList& args, QByteArray* out = nullptr,
            QByteArray* err = nullptr, int timeoutMs = 20000, const QString& cwd = {}) const {
        QProcess p;
        Start(p, program, args, cwd);
        const bool done =
            p.waitForStarted(5000) &&
            QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, timeoutMs);
        if (!done) {
            p.kill();
            p.waitForFinished(5000);
        }
        if (out) *out = p.readAllStandardOutput();
        if (err) *err = p.readAllStandardError();
        return done && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // The player of this home answers a query (its start-up has finished).
    bool WaitUntilAnswering(int timeoutMs = 20000) const {
        return QTest::qWaitFor([&] { return Query("PLAYER_STATUS").startsWith("REQUESTED::_"); },
                               timeoutMs);
    }
    QByteArray Query(const QString& word) const {
        QByteArray out;
        return Run("tunewick-query", {word}, &out, nullptr, 5000) == 0 ? out.trimmed()
                                                                       : QByteArray();
    }

  private:
    QTemporaryDir dir_;
    QProcessEnvironment env_;
};

// Ends a process that still runs, the hard way.
inline void KillIfRunning(QProcess& p, int timeoutMs = 5000) {
    if (p.state() == QProcess::NotRunning) return;
    p.kill();
    p.waitForFinished(timeoutMs);
}

// Waits for a process to end; true when it exited normally with status 0.
inline bool EndsWithZero(QProcess& p, int timeoutMs = 15000) {
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, timeoutMs)) {
        KillIfRunning(p);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Starts a private X server, reachable only through its local socket, on a free display;
// the display's name (":N"), or empty when the server did not come up.
inline QString StartXvfb(QProcess& server) {
    server.start(QStandardPaths::findExecutable("Xvfb"),
                 {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
    if (!QTest::qWaitFor([&] { return server.canReadLine(); }, 20000)) return {};
    return ":" + QString::fromLatin1(server.readLine()).trimmed();
}

// A quiet 440 Hz tone, seconds long, as 16-bit mono PCM WAV.
inline QByteArray ToneWav(int seconds = 2) {
    const int rate = 8000, samples = seconds * rate;
    QByteArray pcm;
    for (int i = 0; i < samples; ++i) {
        const qint16 v = static_cast<qint16>(3000 * std::sin(2 * M_PI * 440 * i / rate));
        pcm.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
    }
    auto le32 = [](quint32 v) {
        return QByteArray(1, char(v)) + char(v >> 8) + char(v >> 16) + char(v >> 24);
    };
    auto le16 = [](quint16 v) { return QByteArray(1, char(v)) + char(v >> 8); };
    return "RIFF" + le32(36 + pcm.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(rate) +
           le32(rate * 2) + le16(2) + le16(16) + "data" + le32(pcm.size()) + pcm;
}
