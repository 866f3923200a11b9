// The order tracks follow one another on the simulated device: shuffle's draws, and rows
// whose file is missing or does not open, passed over by every rule.
#include <QCoreApplication>
#include <algorithm>
#include <functional>
#include <map>

#include "FormFixture.h"

namespace {
class PlaybackOrderTest : public FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        WriteConfig("VOL=0\r\n");
        CreateForm();
        form->State.ListMouseY = 50;
    }
    void DoubleClick(int row) {
        form->MP3_List->SetItemIndex(row);
        form->MP3_ListDblClick();
    }
    // Ends the current track and delivers its notification.
    void EndTrack() {
        TMciPlayer& player = *form->State.MediaPlayer;
        device->Advance(player.TrackLength(1) - player.Position() + 10);
        QCoreApplication::processEvents();
    }
    int Opens() const {
        return int(std::count_if(device->Log().begin(), device->Log().end(),
                                 [](const std::string& l) { return l.rfind("Open ", 0) == 0; }));
    }
    bool Playing(int row) const {
        return Mode() == ModePlaying && form->State.CurrentTrack == row &&
               form->State.MediaPlayer->FileName == form->State.TrackList[std::size_t(row)].Path;
    }
    // A row whose file is gone from the disk, and one on the disk the device cannot open.
    void AddMissing(const std::string& name) {
        form->AppendTrack(TrackDisplayName(Folder("media/").toStdString() + name),
                          Folder("media/").toStdString() + name);
    }
    void AddCorrupt(const std::string& name) {
        const std::string path = Folder("media/").toStdString() + name;
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not audio");
        form->AppendTrack(TrackDisplayName(path), path);
    }
    void AddGood(const std::string& name) {
        const std::string path = Track(name, 1000);
        form->AppendTrack(TrackDisplayName(path), path);
    }
};

