// The form's track list: removal, clearing, adding through the dialog, dropping files,
// and loading and saving playlists through the companion library's dialogs.
#include "FormFixture.h"

namespace {
// Runs the form's list operations and checks that the rows of MP3_List and the records of
// State.TrackList stay parallel: row i shows the name of record i, and the records behind the last
// row are empty. A dialog's answer is queued in modals before the click that asks for it, and the
// messages shown are read back from modals.Texts(). Setting State.DroppedListPath lets
// BtnLoadClick load a playlist without a queued answer.
class TrackListFormTest : public FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        WriteConfig("VOL=0\r\n");
        CreateForm();
    }
    // Copies the shown texts in row order, so one comparison catches a missing, extra or misplaced
    // row.
    std::vector<std::string> Rows() const {
        std::vector<std::string> r;
        for (int i = 0; i < form->RowCount(); ++i)
            r.push_back(form->MP3_List->Items()[i].toStdString());
        return r;
    }
};

TEST_F(TrackListFormTest, RemovingRowsKeepsRecordsAndRowsInStep) {
    AddTracks(4);
    // A middle row: the row that moved into its place is chosen.
    form->MP3_List->SetItemIndex(1);
    // Removes t1 at row 1. t2 and t3 move up, so row 1 now shows t2 and record 3 becomes free.
    form->BtnRemClick();
    EXPECT_EQ(Rows(), (std::vector<std::string>{" t0.", " t2.", " t3."}));
    EXPECT_EQ(form->MP3_List->ItemIndex(), 1);
    EXPECT_EQ(form->State.CurrentTrack, 0) << "the current track stays on its row";
    EXPECT_EQ(form->State.TrackList[1].Name, " t2.");
    // The shift must also empty the record it frees, not leave a second copy of t3 behind the
    // rows.
    EXPECT_TRUE(form->State.TrackList[3].Name.empty());
    // The last row: the new last row is chosen.
    form->MP3_List->SetItemIndex(2);
    // The rows are t0, t2, t3. Removing row 2 leaves no row there, so the choice falls back to row
    // 1.
    form->BtnRemClick();
    EXPECT_EQ(form->MP3_List->ItemIndex(), 1);
    EXPECT_TRUE(form->MP3_List->IsSelected(1));
    for (int i = 0; i < form->RowCount(); ++i)
        EXPECT_EQ(QString::fromStdString(form->State.TrackList[i].Name),
                  form->MP3_List->Items()[i]);
}

TEST_F(TrackListFormTest, RemovingTheOnlyRow) {
    AddTracks(1);
    form->MP3_List->SetItemIndex(0);
    form->BtnRemClick();
    EXPECT_EQ(form->RowCount(), 0);
    // The index is 0 although no row exists, so it alone does not prove that there is a row to act
    // on.
    EXPECT_EQ(form->MP3_List->ItemIndex(), 0);
    EXPECT_EQ(form->State.CurrentTrack, 0);
    EXPECT_GE(form->State.TrackList.size(), 10u);
    form->BtnRemClick();  // no rows: nothing happens
    EXPECT_EQ(form->RowCount(), 0);
}

TEST_F(TrackListFormTest, GrowthByOneRecordKeepsAFreeRecordBehind) {
    AddTracks(12);
    // Twelve rows need thirteen records: 0 to 11 are in use and 12 is the empty one behind them.
    EXPECT_EQ(form->State.TrackList.size(), 13u);
    EXPECT_TRUE(form->State.TrackList[12].Name.empty());
}

TEST_F(TrackListFormTest, ClearStopsWithoutClosing) {
    AddTracks(15);
    form->MP3_List->SetItemIndex(0);
    form->BtnPlayClick();
    form->ClearTrackList();
    EXPECT_EQ(Mode(), ModeStopped) << "stopped, still open";
    EXPECT_EQ(Glyph(), GlyphCaption(kGlyphPlay));
    EXPECT_EQ(form->RowCount(), 0);
    // Fifteen tracks need more than ten records, so a size of 10 shows that clearing also shrinks
    // the array.
    EXPECT_EQ(form->State.TrackList.size(), 10u);
}

