// The MPRIS service on a private session bus, driven by playerctl and raw D-Bus calls.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <limits>
#include <memory>
#include <ostream>

#include "MprisBackend.h"
#include "MprisService.h"

// Publishes an MprisService on a dbus-daemon started for the suite and checks what a second client
// sees. TestBackend supplies the player's state through plain fields and logs the commands that
// reach it, so a test sets fields, sends a request, and compares replies or calls. Service and
// test share one thread: while a client waits for an answer, the test must keep the event loop
// running, or nobody would reply. Without dbus-daemon or playerctl the Mpris tests skip
// themselves. The PrintTo functions make failed Qt string comparisons readable.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// Both overloads stay outside the anonymous namespace: gtest finds PrintTo by argument-dependent
// lookup, which searches the global namespace of Qt's types.
void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(", ").toStdString() << ']';
}

namespace {

// The service reads these fields on request, so a changed field shows up in the next answer.
// SetVolume and SetPosition store their value besides logging it; the other commands only log and
// leave status as it is.
class TestBackend : public MprisBackend {
  public:
    QString status = "Paused";
    bool hasTrack = true;
    int index = 3;
    QString title = "My Song";
    // Raw bytes and not a QString, since a file name need not be valid text in any encoding.
    QByteArray path = "/music/a b/song.ogg";
    QStringList artists;
    QString album;
    int trackNumber = 0;
    QString artUrl;
    // Times are in microseconds: a track of 180 s, now at 5 s.
    qint64 lengthUs = 180'000'000;
    qint64 positionUs = 5'000'000;
    double volume = 0.7;
    QStringList calls;

    QString PlaybackStatus() const override { return status; }
    bool HasTrack() const override { return hasTrack; }
    int TrackIndex() const override { return index; }
    QString TrackTitle() const override { return title; }
    QByteArray TrackPath() const override { return path; }
    QStringList TrackArtists() const override { return artists; }
    QString TrackAlbum() const override { return album; }
    int TrackNumber() const override { return trackNumber; }
    QString ArtUrl() const override { return artUrl; }
    qint64 LengthUs() const override { return lengthUs; }
    qint64 PositionUs() const override { return positionUs; }
    double Volume() const override { return volume; }

    void SetVolume(double v) override {
        volume = v;
        // QString::number writes the shortest form here, so 0.5 is logged as "0.5" and 1.0 as "1".
        calls << "SetVolume " + QString::number(v);
    }
    void PlayPause() override { calls << "PlayPause"; }
    void Play() override { calls << "Play"; }
    void Pause() override { calls << "Pause"; }
    void Stop() override { calls << "Stop"; }
    void Next() override { calls << "Next"; }
    void Previous() override { calls << "Previous"; }
    void SetPosition(qint64 us) override {
        positionUs = us;
        calls << "SetPosition " + QString::number(us);
    }
    void Raise() override { calls << "Raise"; }
    void Quit() override { calls << "Quit"; }
};

}  // namespace

// Records the PropertiesChanged signals seen by a second bus client.
class ChangeSpy : public QObject {
    Q_OBJECT
  public:
    QList<QVariantMap> changes;
  public slots:
    void OnChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
        // The same signal can announce changes of other interfaces on the object, which would
        // upset the counts in the tests.
        if (interface == "org.mpris.MediaPlayer2.Player") changes << changed;
    }
};

namespace {

QProcess* g_bus = nullptr;
// Stays empty when the bus could not be started, which SetUp takes as the reason to skip.
QString g_address;

class Mpris : public ::testing::Test {
  protected:
    // Starts one daemon for the whole suite. With --nofork the started process is the daemon
    // itself, so terminate() later reaches it, and --print-address makes it write the address that
    // is read here.
    static void SetUpTestSuite() {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty()) return;
        g_bus = new QProcess;
        g_bus->start(daemon, {"--session", "--nofork", "--print-address"});
        if (g_bus->waitForStarted(5000) && g_bus->waitForReadyRead(5000))
            g_address = QString::fromUtf8(g_bus->readLine()).trimmed();
    }
    static void TearDownTestSuite() {
        // Still null when no daemon was found.
        if (!g_bus) return;
        g_bus->terminate();
        // The process should have ended before its QProcess is deleted, because deleting a running
        // one kills it.
        g_bus->waitForFinished(5000);
        delete g_bus;
        g_bus = nullptr;
    }

