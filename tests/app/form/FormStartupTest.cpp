// The main window's layout, menus, start-up and shutdown.
#include <QAction>
#include <algorithm>

#include "FormFixture.h"

namespace {
// Checks what the main form builds, reads and writes between its construction and its close. The
// form takes in its configuration while it is constructed, so a test that needs a certain file
// calls WriteConfig before CreateForm. Closing the form writes the settings back to the same path,
// which is why ReadConfig comes after close or the Exit button. Message boxes raised on the way
// are gathered in the fixture's modals, and the simulated device keeps a log that can be read
// after the form has let go of its player.
class StartupTest : public FormFixture {};

TEST_F(StartupTest, WindowAndControlsStandWhereDesigned) {
    WriteConfig("VOL=0\r\n");
    CreateForm();
    EXPECT_EQ(form->size(), QSize(197, 288));
    EXPECT_EQ(form->windowTitle(), "Tunewick");
    EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint);

    struct Row {
        QWidget* control;
        QRect geometry;
        QString caption;
    };
    // The rows stand in the order in which the form must create the controls, so moving an entry
    // changes what the test demands. An empty caption marks a control that is not a button; its
    // caption is not compared.
    const Row rows[] = {
        {form->Progress, {2, 51, 193, 10}, {}},       {form->BtnStop, {36, 64, 35, 20}, "<"},
        {form->BtnPlay, {2, 64, 35, 20}, "4"},        {form->BtnAdd, {2, 267, 32, 20}, "Add"},
        {form->BtnRem, {33, 267, 34, 20}, "Rem"},     {form->BtnRewind, {101, 64, 32, 20}, "7"},
        {form->BtnFForward, {132, 64, 32, 20}, "8"},  {form->BtnSave, {66, 267, 34, 20}, "Save"},
        {form->BtnLoad, {99, 267, 34, 20}, "Load"},   {form->BtnExit, {131, 267, 35, 20}, "&E&xit"},
        {form->BtnMinimize, {165, 267, 30, 20}, "0"}, {form->Volume, {2, 28, 193, 20}, {}},
        {form->BtnPrev, {70, 64, 32, 20}, "9"},       {form->BtnNext, {163, 64, 32, 20}, ":"},
        {form->MP3_List, {2, 88, 193, 176}, {}},
    };
    // Taking direct children only keeps widgets nested inside the controls out of the count. The
    // size check guards the indexing below and still lets the form own further widgets after these
    // fifteen.
    const QList<QWidget*> created = form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_GE(created.size(), 15);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(created[i], rows[i].control) << "creation order";
        EXPECT_EQ(rows[i].control->geometry(), rows[i].geometry);
        if (auto* b = qobject_cast<TSkinButton*>(rows[i].control)) {
            EXPECT_EQ(b->Caption(), rows[i].caption);
        }
    }
    // The 176 pixel high list shows 8 rows, while TrackList already holds 10 entries before a
    // track has been added, so its size is not the number of tracks.
    EXPECT_EQ(form->MP3_List->VisibleRows(), 8);
    EXPECT_EQ(form->State.TrackList.size(), 10u);
}

TEST_F(StartupTest, MenusCarryEveryItemUnderItsNameAndCaption) {
    WriteConfig("VOL=0\r\n");
    CreateForm();
    // The trailing spaces belong to the captions and are compared exactly.
    const std::pair<const char*, const char*> items[] = {
        {"SPop_Vol", "Volume                 "},
        {"Vol_High", "High             "},
        {"Vol_Med", "Medium"},
        {"Vol_Low", "Low"},
        {"Vol_Mute", "Mute"},
        {"SPop_Actions", "Actions"},
        {"Act_Add", "Add Track(s)"},
        {"Act_Rem", "Remove Track     "},
        {"Act_Save", "Save Playlist"},
        {"Act_Load", "Load Playlist"},
        {"SPop_Play", "Play"},
        {"SPop_Stop", "Stop"},
        {"SPop_Prev", "Previous"},
        {"SPop_Next", "Next"},
        {"SPop_Show", "Show"},
        {"SPop_Exit", "E&xit"},
        {"PPop_Clear", "Clear "},
        {"PPop_Rem", "Remove         "},
        {"PPop_Options", "Options"},
        {"PPop_CT", "Colour Theme"},
        {"CT_0", " 0     "},
        {"CT_1", " 1"},
        {"CT_4", " 4"},
        {"PPop_Repeat", "Repeat Track"},
        {"PPop_Shuf", "Shuffle Tracks       "},
        {"PPop_RT", "Reverse Tracks"},
        {"PPop_SH", "Show Hints"},
        {"PPop_MTT", "Min To Tray"},
        {"PPop_About", "About"},
        {"PPop_Hlp", "Help"},
        {"PPop_FAQ", "FAQ"},
        {"PPop_Gen", "General"},
        {"PPop_Quick", "Quick Keys"},
        {"PPop_Ext", "Extended Keys"},
        {"PPop_Changes", "Latest Changes     "},
    };
    // Items are found by object name, so renaming an action breaks this lookup even when its
    // caption stays the same.
    for (const auto& [name, caption] : items) {
        auto* a = form->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->text(), QString::fromLatin1(caption)) << name;
    }
    // Only top-level entries count here: a submenu is one entry however many items it holds, and a
    // separator counts as one too.
    EXPECT_EQ(form->SPop->actions().size(), 8);
    EXPECT_EQ(form->PPop->actions().size(), 5);
    for (QAction* a : {form->CT_0, form->PPop_Repeat, form->PPop_SH, form->PPop_MTT})
        EXPECT_FALSE(a->isChecked()) << a->objectName().toStdString();
}

