// A track list holding broken media between two good files, played on the real device:
// the end-of-track rules, next, previous and double-click never crash or hang the player,
// and it ends where the rules say.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <random>

#include "FormHome.h"
#include "FormState.h"
#include "FrmMprisBackend.h"
#include "Glyphs.h"
#include "GstMediaDevice.h"
#include "ModalWatcher.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"
#include "TNWK_DLL.h"
#include "TSkinButton.h"
#include "TSkinListBox.h"
#include "TestMedia.h"

namespace {
const QString kMissingFile = QStringLiteral("ERROR: File does not exist or path is incorrect.");

// Root reads a mode-000 file anyway; without CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH in
// its effective set it does not. Threads started later (GStreamer's) inherit the set.
bool SetReadOverride(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    const std::uint32_t bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    data[0].effective =
        on ? (data[0].effective | (data[0].permitted & bits)) : (data[0].effective & ~bits);
    return syscall(SYS_capset, &header, data) == 0;
}

// A 16-bit stereo 44.1 kHz tone of ms milliseconds.
std::string WavBytes(int ms) {
    const std::uint32_t frames = 44100u * std::uint32_t(ms) / 1000u;
    const std::uint32_t dataSize = frames * 4;
    std::string b;
    auto put = [&b](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b += char((v >> (8 * i)) & 0xFF);
    };
    b += "RIFF";
    put(36 + dataSize, 4);
    b += "WAVEfmt ";
    put(16, 4), put(1, 2), put(2, 2), put(44100, 4), put(44100 * 4, 4), put(4, 2), put(16, 2);
    b += "data";
    put(dataSize, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto s = std::int16_t(8000 * std::sin(2 * M_PI * 440 * i / 44100.0));
        put(std::uint16_t(s), 2);
        put(std::uint16_t(s), 2);
    }
    return b;
}

// What the player can do with an entry.
enum class Fault { None, Truncated, Unopenable, Gone };

struct Entry {
    std::string file;
    Fault fault;
};
}  // namespace

class CorruptMediaTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { SetReadOverride(false); }
    static void TearDownTestSuite() { SetReadOverride(true); }

    void SetUp() override {
        const TestMedia& media = TestMedia::Get();
        ASSERT_EQ(media.Missing().find("xing.mp3"), std::string::npos) << media.Missing();
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(PrepareFormHome(home_));

        const std::string mp3 = media.ReadAll("xing.mp3");
        Write("good-a.wav", WavBytes(400));
        Write("cut.mp3", mp3.substr(0, mp3.size() * 2 / 5));
        std::mt19937 noise(7);
        std::string bytes(64 * 1024, '\0');
        for (char& c : bytes) c = char(noise());
        Write("noise.ogg", bytes);
        Write("empty.wav", "");
        QDir().mkpath(home_.filePath("x.mp3"));
        Write("locked.wav", WavBytes(400));
        ::chmod(Path("locked.wav").c_str(), 0);
        Write("good-b.wav", WavBytes(400));

        entries_ = {{"good-a.wav", Fault::None},      {"cut.mp3", Fault::Truncated},
                    {"noise.ogg", Fault::Unopenable}, {"empty.wav", Fault::Unopenable},
                    {"x.mp3", Fault::Gone},           {"locked.wav", Fault::Unopenable},
                    {"missing.mp3", Fault::Gone},     {"good-b.wav", Fault::None}};
        if (std::ifstream(Path("locked.wav")).good()) {
            std::printf(
                "[   INFO   ] this process reads mode-000 files (no capability to drop): "
                "the unreadable entry is left out\n");
            std::erase_if(entries_, [](const Entry& e) { return e.file == "locked.wav"; });
        }

        device_ = std::make_shared<GstMediaDevice>();
        device_->SetAudioSinkDescription("fakesink sync=true");
        // Each entry's verdict comes inside its open (SlowOpenFormTest covers late ones).
        device_->SetOpenWait(std::chrono::seconds(30));
        form_ = std::make_unique<TFrmMain>(device_);
        form_->show();
        for (const Entry& e : entries_)
            form_->AppendTrack(TrackDisplayName(Path(e.file)), Path(e.file));
        form_->State.ListMouseY = 50;
    }

    void TearDown() override {
        form_.reset();
        device_.reset();
        SetCompanionLibrarySearchPathsForTesting({});
    }

    std::string Path(const std::string& file) const {
        return home_.filePath(QString::fromStdString(file)).toStdString();
    }
    void Write(const std::string& file, const std::string& bytes) const {
        std::ofstream(Path(file), std::ios::binary) << bytes;
    }
    int Row(const std::string& file) const {
        for (int i = 0; i < form_->RowCount(); ++i)
            if (form_->State.TrackList[std::size_t(i)].Path == Path(file)) return i;
        return -1;
    }
    Fault FaultAt(int row) const {
        for (const Entry& e : entries_)
            if (Path(e.file) == form_->State.TrackList[std::size_t(row)].Path) return e.fault;
        return Fault::None;
    }
    // The row whose track is audibly playing (position moving), or -1.
    int PlayingRow() const {
        return form_->State.MediaPlayer->Mode() == ModePlaying &&
                       form_->State.MediaPlayer->Position() > 0
                   ? form_->State.CurrentTrack
                   : -1;
    }
    // Runs the event loop until done() holds, at most `seconds`; every tick and
    // notification runs meanwhile, so a hang shows as a timeout here.
    bool WaitUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            QTest::qWait(5);
        }
        return true;
    }
    void DoubleClick(int row) {
        form_->MP3_List->SetItemIndex(row);
        form_->MP3_ListDblClick();
    }

    QTemporaryDir home_;
    ModalWatcher modals_;
    std::vector<Entry> entries_;
    std::shared_ptr<GstMediaDevice> device_;
    std::unique_ptr<TFrmMain> form_;
};

// The good file and the truncated mp3 (to its early end) play; every entry that cannot
// open is passed over without a message, so the music goes on to the last good file and
// wraps round to row 0.
TEST_F(CorruptMediaTest, EndOfTrackPassesOverFilesThatCannotOpen) {
    std::set<int> played;
    DoubleClick(0);
    const int last = Row("good-b.wav");
    ASSERT_TRUE(WaitUntil([&] {
        // Read once: the row may start moving between two reads.
        const int row = PlayingRow();
        if (row >= 0) played.insert(row);
        return row == last;
    })) << "stuck at row "
        << form_->State.CurrentTrack << ", mode " << int(form_->State.MediaPlayer->Mode());
    EXPECT_EQ(played, (std::set<int>{0, Row("cut.mp3"), last}));
    EXPECT_TRUE(WaitUntil([&] { return PlayingRow() == 0; })) << "the end did not wrap to row 0";
    EXPECT_EQ(form_->BtnPlay->Caption(), GlyphCaption(kGlyphPause));
    EXPECT_TRUE(modals_.Boxes().empty());
}

// Next from a broken entry passes over the rest to the good file; previous walks back
// past them to the truncated mp3.
TEST_F(CorruptMediaTest, NextAndPreviousPassOverBrokenEntries) {
    const int last = Row("good-b.wav");
    DoubleClick(Row("noise.ogg"));
    form_->BtnNextClick();
    EXPECT_EQ(form_->State.CurrentTrack, last);
    ASSERT_TRUE(WaitUntil([&] { return PlayingRow() == last; }));

    form_->BtnPrevClick();
    EXPECT_EQ(form_->State.CurrentTrack, Row("cut.mp3"));
    EXPECT_TRUE(WaitUntil([&] { return PlayingRow() == Row("cut.mp3"); }));
    EXPECT_TRUE(modals_.Boxes().empty());
}