    void SetUp() override {
        if (g_address.isEmpty()) GTEST_SKIP() << "dbus-daemon is not available";
        if (QStandardPaths::findExecutable("playerctl").isEmpty())
            GTEST_SKIP() << "playerctl is not installed (scripts/install-deps.sh)";
        service_ = std::make_unique<MprisService>(backend_);
        ASSERT_TRUE(service_->Start(Connect("service")));
        // The plain name is given only if no other service holds it, so this also shows that the
        // previous test released it.
        EXPECT_EQ(service_->ServiceName(), "org.mpris.MediaPlayer2.tunewick");
    }

    // Ends the service before the next SetUp claims the same bus name. After a skipped SetUp the
    // pointer is null and the reset does nothing.
    void TearDown() override { service_.reset(); }

    // Qt keeps connections by name and returns the existing one for a name already in use. The
    // counter separates the connections within a test. It starts again with each fixture, so the
    // service gets mpris-test-service-1 each time, and a listener after it gets
    // mpris-test-listener-2.
    QDBusConnection Connect(const QString& role) {
        const QString name = QString("mpris-test-%1-%2").arg(role).arg(++connections_);
        return QDBusConnection::connectToBus(g_address, name);
    }

    // playerctl's trimmed output; the event loop runs meanwhile so the service can answer.
    QString Playerctl(const QStringList& args) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points playerctl at the private bus, so players on the desktop's own bus are neither
        // seen nor controlled.
        env.insert("DBUS_SESSION_BUS_ADDRESS", g_address);
        process.setProcessEnvironment(env);
        process.start("playerctl", QStringList{"-p", "tunewick"} + args);
        EXPECT_TRUE(process.waitForStarted(5000));
        // waitForFinished would block the thread that has to answer playerctl, and both would wait
        // until the timeout.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000));
        EXPECT_EQ(process.exitCode(), 0)
            << args.join(' ').toStdString() << ": " << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // A D-Bus call from a second client, answered while this thread keeps serving.
    QDBusMessage Call(const QString& interface, const QString& method, const QVariantList& args) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            service_->ServiceName(), MprisService::kObjectPath, interface, method);
        message.setArguments(args);
        // Sent without blocking for the same reason: the reply comes from this very thread, once
        // its event loop runs.
        QDBusPendingCall pending = client_.asyncCall(message);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 5000));
        return pending.reply();
    }

    // The first argument of the reply is still in D-Bus form, and qdbus_cast unpacks it. A map
    // nested inside, such as Metadata, needs a cast of its own.
    QVariantMap GetAll(const QString& interface) {
        const QDBusMessage reply = Call("org.freedesktop.DBus.Properties", "GetAll", {interface});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return qdbus_cast<QVariantMap>(reply.arguments().value(0));
    }

    TestBackend backend_;
    // Declared after backend_ and so destroyed before it, as the service reads the backend.
    std::unique_ptr<MprisService> service_;
    int connections_ = 0;
    // Initialised when the fixture is built, which is after SetUpTestSuite has filled g_address.
    QDBusConnection client_ = QDBusConnection::connectToBus(g_address, "mpris-test-client");
};

TEST_F(Mpris, PlayerctlReadsStatusAndMetadata) {
    EXPECT_EQ(Playerctl({"status"}), "Paused");
    EXPECT_EQ(Playerctl({"metadata", "title"}), "My Song");
    EXPECT_EQ(Playerctl({"metadata", "xesam:url"}), "file:///music/a%20b/song.ogg");
    EXPECT_EQ(Playerctl({"metadata", "mpris:trackid"}),
              "'/org/tunewick/track/3'");  // as a GVariant prints it
    EXPECT_EQ(Playerctl({"metadata", "mpris:length"}), "180000000");
    EXPECT_EQ(Playerctl({"volume"}).toDouble(), 0.7);
    EXPECT_EQ(Playerctl({"position"}).toDouble(), 5.0);
    // No NotifyChanged here: a newly started playerctl asks for the status and gets the present
    // value.
    backend_.status = "Playing";
    EXPECT_EQ(Playerctl({"status"}), "Playing");
}