// The home folder is new for each test, so leaving out WriteConfig is enough to make the file
// missing.
TEST_F(StartupTest, MissingConfigurationIsReportedAndWrittenAtClose) {
    CreateForm();
    ASSERT_EQ(modals.Boxes().size(), 1u);
    EXPECT_EQ(modals.Boxes()[0].text,
              "ERROR: Configuration file not found any previously stored information could not be "
              "loaded, a new configuration file will be made when the application is closed.");
    EXPECT_EQ(form->Volume->Position(), 0);
    EXPECT_TRUE(form->ShowHint());
    EXPECT_EQ(form->State.MinToTray, 0);
    form->BtnExitClick();
    EXPECT_TRUE(form->Closed());
    const std::string home = DefaultFolder();
    // These are the defaults as written. Hints that are on become HINT=-1, and with MinToTray at 0
    // there is no TRAY line at all.
    EXPECT_EQ(ReadConfig(), "LOF=" + home + "\r\nLOF2=" + home +
                                "\r\nVOL=0\r\nHINT=-1\r\nTHEME=0\r\n\r\n"
                                "// Don't forget to use 'STARTMSG=1' on new builds.\r\n");
}

TEST_F(StartupTest, SettingsSurviveARestartByteForByte) {
    const std::string home = DefaultFolder();
    // The lines must keep the form's own order and spelling, because the whole file is compared
    // after closing. A TRAY line belongs here since MinToTray is on.
    const std::string text =
        "LOF=" + home + "music/\r\nLOF2=" + home +
        "lists/\r\nVOL=7\r\nHINT=0\r\n"
        "TRAY=1\r\nTHEME=3\r\n\r\n// Don't forget to use 'STARTMSG=1' on new builds.\r\n";
    WriteConfig(text);
    CreateForm();
    EXPECT_TRUE(modals.Boxes().empty());
    EXPECT_EQ(form->Volume->Position(), 7);
    EXPECT_FALSE(form->ShowHint());
    EXPECT_EQ(form->State.MinToTray, 1);
    EXPECT_EQ(form->State.ThemeIndex, 3);
    EXPECT_TRUE(form->CT_3->isChecked());
    EXPECT_TRUE(form->PPop_MTT->isChecked());
    // Position 7 falls in the range that the menu marks as medium.
    EXPECT_TRUE(form->Vol_Med->isChecked());
    form->close();
    EXPECT_EQ(ReadConfig(), text);
}