// Shuffle draws every row but the one that ended, uniformly: the step from the ended row
// to the next (mod n) is uniform over 1 .. n-1. Loose chi-square bounds (p = 0.001).
TEST_F(PlaybackOrderTest, ShuffleDrawsEveryOtherRowUniformly) {
    const struct {
        int rows, ends;
        double bound;  // chi-square critical value for rows - 2 degrees of freedom
    } cases[] = {{2, 300, 0}, {3, 1200, 10.83}, {10, 2700, 26.12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows");
        form.reset();
        CreateForm();
        form->State.ListMouseY = 50;
        AddTracks(c.rows, 1000);
        form->State.RandomGenerator.seed(20261216);
        form->State.ShuffleMode = 1;
        DoubleClick(0);
        std::map<int, int> steps, landed;
        for (int i = 0; i < c.ends; ++i) {
            const int ended = form->State.CurrentTrack;
            EndTrack();
            ASSERT_EQ(Mode(), ModePlaying);
            const int next = form->State.CurrentTrack;
            ASSERT_NE(next, ended);
            ++steps[(next - ended + c.rows) % c.rows];
            ++landed[next];
        }
        EXPECT_EQ(int(landed.size()), c.rows) << "every row comes up";
        const double expected = double(c.ends) / (c.rows - 1);
        double chi2 = 0;
        for (int step = 1; step < c.rows; ++step)
            chi2 += (steps[step] - expected) * (steps[step] - expected) / expected;
        EXPECT_LE(chi2, c.bound);
    }
}

TEST_F(PlaybackOrderTest, ShuffleWithOneRowPlaysItAgain) {
    AddTracks(1, 1000);
    form->State.ShuffleMode = 1;
    DoubleClick(0);
    EndTrack();
    EXPECT_TRUE(Playing(0));
}

// [good, missing, corrupt, good] played through by every rule: the two bad rows are
// passed over without a message.
TEST_F(PlaybackOrderTest, BadFilesArePassedOver) {
    AddGood("a.mp3");
    AddMissing("gone.mp3");
    AddCorrupt("bad.ogg");
    AddGood("b.mp3");

    DoubleClick(0);
    EndTrack();
    EXPECT_TRUE(Playing(3)) << "in order";
    EXPECT_EQ(Glyph(), GlyphCaption(kGlyphPause));
    EXPECT_TRUE(form->MP3_List->IsSelected(3));
    EndTrack();
    EXPECT_TRUE(Playing(0)) << "wrapping";

    form->BtnNextClick();
    EXPECT_TRUE(Playing(3)) << "next";
    form->BtnPrevClick();
    EXPECT_TRUE(Playing(0)) << "previous";

    form->State.ReverseMode = 1;
    EndTrack();
    EXPECT_TRUE(Playing(3)) << "reverse wraps";
    EndTrack();
    EXPECT_TRUE(Playing(0)) << "reverse";
    form->State.ReverseMode = 0;

    form->State.ShuffleMode = 1;
    for (int i = 0; i < 20; ++i) {
        const int ended = form->State.CurrentTrack;
        EndTrack();
        ASSERT_TRUE(Playing(ended == 0 ? 3 : 0)) << "shuffle, end " << i;
    }
    EXPECT_TRUE(modals.Texts().empty());
}

// When no row opens, the player stops idle on the row it left, each row tried once, and
// nothing is retried afterwards.
TEST_F(PlaybackOrderTest, OnlyBadFilesStop) {
    const struct {
        const char* rule;
        std::uint8_t shuffle, repeat, reverse;
        int opens;
    } rules[] = {{"order", 0, 0, 0, 3},
                 {"shuffle", 1, 0, 0, 3},
                 {"reverse", 0, 0, 1, 3},
                 {"repeat", 0, 1, 0, 1}};
    for (const auto& r : rules) {
        SCOPED_TRACE(r.rule);
        form.reset();
        CreateForm();
        form->State.ListMouseY = 50;
        AddGood("a.mp3");
        AddMissing("gone.mp3");
        AddCorrupt("bad.ogg");
        // Nothing is cued: the end itself meets the bad rows.
        device->SetCueing(false);
        DoubleClick(0);
        ASSERT_TRUE(Playing(0));
        // The playing file goes away before its end.
        device->RemoveFile(form->State.TrackList[0].Path);
        form->State.ShuffleMode = r.shuffle;
        form->State.RepeatMode = r.repeat;
        form->State.ReverseMode = r.reverse;
        device->ClearLog();
        EndTrack();
        EXPECT_EQ(Opens(), r.opens);
        EXPECT_NE(Mode(), ModePlaying);
        EXPECT_EQ(Glyph(), GlyphCaption(kGlyphPlay));
        EXPECT_EQ(form->SPop_Play->text(), "Play");
        EXPECT_EQ(form->State.CurrentTrack, 0);
        Pump(50);
        EXPECT_EQ(Opens(), r.opens) << "nothing more is tried";
    }

    // Next over bad rows alone: each tried once, then idle.
    AddGood("c.mp3");
    form->BtnNextClick();
    EXPECT_TRUE(Playing(3)) << "from row 0 past rows 1 and 2";
    device->RemoveFile(form->State.TrackList[3].Path);
    device->ClearLog();
    form->BtnNextClick();
    EXPECT_EQ(Opens(), 4);
    EXPECT_NE(Mode(), ModePlaying);
    EXPECT_EQ(Glyph(), GlyphCaption(kGlyphPlay));
    EXPECT_EQ(form->State.PlayingFlag, 0);
    EXPECT_EQ(form->State.CurrentTrack, 3);
    EXPECT_TRUE(modals.Texts().empty());
}

// Play on a list whose chosen row, and maybe more after it, cannot be played starts the
// first row after it that can, wrapping past the end; with none, the player stays idle
// on the chosen row after one try of each. Never a message.
TEST_F(PlaybackOrderTest, PlayStartsTheFirstPlayableRowFromTheChosenOne) {
    const struct {
        const char* rows;  // g good, m missing, c corrupt
        int chosen;        // -1: none chosen, row 0 is taken
        int plays;         // -1: nothing plays
    } cases[] = {
        {"mcgg", -1, 2}, {"gmcg", 1, 3}, {"gcgm", 3, 0}, {"ggg", 1, 1}, {"mcm", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rows) + ", chosen " + std::to_string(c.chosen));
        form.reset();
        CreateForm();
        modals.Clear();
        const std::string rows = c.rows;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Names of their own: the device keeps the files of earlier cases.
            const std::string name = rows + "-" + std::to_string(i) + ".mp3";
            if (rows[i] == 'g')
                AddGood(name);
            else if (rows[i] == 'm')
                AddMissing(name);
            else
                AddCorrupt(name);
        }
        if (c.chosen >= 0) form->MP3_List->SetItemIndex(c.chosen);
        device->ClearLog();
        form->BtnPlayClick();
        const int chosen = std::max(c.chosen, 0);
        if (c.plays >= 0) {
            EXPECT_TRUE(Playing(c.plays));
            EXPECT_EQ(Glyph(), GlyphCaption(kGlyphPause));
            EXPECT_EQ(form->SPop_Play->text(), "Pause");
            EXPECT_EQ(form->MP3_List->ItemIndex(), c.plays) << "the chosen row follows";
            // The press after pauses what plays, and the next one resumes it.
            form->BtnPlayClick();
            EXPECT_EQ(Mode(), ModePaused);
            form->BtnPlayClick();
            EXPECT_TRUE(Playing(c.plays));
        } else {
            EXPECT_EQ(Opens(), int(rows.size())) << "each row tried once";
            EXPECT_NE(Mode(), ModePlaying);
            EXPECT_EQ(Glyph(), GlyphCaption(kGlyphPlay));
            EXPECT_EQ(form->SPop_Play->text(), "Play");
            EXPECT_EQ(form->State.CurrentTrack, chosen);
            // A good file added later plays on the next press.
            AddGood(rows + "-late.mp3");
            form->MP3_List->SetItemIndex(int(rows.size()));
            form->BtnPlayClick();
            EXPECT_TRUE(Playing(int(rows.size())));
        }
        EXPECT_TRUE(modals.Texts().empty());
    }
}
}  // namespace

