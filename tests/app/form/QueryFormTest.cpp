// The query protocol against a running form, through the copy-data channel.
#include <QEventLoop>

#include "CopyDataChannel.h"
#include "FormFixture.h"
#include "FrmMprisBackend.h"
#include "InstanceHandover.h"

namespace {
class QueryFormTest : public FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        qputenv("XDG_RUNTIME_DIR", Folder("runtime").toLocal8Bit());
        QDir().mkpath(Folder("runtime"));
        QFile::setPermissions(Folder("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner);
        WriteConfig("VOL=0\r\n");
        CreateForm();
        // The query socket opens once start-up has finished (after the first paint).
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->StartupFinished(); }, 3000));
        replies_ = std::make_unique<CopyDataServer>("ReplyClass", "Reply Window");
        ASSERT_TRUE(replies_->Listen());
        replies_->OnCopyData = [this](const QByteArray& d) { last_ = d; };
    }
    void TearDown() override {
        replies_.reset();
        FormFixture::TearDown();
    }
    // Sends a request as another program would and returns the reply delivered before
    // the send returned.
    QByteArray Ask(const QByteArray& request) {
        last_.clear();
        QByteArray data = request;
        data.append('\0');
        EXPECT_TRUE(SendCopyData(kPlayerWindowClass, kPlayerWindowTitle, data, 3000));
        return last_;
    }
    static QByteArray Request(const char* word) {
        return QByteArray("REQUEST: ") + word + ",ReplyClass |Reply Window";
    }

    std::unique_ptr<CopyDataServer> replies_;
    QByteArray last_;
};

TEST_F(QueryFormTest, StatusFollowsThePlayer) {
    EXPECT_EQ(Ask(Request("PLAYER_STATUS")),
              QByteArray("REQUESTED::_PLAYER_STATUS Not Open\0", 35));
    auto paths = AddTracks(2);
    form->MP3_List->SetItemIndex(1);
    form->BtnPlayClick();
    EXPECT_EQ(Ask(Request("PLAYER_STATUS")).chopped(1), "REQUESTED::_PLAYER_STATUS Playing");
    EXPECT_EQ(Ask(Request("TRACK_NAME")).chopped(1), "REQUESTED::_TRACK_NAME  t1.");
    EXPECT_EQ(Ask(Request("TRACK_PATH")).chopped(1),
              "REQUESTED::_TRACK_PATH " + QByteArray::fromStdString(paths[1]));
    form->BtnPlayClick();
    EXPECT_EQ(Ask(Request("PLAYER_STATUS")).chopped(1), "REQUESTED::_PLAYER_STATUS Paused");
    form->BtnPlayClick();
    form->FormKeyPress('c');
    EXPECT_EQ(Ask(Request("PLAYER_STATUS")).chopped(1), "REQUESTED::_PLAYER_STATUS Stopped");
    EXPECT_EQ(Mode(), ModeStopped) << "a request never changes the player";
}

TEST_F(QueryFormTest, BadRequestsAreIgnoredAndUnknownReceiversReported) {
    EXPECT_TRUE(Ask("request: PLAYER_STATUS,ReplyClass |Reply Window").isEmpty());
    EXPECT_TRUE(Ask("REQUEST: VOLUME,ReplyClass |Reply Window").isEmpty());
    EXPECT_TRUE(modals.Boxes().empty());
    // A class name written directly before "|" loses its last letter and is not found.
    EXPECT_TRUE(Ask("REQUEST: PLAYER_STATUS,ReplyClass|Reply Window").isEmpty());
    ASSERT_EQ(modals.Texts().size(), 1u);
    EXPECT_EQ(modals.Texts()[0], "ERROR: CopyData Reciever Not Found!");
    EXPECT_EQ(Ask("REQUEST: TRACK_NAMES,ReplyClass |Reply Window").chopped(1),
              "REQUESTED::_TRACK_NAME ");
}

// While the not-found box is up, more requests naming missing windows raise no further
// box (and get no reply, having nowhere to go); a good request is still answered.
TEST_F(QueryFormTest, OneNotFoundBoxAtATime) {
    QByteArray answered;
    bool flooded = false;
    modals.OnBox = [&](QMessageBox*) {
        if (flooded) return;
        flooded = true;
        for (int i = 0; i < 30; ++i)
            Ask("REQUEST: PLAYER_STATUS,Gone" + QByteArray::number(i) + " |x");
        answered = Ask(Request("PLAYER_STATUS"));
    };
    Ask("REQUEST: PLAYER_STATUS,Gone |x");
    EXPECT_TRUE(flooded);
    EXPECT_EQ(answered.chopped(1), "REQUESTED::_PLAYER_STATUS Not Open");
    EXPECT_EQ(modals.Texts(), std::vector<QString>{"ERROR: CopyData Reciever Not Found!"});
    // Once it is closed, the next such request shows it again.
    Ask("REQUEST: PLAYER_STATUS,Gone |x");
    EXPECT_EQ(modals.Texts().size(), 2u);
}

// A name cut at 100 bytes ends on a whole character, in the reply and on the bus.
TEST_F(QueryFormTest, LongNamesEndOnAWholeCharacter) {
    std::string accents;
    for (int i = 0; i < 60; ++i) accents += "\xc3\xa9";
    const std::string path = Track(accents + ".mp3");
    form->AppendTrack(TrackDisplayName(path), path);
    const QByteArray name = Ask(Request("TRACK_NAME")).chopped(1).mid(23);
    EXPECT_EQ(name.toStdString(), " " + accents.substr(0, 98));
    EXPECT_FALSE(QString::fromUtf8(name).contains(QChar::ReplacementCharacter));
    EXPECT_EQ(FrmMprisBackend(*form).TrackTitle(), QString::fromStdString(accents.substr(0, 98)));
}
// A second start hands over what the desktop opened, in pieces that the form puts back
// together: an audio file joins the list, a playlist is loaded.
TEST_F(QueryFormTest, HandedOverAudioFileJoinsTheListAndPlaylistLoads) {
    const std::string song = Track("song.flac");
    int batch = 0;
    const auto handOver = [&](const std::string& path) {
        const std::string id = "b" + std::to_string(++batch);
        for (const std::string& piece : HandoverMessages({path}, id, 40))
            form->WMCopyData(QByteArray::fromStdString(piece));
    };
    handOver(song);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->RowCount() == 1; }, 2000));
    EXPECT_EQ(form->State.TrackList[0].Path, song);

    const std::string a = Track("a.mp3");
    const QString list = WriteMedia("list.m3u", "#EXTM3U\r\n#EXTINF:1,a\r\n" + a + "\r\n");
    handOver(list.toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->State.TrackList[0].Path == a; }, 2000));
    EXPECT_EQ(form->RowCount(), 1);
}
}  // namespace