TEST_F(StartupTest, ConfigurationLinesAsTable) {
    struct Case {
        std::string file;
        int volume;
        int theme;
        bool hint, hintChecked, tray;
        std::string writtenVolTheme;  // the VOL and THEME lines written back
    };
    // Keys match in either case, VOL=15 is held to 10, and an empty VOL gives 0. Without a HINT
    // line hints are on but the menu item stays unchecked, and an unknown value such as "maybe"
    // turns them off. TRAY=0 still sets MinToTray to 1.
    const Case cases[] = {
        {"lof=/x/\r\nVol=7\r\ntheme=2\r\n", 7, 2, true, false, false, "VOL=7|THEME=2"},
        {"VOL=15\r\n", 10, 0, true, false, false, "VOL=10|THEME=0"},
        {"VOL=\r\nHINT=False\r\n", 0, 0, false, false, false, "VOL=0|THEME=0"},
        {"THEME=7\r\nTRAY=0\r\nHINT=-1\r\n", 0, 7, true, true, true, "VOL=0|THEME=7"},
        {"HINT=maybe\r\nVOL=3\r\n", 3, 0, false, false, false, "VOL=3|THEME=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteConfig(c.file);
        CreateForm();
        EXPECT_EQ(form->Volume->Position(), c.volume);
        EXPECT_EQ(form->State.ThemeIndex, c.theme);
        EXPECT_EQ(form->ShowHint(), c.hint);
        EXPECT_EQ(form->PPop_SH->isChecked(), c.hintChecked);
        EXPECT_EQ(form->State.MinToTray, c.tray ? 1 : 0);
        form->close();
        const std::string out = ReadConfig();
        // The bar splits "VOL=7|THEME=2" into two lines to look for. The added CR LF makes each
        // match run to the line's end, so "VOL=1" could not pass for "VOL=10".
        const auto bar = c.writtenVolTheme.find('|');
        EXPECT_NE(out.find(c.writtenVolTheme.substr(0, bar) + "\r\n"), std::string::npos) << out;
        EXPECT_NE(out.find(c.writtenVolTheme.substr(bar + 1) + "\r\n"), std::string::npos) << out;
        // The leading line feed limits the search to lines that begin with STARTMSG; the closing
        // note in the written file has the word in its middle and must not count.
        EXPECT_EQ(out.find("\nSTARTMSG"), std::string::npos);
        // The old form has to go before the next pass: CreateForm builds the new one before its
        // assignment destroys the one held, so two forms would briefly exist together.
        form.reset();
    }
}

// However many first-run lines the file holds, the first-run action (its note, the
// registrations and their note) runs once.
TEST_F(StartupTest, FirstRunActionRunsOncePerStart) {
    WriteConfig("STARTMSG=1\r\nS\r\nSTARTMSG=1\r\nsomething\r\nS=0\r\n");
    CreateForm();
    const QString note =
        "NOTE: Please read the helpfile before use by pressing the 'p' key on your keyboard.";
    const auto texts = modals.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), note), 1);
    EXPECT_EQ(texts.size(), 2u) << "the note and the registration's one message";
}

TEST_F(StartupTest, EmptyAddFolderIsWrittenBackAsTheDefaultFolder) {
    WriteConfig("LOF=\r\nLOF2=/srv/lists/\r\n");
    CreateForm();
    // The empty value is kept as it is while the form runs; the default folder takes its place
    // only when the file is written.
    EXPECT_EQ(form->State.LastAddFolder, "");
    EXPECT_EQ(form->State.LastListFolder, "/srv/lists/");
    form->close();
    // Searching backwards from position 0 can match only at the start of the text, so a result of
    // 0 means the file begins with these two lines.
    EXPECT_EQ(ReadConfig().rfind("LOF=" + DefaultFolder() + "\r\nLOF2=/srv/lists/\r\n", 0), 0u);
}

TEST_F(StartupTest, LastCommandLineArgumentIsLoadedAsPlaylist) {
    WriteConfig("VOL=0\r\n");
    const std::string a = Track("a.mp3"), b = Track("b.mp3");
    const QString list = WriteMedia(
        "list.m3u", "#EXTM3U\r\n#EXTINF:1,a\r\n" + a + "\r\n#EXTINF:1,b\r\n" + b + "\r\n");
    // The first argument names a file that was not created. Two rows, with b second, show that the
    // list came from the last argument.
    CreateForm({"ignored.m3u", list.toStdString()});
    ASSERT_EQ(form->RowCount(), 2);
    EXPECT_EQ(form->State.TrackList[1].Path, b);
    EXPECT_TRUE(form->MP3_List->IsSelected(0));
}

TEST_F(StartupTest, ClosingStopsPlayingOrClosesPausedDevice) {
    WriteConfig("VOL=0\r\n");
    CreateForm();
    AddTracks(2);
    form->MP3_List->SetItemIndex(0);
    form->BtnPlayClick();
    ASSERT_EQ(Mode(), ModePlaying);
    form->BtnPlayClick();
    ASSERT_EQ(Mode(), ModePaused);
    // Clearing the log here means a Close line found later was caused by closing the form and not
    // by the play and pause before it.
    device->ClearLog();
    form->close();
    // The player is gone once the form has closed, so the evidence is read from the device, which
    // the fixture also owns.
    EXPECT_EQ(form->State.MediaPlayer, nullptr);
    bool closed = false;
    for (const std::string& line : device->Log()) closed |= line.rfind("Close", 0) == 0;
    EXPECT_TRUE(closed);
}
}  // namespace