TEST_F(Mpris, TagsFillTheirKeysAndUntaggedTracksLeaveThemOut) {
    // The backend's defaults are empty lists and strings and track number 0, which stand for
    // untagged and must give no key at all.
    const QVariantMap plain = service_->Metadata();
    for (const char* key : {"xesam:artist", "xesam:album", "xesam:trackNumber", "mpris:artUrl"})
        EXPECT_FALSE(plain.contains(key)) << key;

    backend_.title = "Tagged Title";
    backend_.artists = QStringList{"First Artist", "Second"};
    backend_.album = "Älbum";
    backend_.trackNumber = 7;
    backend_.artUrl = "file:///run/user/1/tunewick/cover-1-1.png";
    EXPECT_EQ(Playerctl({"metadata", "title"}), "Tagged Title");
    EXPECT_EQ(Playerctl({"metadata", "artist"}), "First Artist, Second");
    EXPECT_EQ(Playerctl({"metadata", "album"}), "Älbum");
    EXPECT_EQ(Playerctl({"metadata", "xesam:trackNumber"}), "7");
    EXPECT_EQ(Playerctl({"metadata", "mpris:artUrl"}), backend_.artUrl);
    // The types MPRIS names: a list of artists, a 32-bit track number.
    const QVariantMap metadata =
        qdbus_cast<QVariantMap>(GetAll("org.mpris.MediaPlayer2.Player").value("Metadata"));
    // playerctl prints text, which would hide a wrong type, so these two are read from the raw
    // reply.
    EXPECT_EQ(metadata.value("xesam:artist").toStringList(), backend_.artists);
    EXPECT_EQ(metadata.value("xesam:trackNumber").typeId(), QMetaType::Int);
}

// Tags of any size: the bus gets a few KB of each, never half a character, and the
// player still answers over it.
TEST_F(Mpris, OversizedTagsAreCutOnACharacterBoundary) {
    const QString clef = QString::fromUtf8("\xf0\x9d\x84\x9e");  // two UTF-16 units
    // The leading "a" puts each pair on an odd offset. A plain cut after 4096 units would keep
    // only the first half of a pair, so the cut has to fall one unit earlier.
    backend_.title = "a" + clef.repeated(5 * 1024 * 1024);       // 10 M units
    backend_.album = clef.repeated(3000);
    // Too many entries, and each of them too long, so both limits are put to use: 64 names and
    // 4096 units per name.
    backend_.artists = QStringList(1000, QString(9000, 'x'));
    backend_.path = "/" + QByteArray(1 << 20, 'p');
    const QVariantMap metadata =
        qdbus_cast<QVariantMap>(GetAll("org.mpris.MediaPlayer2.Player").value("Metadata"));
    const QString title = metadata.value("xesam:title").toString();
    EXPECT_GT(title.size(), 1000);
    EXPECT_LE(title.size(), 4096);
    EXPECT_TRUE(title.back().isLowSurrogate()) << "ends on a whole character";
    // No leading letter here: 2048 pairs fill the 4096 units exactly, so nothing more is lost.
    EXPECT_EQ(metadata.value("xesam:album").toString(), clef.repeated(2048));
    const QStringList artists = metadata.value("xesam:artist").toStringList();
    EXPECT_LE(artists.size(), 64);
    for (const QString& artist : artists) EXPECT_LE(artist.size(), 4096);
    EXPECT_FALSE(metadata.contains("xesam:url"));  // no file has a path that long
    EXPECT_EQ(Playerctl({"status"}), "Paused");
}

