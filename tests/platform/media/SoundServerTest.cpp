// The GStreamer device on a real sound server (a private PulseAudio with a null sink): the
// warm-up never starts a stream, the default output plays, and it plays again after the
// server went away and came back, be it before the first track or after one.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "GstMediaDevice.h"
#include "GstReaper.h"
#include "TestMedia.h"

namespace {

// A PulseAudio server of the test's own, on a socket in a private folder.
class SoundServer {
  public:
    static bool Installed() {
        return !QStandardPaths::findExecutable("pulseaudio").isEmpty() &&
               !QStandardPaths::findExecutable("pactl").isEmpty();
    }

    explicit SoundServer(const QString& folder) : folder_(folder) {
        qputenv("PULSE_SERVER", ("unix:" + Socket()).toLocal8Bit());
    }
    ~SoundServer() { Stop(); }

    bool Start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", folder_);
        process_.setProcessEnvironment(env);
        process_.start("pulseaudio",
                       {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                        "--log-target=file:" + folder_ + "/log", "-L",
                        "module-null-sink sink_name=test rate=44100", "-L",
                        "module-native-protocol-unix auth-anonymous=1 socket=" + Socket()});
        return process_.waitForStarted(5000) &&
               QTest::qWaitFor([&] { return Pactl({"info"}).has_value(); }, 10000);
    }
    // Ends the server the hard way, as a crash or a restart by the session does.
    void Stop() {
        if (process_.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished(5000);
    }
    // Clients connected now, not counting the asking pactl.
    int Clients() {
        const auto out = Pactl({"list", "short", "clients"});
        return out ? int(out->count('\n')) - 1 : -1;
    }
    // Streams the server is playing now.
    int Streams() {
        const auto out = Pactl({"list", "short", "sink-inputs"});
        return out ? int(out->count('\n')) : -1;
    }
    // Streams the server is playing now and not holding corked.
    int RunningStreams() {
        const auto out = Pactl({"list", "sink-inputs"});
        return out ? int(out->count("Corked: no")) : -1;
    }
    // The sample format of the one stream the server plays ("s16le 2ch 44100Hz"); "" when
    // none or several play.
    QByteArray StreamFormat() {
        const auto out = Pactl({"list", "short", "sink-inputs"});
        if (!out || out->count('\n') != 1) return {};
        const QList<QByteArray> fields = out->trimmed().split('\t');
        return fields.size() >= 4 ? fields[fields.size() - 1] : QByteArray();
    }

    // Starts listening to the server's events; true once it hears them.
    bool Listen() {
        events_.start("pactl", {"subscribe"});
        if (!events_.waitForStarted(5000)) return false;
        // A client of its own is the first event heard.
        return QTest::qWaitFor(
            [&] {
                Pactl({"info"});
                heard_ += events_.readAllStandardOutput();
                return heard_.contains("on client");
            },
            5000);
    }
    // How often the sink changed state (one of them: idle to running) since Listen().
    int SinkChanges() {
        heard_ += events_.readAllStandardOutput();
        return int(heard_.count("'change' on sink #"));
    }

  private:
    QString Socket() const { return folder_ + "/socket"; }
    std::optional<QByteArray> Pactl(const QStringList& args) {
        QProcess pactl;
        pactl.start("pactl", args);
        if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0) return std::nullopt;
        return pactl.readAllStandardOutput();
    }

    QString folder_;
    QProcess process_;
    QProcess events_;
    QByteArray heard_;
};

// A private server and a device playing into it, a test each.
class SoundServerTest : public ::testing::Test {
  protected:
    SoundServerTest() : server_(folder_.path()) {}
    void SetUp() override {
        if (!SoundServer::Installed()) GTEST_SKIP() << "pulseaudio is not installed";
        ASSERT_EQ(TestMedia::Get().Missing(), "");
        // Tracks of an earlier test, on an earlier server, are let go of first.
        QTest::qWait(1000);
        ASSERT_TRUE(server_.Start());
        device_.SetNotifyHandler(
            [this](std::uint16_t, NotifyCode code) { codes_.push_back(code); });
    }