TEST_F(TrackListFormTest, AddDialogOneAndManyFilesWithDuplicates) {
    const std::string a = Track("a.mp3"), b = Track("b.ogg"), c = Track("c.wav");
    modals.QueueDialogAnswer(Folder("media"), {"a.mp3"});
    form->BtnAddClick();
    ASSERT_EQ(Rows(), (std::vector<std::string>{" a."}));
    EXPECT_TRUE(form->MP3_List->IsSelected(0)) << "adding to an empty list marks row 0";
    // The folder is kept with a trailing slash, unlike the form in which the dialog answer gives
    // it.
    EXPECT_EQ(form->State.LastAddFolder, Folder("media").toStdString() + "/");
    EXPECT_EQ(form->State.DialogOpen, 0);

    // a.mp3 is already in the list. It is skipped with one warning for the whole batch, while
    // b.ogg and c.wav are still added.
    modals.QueueDialogAnswer(Folder("media"), {"a.mp3", "b.ogg", "c.wav"});
    form->BtnAddClick();
    EXPECT_EQ(Rows(), (std::vector<std::string>{" a.", " b.", " c."}));
    EXPECT_EQ(form->State.TrackList[2].Path, c);
    ASSERT_EQ(modals.Texts().size(), 1u);
    EXPECT_EQ(modals.Texts()[0],
              "WARNING: Some duplicate entry(s) were detected and were not added.");
    // The mark on row 0 belongs to an add into an empty list and does not outlast an add into a
    // filled one.
    EXPECT_FALSE(form->MP3_List->IsSelected(0));

    modals.QueueDialogAnswer({}, {});  // cancelled: nothing changes
    form->BtnAddClick();
    EXPECT_EQ(form->RowCount(), 3);
    EXPECT_EQ(form->State.DialogOpen, 0);
}

TEST_F(TrackListFormTest, DropsMixAudioPlaylistsAndOtherFiles) {
    const std::string a = Track("a.mp3"), b = Track("b.ogg"), c = Track("c.wav");
    const QString list = Folder("media/l.m3u");
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#EXTINF:1,x\n" + c + "\n").c_str());
    // Closing flushes the buffered text, which must be on disk before the form reads the playlist.
    f.close();
    form->WMDropFiles({a, Folder("media/SONG.MP3").toStdString(), list.toStdString(), b, a,
                       Folder("media/notes.txt").toStdString()});
    // a is lost when the playlist empties the list; b follows the loaded track; the
    // second a is new again.
    EXPECT_EQ(Rows(), (std::vector<std::string>{" c.", " b.", " a."}));
    // One error is for SONG.MP3, whose extension is in capitals, and the other for notes.txt.
    // Neither stops the entries after it.
    EXPECT_EQ(modals.Texts(), (std::vector<QString>{"ERROR: Filetype is not supported.",
                                                    "ERROR: Filetype is not supported."}));
    // Texts pile up until cleared, and the next check expects just the message of the second drop.
    modals.Clear();
    form->WMDropFiles({a});
    EXPECT_EQ(modals.Texts(),
              (std::vector<QString>{
                  "WARNING: Some duplicate entry(s) were detected and were not added."}));
}

