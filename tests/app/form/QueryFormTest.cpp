// The query protocol against a running form, through the copy-data channel.
#include <QEventLoop>

#include "CopyDataChannel.h"
#include "FormFixture.h"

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
}  // namespace