// A file found unplayable only after its open returned (the open fails late, or the
// stream stops yielding sound) is passed over by the rule that chose its row; a row
// chosen by a double-click leaves the player idle, as when it fails at once.
TEST_F(PlaybackOrderTest, LateFailuresArePassedOverByTheRuleThatChoseTheRow) {
    const struct {
        const char* what;
        int start;  // the row playing first, -1 for none
        std::function<void()> act;
        int plays;  // the row that plays in the end, -1 for none
    } cases[] = {
        {"next", 0, [this] { form->BtnNextClick(); }, 2},
        {"previous", 3, [this] { form->BtnPrevClick(); }, 1},
        {"end of track", 0, [this] { EndTrack(); }, 2},
        {"play on the chosen row", -1,
         [this] {
             form->MP3_List->SetItemIndex(1);
             form->BtnPlayClick();
         },
         2},
        {"double-click", -1, [this] { DoubleClick(1); }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form.reset();
        device = std::make_shared<SimMediaDevice>();
        // Nothing cued: the end of the track opens the next file in its turn.
        device->SetCueing(false);
        CreateForm();
        form->State.ListMouseY = 50;
        const auto paths = AddTracks(4);
        if (c.start >= 0) DoubleClick(c.start);
        // Rows 1 and 2 open late; row 1's file turns out unplayable.
        device->RemoveFile(paths[1]);
        if (c.start == 3) {
            // Backwards: row 2 is the unplayable one, row 1 is the next to try.
            device->RemoveFile(paths[2]);
            device->AddFile(paths[1], 60000);
        }
        device->HoldOpens(true);
        c.act();
        ASSERT_TRUE(form->State.MediaPlayer->Opening());
        for (int i = 0; i < 4; ++i) {
            device->FinishOpens();
            QCoreApplication::processEvents();
        }
        if (c.plays < 0) {
            EXPECT_NE(Mode(), ModePlaying);
            EXPECT_EQ(Glyph(), GlyphCaption(kGlyphPlay));
        } else {
            EXPECT_TRUE(Playing(c.plays)) << "row " << form->State.CurrentTrack;
            EXPECT_EQ(Glyph(), GlyphCaption(kGlyphPause));
        }
        EXPECT_TRUE(modals.Boxes().empty());
    }
}

// A stream that stops yielding sound while it plays is passed over the same way.
TEST_F(PlaybackOrderTest, AStreamThatBreaksWhilePlayingIsPassedOver) {
    AddTracks(3);
    DoubleClick(0);
    form->BtnNextClick();
    ASSERT_TRUE(Playing(1));
    device->Advance(5000);
    device->FailStreams();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Playing(2)) << "row " << form->State.CurrentTrack;
}