// A list full of URLs warns once per load, in each format that reports them.
TEST_F(TrackListFormTest, OneUrlWarningPerLoad) {
    const std::string track = Track("kept.mp3");
    const auto url = [](int i) { return "http://radio.example/" + std::to_string(i); };
    std::string m3u, pls = "[playlist]\r\nNumberOfEntries=201\r\n";
    for (int i = 1; i <= 200; ++i) {
        m3u += "#EXTINF:1,stream\r\n" + url(i) + "\r\n";
        // The line after a URL stands in for it: a blank one keeps the entries in step.
        pls += "File" + std::to_string(i) + "=" + url(i) + "\r\n\r\n";
    }
    m3u += "#EXTINF:1,kept\r\n" + track + "\r\n";
    pls += "File201=" + track + "\r\n";
    for (const auto& [file, text] : {std::pair{"urls.m3u", m3u}, std::pair{"urls.pls", pls}}) {
        SCOPED_TRACE(file);
        QFile f(Folder("media/") + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
        f.close();
        // The second load shows that the warning is held back within one load, not for good, and
        // that a load replaces the rows instead of adding a second kept.mp3.
        for (int load = 0; load < 2; ++load) {
            modals.Clear();
            // Set anew in each pass, because a load empties this path.
            form->State.DroppedListPath = f.fileName().toStdString();
            form->BtnLoadClick();
            EXPECT_EQ(modals.Texts(),
                      (std::vector<QString>{
                          "WARNING: URL's are not supported this entry will be ignored."}));
            EXPECT_EQ(Rows(), (std::vector<std::string>{" kept."}));
        }
    }
}

TEST_F(TrackListFormTest, FlacOpusAndAacFilesAreAddedAndDroppedLikeTheOthers) {
    const std::vector<std::string> names{"a.flac", "b.opus", "c.oga", "d.m4a", "e.aac"};
    for (const std::string& name : names) Track(name);
    modals.QueueDialogAnswer(Folder("media"), {"a.flac", "b.opus", "c.oga", "d.m4a", "e.aac"});
    form->BtnAddClick();
    // A shown name is a space and the file name without its last three characters: c.oga gives "
    // c.", while a.flac gives " a.f".
    EXPECT_EQ(Rows(), (std::vector<std::string>{" a.f", " b.o", " c.", " d.", " e."}));
    EXPECT_TRUE(modals.Texts().empty());

    form->ClearTrackList();
    std::vector<std::string> dropped;
    for (const char* name :
         {"a.flac", "B.FLAC", "b.opus", "c.Oga", "c.oga", "d.m4a", "e.aac", "f.flacx", "g.aiff"})
        dropped.push_back(Folder("media/").toStdString() + name);
    form->WMDropFiles(dropped);
    // Case matters; the extension is cut to five characters, so ".flacx" counts as ".flac".
    EXPECT_EQ(Rows(), (std::vector<std::string>{" a.f", " b.o", " c.", " d.", " e.", " f.fl"}));
    // The three refused files are B.FLAC, c.Oga and g.aiff.
    EXPECT_EQ(modals.Texts(), (std::vector<QString>(3, "ERROR: Filetype is not supported.")));
}

TEST_F(TrackListFormTest, SaveAndLoadRoundTripThroughTheDialogs) {
    AddTracks(3);
    // All three files are written from the same list before the second loop starts to clear it.
    for (const char* name : {"list.twk", "list.m3u", "list.pls"}) {
        SCOPED_TRACE(name);
        modals.QueueDialogAnswer(Folder("media"), {name});
        form->BtnSaveClick();
        ASSERT_TRUE(QFile::exists(Folder("media/") + name));
    }
    // This is a copy of the records, so it survives the ClearTrackList calls below.
    const auto before = form->State.TrackList;
    for (const char* name : {"list.twk", "list.m3u", "list.pls"}) {
        SCOPED_TRACE(name);
        // With the list emptied first, the three rows can come only from the file.
        form->ClearTrackList();
        modals.QueueDialogAnswer(Folder("media"), {name});
        form->BtnLoadClick();
        ASSERT_EQ(form->RowCount(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(form->State.TrackList[i].Path, before[i].Path);
        EXPECT_EQ(form->State.LastListFolder, Folder("media").toStdString() + "/");
    }
    EXPECT_TRUE(modals.Texts().empty());
}

TEST_F(TrackListFormTest, SavingAnEmptyListIsRefused) {
    form->BtnSaveClick();
    EXPECT_EQ(modals.Texts(),
              (std::vector<QString>{"ERROR: There are no tracks in the list to save."}));
    // The refusal comes before any dialog opens, which is why no answer is queued.
    EXPECT_EQ(modals.DialogsSeen(), 0);
}

TEST_F(TrackListFormTest, LoadingWhilePlayingReplacesTheListThenStops) {
    AddTracks(2);
    form->MP3_List->SetItemIndex(0);
    form->BtnPlayClick();
    const QString list = Folder("media/one.twk");
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("File0 =" + Track("z.mp3") + "\r\n").c_str());
    f.close();
    form->State.DroppedListPath = list.toStdString();
    form->BtnLoadClick();
    EXPECT_EQ(Rows(), (std::vector<std::string>{" z."}));
    EXPECT_EQ(Mode(), ModeStopped);
    // A path left here would make the next load take this file again instead of asking for one.
    EXPECT_TRUE(form->State.DroppedListPath.empty());
}

TEST_F(TrackListFormTest, MissingLibraryReportsEveryCallAndKeepsRunning) {
    // The folder does not exist, so the library cannot be found and its calls fail.
    SetCompanionLibrarySearchPathsForTesting({Folder("nowhere/TNWK.dll").toStdString()});
    AddTracks(1);
    form->BtnAddClick();
    form->BtnSaveClick();
    // The add gets an empty result, which matches the free records' empty path: the
    // duplicate warning is asked for, and cannot be shown either.
    EXPECT_GE(modals.Texts().size(), 2u);
    for (const QString& t : modals.Texts()) EXPECT_EQ(t, "ERROR: Could not find or load TNWK.dll");
    EXPECT_EQ(form->RowCount(), 1);
    // The failed calls must also bring this back to 0, as a completed or cancelled dialog does.
    EXPECT_EQ(form->State.DialogOpen, 0);
}
}  // namespace