// With only files that cannot be played, the end of the one good track stops the player
// after one try of each, and nothing is tried again.
TEST_F(CorruptMediaTest, OnlyBrokenFilesLeft) {
    DoubleClick(Row("good-b.wav"));
    ASSERT_TRUE(WaitUntil([&] { return PlayingRow() == Row("good-b.wav"); }));
    // Every playable file leaves the disk while the last one plays.
    for (const char* file : {"good-a.wav", "cut.mp3", "good-b.wav"})
        QFile::remove(QString::fromStdString(Path(file)));
    ASSERT_TRUE(WaitUntil([&] { return form_->BtnPlay->Caption() == GlyphCaption(kGlyphPlay); }));
    EXPECT_EQ(form_->State.CurrentTrack, Row("good-b.wav"));
    EXPECT_NE(form_->State.MediaPlayer->Mode(), ModePlaying);
    QTest::qWait(300);
    EXPECT_EQ(form_->State.MediaPlayer->DeviceId(), 0) << "nothing opened afterwards";
    EXPECT_TRUE(modals_.Boxes().empty());
}

// A double-click on an entry that is not a file reports it and removes the row; one on a
// file that cannot be played starts nothing and keeps the row. Either way the next
// double-click on a good file plays.
TEST_F(CorruptMediaTest, DoubleClickOnEachBrokenEntry) {
    for (const Entry& e : entries_) {
        if (e.fault == Fault::None || e.fault == Fault::Truncated) continue;
        SCOPED_TRACE(e.file);
        modals_.Clear();
        const int rows = form_->RowCount();
        DoubleClick(Row(e.file));
        QTest::qWait(100);
        EXPECT_NE(form_->State.MediaPlayer->Mode(), ModePlaying);
        if (e.fault == Fault::Gone) {
            ASSERT_TRUE(WaitUntil([&] { return !modals_.Boxes().empty(); }));
            EXPECT_EQ(modals_.Boxes().front().text, kMissingFile);
            EXPECT_EQ(form_->RowCount(), rows - 1);
            EXPECT_EQ(Row(e.file), -1);
        } else {
            EXPECT_TRUE(modals_.Boxes().empty());
            EXPECT_EQ(form_->RowCount(), rows);
        }
        DoubleClick(Row("good-b.wav"));
        EXPECT_TRUE(WaitUntil([&] { return PlayingRow() == Row("good-b.wav"); }));
    }
}

// Names in no encoding, or an invalid one, are bytes like any other: the existence test,
// the open, a drop and the desktop's URL all keep them.
TEST_F(CorruptMediaTest, NamesThatAreNotUtf8Play) {
    const std::string folder = home_.path().toStdString() + "/";
    const struct {
        const char* what;
        std::string file;
        const char* url;
    } cases[] = {
        {"Latin-1", "caf\xe9.wav", "caf%E9.wav"},
        {"invalid UTF-8", "\xff\xfe\xc3(.wav", "%FF%FE%C3%28.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder + c.file;
        std::ofstream(path, std::ios::binary) << WavBytes(400);
        modals_.Clear();

        // Dropped as the desktop sends it: a file URL of the percent-encoded bytes.
        QMimeData data;
        data.setUrls({QUrl::fromEncoded(
            "file://" + QUrl::toPercentEncoding(QString::fromStdString(folder), "/") + c.url)});
        QDragEnterEvent enter(QPoint(20, 150), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(form_.get(), &enter);
        QDropEvent drop(QPointF(20, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form_.get(), &drop);
        const int row = form_->RowCount() - 1;
        ASSERT_EQ(form_->State.TrackList[std::size_t(row)].Path, path);

        DoubleClick(row);
        EXPECT_TRUE(WaitUntil([&] { return PlayingRow() == row; }));
        EXPECT_TRUE(modals_.Boxes().empty());
        EXPECT_EQ(form_->RowCount(), row + 1);
        EXPECT_EQ(FrmMprisBackend(*form_).TrackPath().toStdString(), path);
    }
}