TEST_F(Mpris, PlayerctlDrivesTheBackend) {
    // The rows share one backend and depend on their order: "10+" counts from the initial 5 s and
    // gives 15 s, before "30" sets an absolute place. A volume of 1.5 reaches the backend as 1.
    const struct {
        QStringList args;
        QString call;
    } cases[] = {
        {{"play-pause"}, "PlayPause"},
        {{"next"}, "Next"},
        {{"previous"}, "Previous"},
        {{"play"}, "Play"},
        {{"pause"}, "Pause"},
        {{"stop"}, "Stop"},
        {{"volume", "0.5"}, "SetVolume 0.5"},
        {{"volume", "1.5"}, "SetVolume 1"},
        {{"position", "10+"}, "SetPosition 15000000"},
        {{"position", "30"}, "SetPosition 30000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        backend_.calls.clear();
        Playerctl(c.args);
        // Comparing the whole list also rules out a second command from a single request.
        EXPECT_EQ(backend_.calls, QStringList{c.call});
    }
    EXPECT_EQ(backend_.volume, 1.0);
}

TEST_F(Mpris, RootPropertiesAndMethods) {
    const QVariantMap root = GetAll("org.mpris.MediaPlayer2");
    EXPECT_EQ(root.value("Identity").toString(), "Tunewick");
    EXPECT_EQ(root.value("DesktopEntry").toString(), "org.tunewick.Tunewick");
    EXPECT_TRUE(root.value("CanQuit").toBool());
    EXPECT_TRUE(root.value("CanRaise").toBool());
    EXPECT_FALSE(root.value("HasTrackList").toBool());
    EXPECT_EQ(root.value("SupportedUriSchemes").toStringList(), QStringList{"file"});
    const QStringList types = root.value("SupportedMimeTypes").toStringList();
    for (const char* type : {"audio/mpeg", "audio/ogg", "audio/midi", "audio/flac",
                             "audio/x-opus+ogg", "audio/mp4", "audio/aac"})
        EXPECT_TRUE(types.contains(type)) << type;

    Call("org.mpris.MediaPlayer2", "Raise", {});
    const QDBusMessage quit = Call("org.mpris.MediaPlayer2", "Quit", {});
    EXPECT_EQ(quit.type(), QDBusMessage::ReplyMessage);  // answered before quitting
    // The reply to Quit can arrive before the backend is told, so the second call has to be waited
    // for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return backend_.calls.size() == 2; }, 2000));
    EXPECT_EQ(backend_.calls, (QStringList{"Raise", "Quit"}));
}

TEST_F(Mpris, PlayerPropertiesFollowTheTrack) {
    QVariantMap player = GetAll("org.mpris.MediaPlayer2.Player");
    EXPECT_EQ(player.value("Rate").toDouble(), 1.0);
    EXPECT_EQ(player.value("MinimumRate").toDouble(), 1.0);
    EXPECT_EQ(player.value("MaximumRate").toDouble(), 1.0);
    EXPECT_TRUE(player.value("CanControl").toBool());
    for (const char* can : {"CanPlay", "CanPause", "CanGoNext", "CanGoPrevious", "CanSeek"})
        EXPECT_TRUE(player.value(can).toBool()) << can;

    // Without a track the five abilities turn false together, so a client can grey out its
    // buttons.
    backend_.hasTrack = false;
    player = GetAll("org.mpris.MediaPlayer2.Player");
    for (const char* can : {"CanPlay", "CanPause", "CanGoNext", "CanGoPrevious", "CanSeek"})
        EXPECT_FALSE(player.value(can).toBool()) << can;
    const QVariantMap metadata = service_->Metadata();
    // The track id remains as the only key, set to the path MPRIS reserves for "no track".
    EXPECT_EQ(metadata.keys(), QStringList{"mpris:trackid"});
    EXPECT_EQ(metadata.value("mpris:trackid").value<QDBusObjectPath>().path(),
              "/org/mpris/MediaPlayer2/TrackList/NoTrack");
}

// Backend at 5 s of 180 s: below 0 seeks to 0, past the end acts as Next, and the
// extremes of the offset do not wrap.
TEST_F(Mpris, SeekIsClampedBelowAndGoesOnPastTheEnd) {
    constexpr qlonglong kMax = std::numeric_limits<qlonglong>::max();
    constexpr qlonglong kMin = std::numeric_limits<qlonglong>::min();
    // The target is offset plus 5 s. 175 s lands on 180 s, the exact length, and one microsecond
    // more means Next. Added plainly, both kMax and kMax - 4'000'000 would exceed 64 bits and turn
    // negative, which would look like a seek to 0.
    const struct {
        qlonglong offset;
        QString call;
    } cases[] = {
        {10'000'000, "SetPosition 15000000"},
        {-10'000'000, "SetPosition 0"},
        {kMin, "SetPosition 0"},
        {175'000'000, "SetPosition 180000000"},  // the very end is inside
        {175'000'001, "Next"},
        {kMax, "Next"},
        {kMax - 4'000'000, "Next"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        // Set back in each pass, because the backend stores the position a seek asks for.
        backend_.positionUs = 5'000'000;
        backend_.calls.clear();
        Call("org.mpris.MediaPlayer2.Player", "Seek", {c.offset});
        EXPECT_EQ(backend_.calls, QStringList{c.call});
    }
    // A stopped player ignores a seek, even one that would land inside the track.
    backend_.status = "Stopped";
    backend_.calls.clear();
    Call("org.mpris.MediaPlayer2.Player", "Seek", {qlonglong(1'000'000)});
    EXPECT_TRUE(backend_.calls.isEmpty());
}

// The URL carries the path's own bytes, whatever their encoding.
TEST_F(Mpris, UrlPercentEncodesThePathBytes) {
    // The byte e9 becomes %E9 and is not first converted to UTF-8, so the URL leads back to the
    // same file name. # and % must be encoded too, or a reader would take them for a fragment or
    // an escape.
    const struct {
        QByteArray path;
        QString url;
    } cases[] = {
        {"/music/a b/song.ogg", "file:///music/a%20b/song.ogg"},
        {"/music/caf\xe9.mp3", "file:///music/caf%E9.mp3"},          // Latin-1
        {"/music/\xff\xfe\xc3.mp3", "file:///music/%FF%FE%C3.mp3"},  // invalid UTF-8
        {"/music/caf\xc3\xa9 #1%.mp3", "file:///music/caf%C3%A9%20%231%25.mp3"},
    };
    for (const auto& c : cases) {
        backend_.path = c.path;
        EXPECT_EQ(service_->Metadata().value("xesam:url").toString(), c.url);
    }
}

TEST_F(Mpris, SetPositionNeedsTheCurrentTrackAndAPlaceInsideIt) {
    const QString player = "org.mpris.MediaPlayer2.Player";
    const auto setPosition = [&](const QString& track, qlonglong us) {
        // The track goes as a D-Bus object path; a plain string would not match the method's
        // signature.
        Call(player, "SetPosition", {QVariant::fromValue(QDBusObjectPath(track)), us});
    };
    // The backend is on track 3, so a request meant for track 2 came too late and is dropped. The
    // next two name the right track but lie before its start and one microsecond past its end.
    setPosition("/org/tunewick/track/2", 1'000'000);
    setPosition("/org/tunewick/track/3", -1);
    setPosition("/org/tunewick/track/3", 180'000'001);
    EXPECT_TRUE(backend_.calls.isEmpty()) << backend_.calls.join(", ").toStdString();
    // The exact end is accepted, as in Seek.
    setPosition("/org/tunewick/track/3", 180'000'000);
    EXPECT_EQ(backend_.calls, QStringList{"SetPosition 180000000"});
}

TEST_F(Mpris, NotifyChangedAnnouncesOnlyWhatChanged) {
    QDBusConnection listener = Connect("listener");
    ChangeSpy spy;
    ASSERT_TRUE(listener.connect(service_->ServiceName(), MprisService::kObjectPath,
                                 "org.freedesktop.DBus.Properties", "PropertiesChanged", &spy,
                                 SLOT(OnChanged(QString, QVariantMap, QStringList))));
    // A round trip on the listener's connection makes sure its match rule is in place.
    QDBusPendingCall ping = listener.asyncCall(QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ping.isFinished(); }, 5000));

    service_->NotifyChanged();  // nothing changed since Start
    backend_.status = "Playing";
    service_->NotifyChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !spy.changes.isEmpty(); }, 5000));
    // The first signal to arrive already holds the new status, so the call before it, with nothing
    // changed, sent none.
    EXPECT_EQ(spy.changes.first().keys(), QStringList{"PlaybackStatus"});
    EXPECT_EQ(spy.changes.first().value("PlaybackStatus").toString(), "Playing");

    // Index and title are both part of Metadata, so three changed fields give two properties.
    // keys() returns them sorted.
    backend_.index = 4;
    backend_.title = "Other";
    backend_.volume = 0.3;
    service_->NotifyChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.changes.size() == 2; }, 5000));
    const QVariantMap changed = spy.changes.last();
    EXPECT_EQ(changed.keys(), (QStringList{"Metadata", "Volume"}));
    EXPECT_EQ(changed.value("Volume").toDouble(), 0.3);
    const auto metadata = qdbus_cast<QVariantMap>(changed.value("Metadata"));
    EXPECT_EQ(metadata.value("xesam:title").toString(), "Other");
    // Leaves time for a surplus signal to arrive before the final count.
    QTest::qWait(100);
    EXPECT_EQ(spy.changes.size(), 2);  // the first, empty notification sent nothing
}

TEST_F(Mpris, SecondInstanceGetsItsOwnName) {
    TestBackend other;
    // The fixture's service already holds the plain name, so this one has to add its process id to
    // get a name of its own.
    MprisService second(other);
    ASSERT_TRUE(second.Start(Connect("second")));
    EXPECT_EQ(second.ServiceName(), "org.mpris.MediaPlayer2.tunewick.instance" +
                                        QString::number(QCoreApplication::applicationPid()));
}

// Uses no fixture and so runs even where dbus-daemon or playerctl is missing.
TEST(MprisWithoutBus, StartFailsQuietly) {
    TestBackend backend;
    MprisService service(backend);
    EXPECT_FALSE(
        service.Start(QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "nobus")));
    EXPECT_FALSE(service.IsStarted());
    service.NotifyChanged();  // harmless when not started

    // Start without an argument uses the session bus, whose address comes from this variable. The
    // change lasts for the whole process; the Playerctl helper is unaffected, as it sets its own
    // address.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    EXPECT_FALSE(service.Start());
    EXPECT_FALSE(service.IsStarted());
    EXPECT_TRUE(backend.calls.isEmpty());
}

}  // namespace

#include "MprisTest.moc"
