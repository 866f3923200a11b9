// Rows whose file is a valid header followed by gigabytes of zeros, on the real device:
// Next returns at once while the file opens, the window, the query and the timers keep
// running, the row is passed over without a box, and what the listener does meanwhile wins
// over the open under way.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "CopyDataChannel.h"
#include "FormHome.h"
#include "FormState.h"
#include "Glyphs.h"
#include "GstMediaDevice.h"
#include "InstanceHandover.h"
#include "ModalWatcher.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"
#include "TNWK_DLL.h"
#include "TSkinButton.h"
#include "TSkinListBox.h"
#include "TestMedia.h"

namespace {
class SlowOpenFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(PrepareFormHome(home_));
        qputenv("XDG_RUNTIME_DIR", home_.filePath("runtime").toLocal8Bit());
        QDir().mkpath(home_.filePath("runtime"));
        QFile::setPermissions(home_.filePath("runtime"), QFileDevice::ReadOwner |
                                                             QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner);

        // Long enough to outlast the open given up meanwhile.
        const std::string tone =
            TestMedia::Get().Generate("form-10s.wav",
                                      "audiotestsrc num-buffers=431 samplesperbuffer=1024 ! "
                                      "audio/x-raw,rate=44100,channels=2 ! audioconvert ! wavenc");
        ASSERT_FALSE(tone.empty());
        std::filesystem::copy_file(tone, Path("first.wav"));
        std::filesystem::copy_file(tone, Path("last.wav"));
        ZeroFilled("zeros.ogg", "vorbisenc ! oggmux");
        ZeroFilled("zeros.flac", "flacenc");

        device_ = std::make_shared<GstMediaDevice>();
        device_->SetAudioSinkDescription("fakesink sync=true");
        form_ = std::make_unique<TFrmMain>(device_);
        form_->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form_->StartupFinished(); }, 5000));
        for (const char* file : {"first.wav", "zeros.ogg", "zeros.flac", "last.wav"})
            form_->AppendTrack(file, Path(file));
        form_->State.ListMouseY = 50;
        replies_ = std::make_unique<CopyDataServer>("ReplyClass", "Reply Window");
        ASSERT_TRUE(replies_->Listen());
        replies_->OnCopyData = [this](const QByteArray& d) { reply_ = d; };
        ticker_.setInterval(10);
        QObject::connect(&ticker_, &QTimer::timeout, [this] { ++ticks_; });
        ticker_.start();
    }
    void TearDown() override {
        replies_.reset();
        form_.reset();
        device_.reset();
        SetCompanionLibrarySearchPathsForTesting({});
    }

    std::string Path(const char* file) const { return home_.filePath(file).toStdString(); }
    // A few frames of a tone through chain, then zeros to 4 GB (sparse).
    void ZeroFilled(const char* file, const char* chain) {
        const std::string made = TestMedia::Get().Generate(
            std::string("form-") + file,
            std::string("audiotestsrc num-buffers=4 ! audioconvert ! ") + chain);
        ASSERT_FALSE(made.empty()) << file;
        std::filesystem::rename(made, Path(file));
        std::filesystem::resize_file(Path(file), 4ull << 30);
    }
    int PlayingRow() const {
        return form_->State.MediaPlayer->Mode() == ModePlaying &&
                       form_->State.MediaPlayer->Position() > 0
                   ? form_->State.CurrentTrack
                   : -1;
    }
    void DoubleClick(int row) {
        form_->MP3_List->SetItemIndex(row);
        form_->MP3_ListDblClick();
    }
    // Starts the first row, then Next: the zero-filled Ogg row is left opening.
    void NextIntoTheZeros() {
        DoubleClick(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return PlayingRow() == 0; }, 10000));
        form_->BtnNextClick();
        ASSERT_EQ(form_->State.CurrentTrack, 1);
        ASSERT_TRUE(form_->State.MediaPlayer->Opening()) << "Next waited for the open";
    }
    QByteArray AskStatus() {
        reply_.clear();
        QByteArray data("REQUEST: PLAYER_STATUS,ReplyClass |Reply Window");
        data.append('\0');
        EXPECT_TRUE(SendCopyData(kPlayerWindowClass, kPlayerWindowTitle, data, 3000));
        return reply_;
    }

    QTemporaryDir home_;
    ModalWatcher modals_;
    std::shared_ptr<GstMediaDevice> device_;
    std::unique_ptr<TFrmMain> form_;
    std::unique_ptr<CopyDataServer> replies_;
    QByteArray reply_;
    QTimer ticker_;
    int ticks_ = 0;
};
}  // namespace

// The Ogg row never prerolls and the FLAC row stops after its first frames: both are
// passed over to the last row, while the timer ticks and the query is answered.
TEST_F(SlowOpenFormTest, ZeroFilledRowsArePassedOver) {
    NextIntoTheZeros();
    const int ticksBefore = ticks_;
    EXPECT_EQ(AskStatus().chopped(1), "REQUESTED::_PLAYER_STATUS Playing");
    ASSERT_TRUE(QTest::qWaitFor([&] { return PlayingRow() == 3; }, 30000))
        << "stuck at row " << form_->State.CurrentTrack;
    EXPECT_GT(ticks_ - ticksBefore, 100) << "the event loop stalled while the rows opened";
    EXPECT_EQ(form_->BtnPlay->Caption(), GlyphCaption(kGlyphPause));
    EXPECT_TRUE(modals_.Boxes().empty());
}

// Stop, a double-click on another row, or closing the window while the Ogg row opens:
// the open is let go, and its late failure starts nothing.
TEST_F(SlowOpenFormTest, WhatTheListenerDoesWinsOverTheOpen) {
    const struct {
        const char* what;
        std::function<void()> act;
        int playing;  // the row that plays afterwards, -1 for none
    } cases[] = {
        {"stop", [this] { form_->BtnStopClick(); }, -1},
        {"double-click", [this] { DoubleClick(0); }, 0},
        {"close", [this] { form_->close(); }, -1},  // last: the form is gone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NextIntoTheZeros();
        const std::uint16_t opening = form_->State.MediaPlayer->DeviceId();
        c.act();
        EXPECT_EQ(device_->Mode(opening), ModeNotReady) << "the open under way was let go";
        // Past the time the open needs to be given up.
        QTest::qWait(4500);
        if (form_->State.MediaPlayer) {
            EXPECT_EQ(PlayingRow(), c.playing);
            if (c.playing < 0) {
                EXPECT_EQ(form_->BtnPlay->Caption(), GlyphCaption(kGlyphPlay));
            }
        } else {
            EXPECT_FALSE(form_->isVisible());
        }
        EXPECT_TRUE(modals_.Boxes().empty());
    }
}
