// The track cued to follow the current one, on the simulated device: left alone it takes
// over at the end without an open of its own, and the window moves to it only then; every
// listener action after the cue leaves the same track playing as with no cue at all.
#include <QCoreApplication>
#include <algorithm>
#include <functional>

#include "FormFixture.h"
#include "FrmMprisBackend.h"

namespace {
constexpr std::uint32_t kTrackMs = 30000;

class GaplessCueTest : public FormFixture {
  public:
    struct Outcome {
        int current;
        std::string file;
        int mode;
        bool started;
        bool operator==(const Outcome&) const = default;
    };

  protected:
    void SetUp() override {
        FormFixture::SetUp();
        WriteConfig("VOL=0\r\n");
    }
    // A new form on a new device with four tracks, row 1 playing 13 s in.
    void StartRow1(bool cueing) {
        form.reset();
        device = std::make_shared<SimMediaDevice>();
        device->SetCueing(cueing);
        CreateForm();
        form->State.ListMouseY = 50;
        paths = AddTracks(4, kTrackMs);
        DoubleClick(1);
        EXPECT_EQ(form->State.MediaPlayer->CueFileName(), "") << "nothing cued at the start";
        device->Advance(13000);
        form->TimerTick();  // the display tick that comes while the track plays
        Pump();
    }
    void DoubleClick(int row) {
        form->MP3_List->SetItemIndex(row);
        form->MP3_ListDblClick();
    }
    // Runs what plays to its end and delivers the notification.
    void EndTrack() {
        TMciPlayer& player = *form->State.MediaPlayer;
        if (player.Mode() == ModePlaying)
            device->Advance(player.TrackLength(1) - player.Position() + 10);
        QCoreApplication::processEvents();
    }
    int Count(const char* prefix) const {
        return int(
            std::count_if(device->Log().begin(), device->Log().end(),
                          [prefix](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }

    // The action on row 1 playing, then the end of whatever plays: what plays after it.
    Outcome Run(bool cueing, const std::function<void()>& action) {
        StartRow1(cueing);
        form->State.RandomGenerator.seed(33);
        action();
        EndTrack();
        return {form->State.CurrentTrack, form->State.MediaPlayer->FileName, Mode(),
                form->State.Started};
    }

    std::vector<std::string> paths;
};

void PrintTo(const GaplessCueTest::Outcome& o, std::ostream* os) {
    *os << "row " << o.current << " " << o.file << " mode " << o.mode
        << (o.started ? " started" : " idle");
}

TEST_F(GaplessCueTest, CuedTrackTakesOverAtTheEndWithoutAnOpen) {
    StartRow1(true);
    EXPECT_EQ(form->State.MediaPlayer->CueFileName(), paths[2]) << "the next row is cued";
    device->ClearLog();
    device->Advance(kTrackMs - 13000 - 5);
    QCoreApplication::processEvents();
    // Until the join the window, the query and the desktop still show the playing track.
    EXPECT_EQ(form->State.CurrentTrack, 1);
    EXPECT_EQ(FrmMprisBackend(*form).TrackPath().toStdString(), paths[1]);
    device->Advance(10);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->State.CurrentTrack, 2);
    EXPECT_EQ(form->State.MediaPlayer->FileName, paths[2]);
    EXPECT_EQ(FrmMprisBackend(*form).TrackPath().toStdString(), paths[2]);
    EXPECT_EQ(Mode(), ModePlaying);
    EXPECT_EQ(form->State.MediaPlayer->Position(), 5u) << "it went on from the join";
    EXPECT_EQ(Glyph(), GlyphCaption(kGlyphPause));
    EXPECT_EQ(Count("Open "), 0) << "the cued file played without an open";
    // The joined track's own cue waits until it has sounded a moment, as any start's does.
    EXPECT_EQ(form->State.MediaPlayer->CueFileName(), "");
    device->Advance(1000);
    form->TimerTick();
    EXPECT_EQ(form->State.MediaPlayer->CueFileName(), paths[3]) << "and the next one is cued";

    // Repeat on: the same track is cued behind itself and loops without an open.
    form->FormKeyPress('n');
    EXPECT_EQ(form->State.MediaPlayer->CueFileName(), paths[2]);
    EndTrack();
    EXPECT_EQ(form->State.CurrentTrack, 2);
    EXPECT_EQ(form->State.MediaPlayer->Position(), 10u);
    EXPECT_EQ(Count("Open "), 0);
}

// A joined track that stops yielding sound is passed over as a track the end started.
TEST_F(GaplessCueTest, JoinedTrackThatBreaksIsPassedOverAsTheEndsOwn) {
    StartRow1(true);
    EndTrack();
    ASSERT_EQ(form->State.CurrentTrack, 2);
    ASSERT_EQ(Count("Open "), 1) << "only row 1 was opened";
    device->FailStreams();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->State.CurrentTrack, 3);
    EXPECT_EQ(form->State.MediaPlayer->FileName, paths[3]);
    EXPECT_EQ(Mode(), ModePlaying);
    EXPECT_EQ(Glyph(), GlyphCaption(kGlyphPause));
}

// Rows whose file does not open are passed over when the cue is made, as at the end.
TEST_F(GaplessCueTest, CueSkipsFilesThatDoNotOpen) {
    StartRow1(true);
    device->RemoveFile(paths[2]);
    device->RemoveFile(paths[3]);
    form->FormKeyPress('b');
    form->FormKeyPress('b');  // the choice is made again, over the files as they are now
    EXPECT_EQ(form->State.MediaPlayer->CueFileName(), paths[0]);
    device->ClearLog();
    EndTrack();
    EXPECT_EQ(form->State.CurrentTrack, 0);
    EXPECT_EQ(Count("Open "), 0);
}

// Each action after the cue, then the end of what plays: the same track plays on as when
// nothing can be cued. Shuffle draws from the same generator state either way.
TEST_F(GaplessCueTest, ActionsAfterTheCueBehaveAsWithoutIt) {
    const struct {
        const char* name;
        std::function<void()> action;
    } cases[] = {
        {"left alone", [] {}},
        {"stop", [this] { form->BtnStopClick(); }},
        {"next", [this] { form->BtnNextClick(); }},
        {"previous", [this] { form->BtnPrevClick(); }},
        {"double-click", [this] { DoubleClick(3); }},
        {"fast forward", [this] { form->BtnFForwardClick(); }},
        {"rewind", [this] { form->BtnRewindClick(); }},
        {"pause, then play",
         [this] {
             form->BtnPlayClick();
             form->BtnPlayClick();
         }},
        {"repeat on", [this] { form->FormKeyPress('n'); }},
        {"shuffle on", [this] { form->FormKeyPress('r'); }},
        {"reverse on", [this] { form->FormKeyPress('b'); }},
        {"repeat from the menu", [this] { form->PPop_AllClick(form->PPop_Repeat); }},
        {"cued row removed",
         [this] {
             form->MP3_List->SetItemIndex(2);
             form->BtnRemClick();
         }},
        {"row above removed",
         [this] {
             form->MP3_List->SetItemIndex(0);
             form->BtnRemClick();
         }},
        {"last row removed, the list wraps",
         [this] {
             form->MP3_List->SetItemIndex(3);
             form->BtnRemClick();
             form->MP3_List->SetItemIndex(2);
             form->BtnRemClick();
         }},
        {"list cleared", [this] { form->FormKeyPress('c'); }},
        {"list replaced",
         [this] {
             const QString list = WriteMedia("two.m3u", paths[3] + "\r\n" + paths[0] + "\r\n");
             form->LoadPlaylist(list.toStdString());
         }},
        {"list saved",
         [this] {
             modals.QueueDialogAnswer(Folder("media"), {"saved.m3u"});
             form->BtnSaveClick();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome without = Run(false, c.action);
        const Outcome with = Run(true, c.action);
        EXPECT_EQ(with, without);
    }
}

}  // namespace