    QTemporaryDir folder_;
    SoundServer server_;
    GstMediaDevice device_;
    std::vector<NotifyCode> codes_;
};

TEST_F(SoundServerTest, WarmedUpOutputIsUnheardAndPlaysAgainAfterTheServerCameBack) {
    ASSERT_TRUE(server_.Listen());
    device_.Prepare();  // as the program does after its first paint
    const std::string wav = TestMedia::Get().Path("tone.wav");
    // One play to its end; the server must have carried it.
    auto playsThrough = [&] {
        codes_.clear();
        const std::uint16_t id = device_.Open(wav, "");
        if (id == 0) return false;
        device_.Play(id);
        const bool heard = QTest::qWaitFor([&] { return server_.Streams() == 1; }, 5000);
        const bool ended = QTest::qWaitFor([&] { return !codes_.empty(); }, 10000);
        device_.Close(id);
        return heard && ended && codes_ == std::vector<NotifyCode>{NotifyCode::Successful};
    };

    // The warm-up leaves a connection open for the first track; the server goes away
    // before that track, and the track must still play. The warm-up first tries the output
    // on a connection of its own that closes again: the server goes away only once that
    // trial is long over, or the process would settle on another output.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_.Clients() >= 1; }, 10000));
    QTest::qWait(2000);
    ASSERT_GE(server_.Clients(), 1);
    // The warm-up writes into a stream that stays corked: the sink never ran.
    EXPECT_EQ(server_.SinkChanges(), 0) << "the warm-up started a stream";
    server_.Stop();
    ASSERT_TRUE(server_.Start());
    ASSERT_TRUE(playsThrough()) << "no first play after the sound server came back";

    server_.Stop();
    QTest::qWait(1000);  // closed tracks are let go of in the meantime
    ASSERT_TRUE(server_.Start());
    EXPECT_TRUE(playsThrough()) << "no play after the sound server came back";
}

// A closed track falls silent at once, though its stream is let go of only a moment later.
TEST_F(SoundServerTest, ClosedTrackFallsSilentAtOnce) {
    const std::uint16_t id = device_.Open(TestMedia::Get().Path("tone.wav"), "");
    ASSERT_NE(id, 0);
    device_.Play(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_.RunningStreams() == 1; }, 5000));
    QElapsedTimer sinceClose;
    sinceClose.start();
    device_.Close(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_.RunningStreams() == 0; }, 5000));
    // Well inside the moment the closed pipeline is kept for.
    EXPECT_LT(sinceClose.elapsed(), GstReaper::kKeep.count() / 2)
        << "the closed track went on playing";
    EXPECT_TRUE(QTest::qWaitFor([&] { return server_.Streams() == 0; }, 5000));
}

// Each kind negotiates its decoded format with the server's sink, which takes it as it is:
// no conversion in the player.
TEST_F(SoundServerTest, EachKindPlaysInItsDecodedFormat) {
    const struct {
        const char* file;
        const char* format;
    } kinds[] = {
        {"tone.wav", "s16le 2ch 44100Hz"},     {"xing.mp3", "s16le 2ch 44100Hz"},
        {"tone.ogg", "float32le 2ch 44100Hz"}, {"tone.opus", "s16le 2ch 48000Hz"},
        {"tone.flac", "s16le 2ch 44100Hz"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.file);
        codes_.clear();
        const std::uint16_t id = device_.Open(TestMedia::Get().Path(kind.file), "");
        ASSERT_NE(id, 0);
        device_.Play(id);
        QByteArray format;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !(format = server_.StreamFormat()).isEmpty() || !codes_.empty(); }, 5000));
        EXPECT_EQ(format.toStdString(), kind.format);
        EXPECT_TRUE(codes_.empty()) << "the track ended before the server played it";
        device_.Close(id);
        // The closed track's stream is let go of before the next one is looked at.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server_.Streams() == 0; }, 5000));
    }
}

}  // namespace
