// The device wrapper's own rules on the simulated device, and one end-to-end run on the
// GStreamer device.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "GstMediaDevice.h"
#include "SimMediaDevice.h"
#include "TMciPlayer.h"
#include "TestMedia.h"

namespace {

using Log = std::vector<std::string>;

class TMciPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        device_->AddFile("/m/a.mp3", 3000);
        device_->AddFile("/m/b.ogg", 4000);
        device_->AddFile("/m/tone.xyz", 1000);
        player_.OnNotify = [this](TMciPlayer* sender) {
            EXPECT_EQ(sender, &player_);
            ++notified_;
        };
    }
    void OpenAndClearLog(const std::string& file) {
        player_.FileName = file;
        player_.Open();
        device_->ClearLog();
    }

    std::shared_ptr<SimMediaDevice> device_ = std::make_shared<SimMediaDevice>();
    TMciPlayer player_{device_};
    int notified_ = 0;
};

TEST_F(TMciPlayerTest, OpenClosesThePreviousDeviceExceptTheFirstTime) {
    EXPECT_FALSE(player_.Opened());
    player_.FileName = "/m/a.mp3";
    player_.Open();
    EXPECT_EQ(device_->Log(), Log{"Open /m/a.mp3 -> 1"});
    EXPECT_TRUE(player_.Opened());
    EXPECT_EQ(player_.DeviceId(), 1);

    // Close leaves the id; the next Open closes it again.
    player_.Close();
    player_.FileName = "/m/b.ogg";
    player_.Open();
    EXPECT_EQ(device_->Log(),
              (Log{"Open /m/a.mp3 -> 1", "Close 1", "Close 1", "Open /m/b.ogg -> 2"}));

    // A failed open leaves id 0, and Close then sends nothing.
    device_->ClearLog();
    player_.FileName = "/m/missing.mp3";
    player_.Open();
    EXPECT_EQ(player_.DeviceId(), 0);
    player_.Open();
    EXPECT_EQ(device_->Log(),
              (Log{"Close 2", "Open /m/missing.mp3 -> 0", "Open /m/missing.mp3 -> 0"}));
    EXPECT_TRUE(player_.Opened());
}

TEST_F(TMciPlayerTest, PlayRewindsOnlyAtTheEnd) {
    OpenAndClearLog("/m/a.mp3");
    player_.Play();
    device_->Advance(1200);
    player_.Stop();
    player_.Play();  // in the middle: goes on from there
    EXPECT_EQ(device_->Log(), (Log{"Play 1", "Stop 1", "Play 1"}));
    device_->Advance(5000);
    EXPECT_EQ(player_.Position(), player_.Length());
    device_->ClearLog();
    player_.Play();  // at the end: from the start
    EXPECT_EQ(device_->Log(), (Log{"SeekToStart 1", "Play 1"}));
    device_->Advance(500);
    EXPECT_EQ(player_.Position(), 500u);
    EXPECT_EQ(player_.Mode(), ModePlaying);
}

TEST_F(TMciPlayerTest, PauseOrResumeActsOnlyWhenPlayingOrPaused) {
    OpenAndClearLog("/m/a.mp3");
    player_.PauseOrResume();  // stopped: nothing
    EXPECT_TRUE(device_->Log().empty());
    EXPECT_EQ(player_.Mode(), ModeStopped);

    player_.Play();
    device_->Advance(800);
    player_.PauseOrResume();
    EXPECT_EQ(player_.Mode(), ModePaused);
    device_->Advance(800);
    player_.PauseOrResume();  // Resume, then Play
    EXPECT_EQ(player_.Mode(), ModePlaying);
    device_->Advance(100);
    EXPECT_EQ(player_.Position(), 900u);
    EXPECT_EQ(device_->Log(), (Log{"Play 1", "Pause 1", "Resume 1", "Play 1"}));

    player_.Close();
    player_.PauseOrResume();  // closed: mode 0
    EXPECT_EQ(player_.Mode(), ModeNotReady);
}

TEST_F(TMciPlayerTest, EveryNotificationRaisesOnNotify) {
    OpenAndClearLog("/m/a.mp3");
    player_.Play();
    player_.Play();  // supersedes
    player_.Stop();  // aborts
    player_.Play();
    device_->Advance(5000);  // successful
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(notified_, 3);

    // The aborted play of the device that the next Open closes is reported too.
    player_.Seek(0);
    player_.Play();
    player_.FileName = "/m/b.ogg";
    player_.Open();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(notified_, 4);
}

TEST_F(TMciPlayerTest, DeviceTypeVolumeAndDestruction) {
    player_.FileName = "/m/tone.xyz";
    player_.Open();
    EXPECT_EQ(player_.DeviceId(), 0) << "unknown extension";
    player_.DeviceType = dtWaveAudio;
    player_.Open();
    EXPECT_NE(player_.DeviceId(), 0);
    player_.SetVolume(600);
    EXPECT_EQ(device_->StreamVolume(player_.DeviceId()), 600);
    player_.DeviceType = dtCDAudio;
    player_.Open();
    EXPECT_EQ(player_.DeviceId(), 0);

    // Destruction closes the open device; its last notification reaches no one.
    auto other = std::make_unique<TMciPlayer>(device_);
    other->FileName = "/m/a.mp3";
    other->Open();
    other->OnNotify = [this](TMciPlayer*) { ++notified_; };
    other->Play();
    const std::uint16_t id = other->DeviceId();
    other.reset();
    EXPECT_EQ(device_->Log().back(), "Close " + std::to_string(id));
    EXPECT_EQ(device_->Mode(id), ModeNotReady);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(notified_, 0);
}

// The end-of-track check of the transport logic sees the end: mode 2 at the track's
// length when the notification arrives; the next Play starts again from the beginning.
TEST(TMciPlayerOnGstreamer, EndIsVisibleToTheNotificationAndPlayRestarts) {
    ASSERT_EQ(TestMedia::Get().Missing(), "");
    auto device = std::make_shared<GstMediaDevice>();
    device->SetAudioSinkDescription("fakesink sync=true");
    device->SetOpenWait(std::chrono::seconds(30));
    TMciPlayer player(device);
    int ends = 0;
    player.OnNotify = [&](TMciPlayer* p) {
        if (p->Mode() == ModePlaying && p->Position() >= p->TrackLength(1)) ++ends;
    };
    player.FileName = TestMedia::Get().Path("tone.ogg");
    player.Open();
    player.SetTimeFormat(0);
    ASSERT_NE(player.DeviceId(), 0);
    player.Seek(player.Length() - 300);
    player.Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends == 1; }, 5000));
    player.Play();
    QTest::qWait(200);
    EXPECT_EQ(player.Mode(), ModePlaying);
    EXPECT_GT(player.Position(), 50u);
    EXPECT_LT(player.Position(), 1000u);
    EXPECT_EQ(ends, 1);
}

TEST(TMciPlayerOnGstreamer, DefaultDeviceFailsQuietlyOnAMissingFile) {
    TMciPlayer player;
    player.FileName = "/nonexistent/track.mp3";
    player.Open();
    player.Play();
    EXPECT_EQ(player.DeviceId(), 0);
    EXPECT_EQ(player.Mode(), ModeNotReady);
    EXPECT_EQ(player.Length(), 0u);
}

}  // namespace
