// Playlist and configuration files that fight back: huge or sparse files, saves that cannot
// be completed, links to what is no regular file, and a relative path on the command line.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "FormFixture.h"
#include "TextRoutines.h"

namespace {

class PlaylistFilesTest : public FormFixture {
  protected:
    std::string Media(const std::string& name) const {
        // The slash belongs to the folder argument because name is appended as it stands;
        // Media("") therefore gives the folder with its trailing slash, the form LastListFolder is
        // compared with.
        return Folder("media/").toStdString() + name;
    }
    // A file that cannot be opened gives the same empty string as an empty file, so a check that
    // some text is absent needs another check that text is present.
    static std::string Read(const std::string& path) {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    static void Write(const std::string& path, const std::string& bytes) {
        QFile f(QString::fromStdString(path));
        // A failed assertion leaves this helper, not the test that called it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    // 100 GB of holes: no disk used.
    static void MakeHuge(const std::string& path, const std::string& start) {
        // The start must be written first: opening with WriteOnly cuts the file to nothing, which
        // would undo the truncate below.
        Write(path, start);
        // The cast comes before the shift, since 100 << 30 is 107374182400 and overflows an int.
        // The added range reads as zeros after a valid start.
        ASSERT_EQ(truncate(path.c_str(), off_t(100) << 30), 0);
    }
};

const QString kNotSaved = QStringLiteral("ERROR: The playlist could not be saved.");

TEST_F(PlaylistFilesTest, HugeFilesAreTakenAsUnreadable) {
    MakeHuge(TFrmMain::ConfigFilePath(), "VOL=7\r\n");
    const std::string list = Media("huge.m3u");
    MakeHuge(list, "#EXTM3U\r\n#EXTINF:1,a\r\n/m/a.mp3\r\n");
    CreateForm({list});
    EXPECT_TRUE(modals.Texts().empty());  // an unreadable configuration is not a missing one
    // The file begins with VOL=7, so a position of 0 shows that its value was not taken.
    EXPECT_EQ(form->Volume->Position(), 0);
    EXPECT_EQ(form->RowCount(), 0);
    EXPECT_EQ(form->State.LastListFolder, Media(""));

    // Rows must be there beforehand, or the count of 0 after the load would prove nothing.
    AddTracks(2);
    form->State.DroppedListPath = Media("huge.pls");
    MakeHuge(form->State.DroppedListPath, "[playlist]\r\nFile1=/m/a.mp3\r\nNumberOfEntries=1\r\n");
    form->BtnLoadClick();
    EXPECT_EQ(form->RowCount(), 0);
    // The size of TrackList is not the row count: with no rows it still holds 10 entries.
    EXPECT_EQ(form->State.TrackList.size(), 10u);
    EXPECT_TRUE(modals.Texts().empty());
}

TEST_F(PlaylistFilesTest, RelativeCommandLinePathIsStoredAsAnAbsoluteFolder) {
    WriteConfig("VOL=0\r\n");
    Write(Media("list.m3u"), "#EXTM3U\r\n#EXTINF:1,a\r\nsub/a.mp3\r\n");
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(Folder("media").toStdString());
    CreateForm({"./list.m3u"});
    // The working directory belongs to the whole process, so it is put back before any assertion
    // can end the test.
    std::filesystem::current_path(saved);
    ASSERT_EQ(form->RowCount(), 1);
    EXPECT_EQ(form->State.TrackList[0].Path, Media("sub/a.mp3"));
    EXPECT_EQ(form->State.LastListFolder, Media(""));
    form->close();
    // The line breaks on both sides make this match a whole line, not part of a longer path.
    EXPECT_NE(ReadConfig().find("\r\nLOF2=" + Media("") + "\r\n"), std::string::npos);
}

// A save that cannot be completed shows the error box and leaves what stood there; one
// that succeeds shows nothing. PLS counts the entries it wrote.
TEST_F(PlaylistFilesTest, SaveFailuresAreShownAndNothingIsReplaced) {
    WriteConfig("VOL=0\r\n");
    CreateForm();
    AddTracks(2);
    // The link can be made although its target's folder does not exist, but no file can be created
    // through it.
    ASSERT_EQ(symlink((Media("no-such-folder/") + "x.m3u").c_str(), Media("dangling.m3u").c_str()),
              0);
    ASSERT_EQ(mkfifo(Media("fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink(Media("fifo").c_str(), Media("to-fifo.twk").c_str()), 0);
    struct Case {
        const char* name;
        std::vector<QString> boxes;
    };
    const Case cases[] = {
        {"dangling.m3u", {kNotSaved}},
        {"to-fifo.twk", {kNotSaved}},
        {"fine.pls", {}},
        {"other.txt", {}},  // selects no format: writes nothing, by design
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the boxes of the previous case, so that each case is compared with its own.
        modals.Clear();
        modals.QueueDialogAnswer(Folder("media"), {c.name});
        form->BtnSaveClick();
        EXPECT_EQ(modals.Texts(), c.boxes);
        EXPECT_EQ(form->State.DialogOpen, 0);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(Media("dangling.m3u")));
    // status follows the link, so a regular file put in the link's place would show here.
    EXPECT_EQ(std::filesystem::status(Media("to-fifo.twk")).type(),
              std::filesystem::file_type::fifo);
    EXPECT_FALSE(std::filesystem::exists(Media("other.txt")));

    // Records whose path holds a line break are left out, not counted, and one box says
    // how many.
    form->AppendTrack(" bad", "/m/x\r\nFile3=/etc/passwd");
    // A lone \n counts as a line break just as \r\n does in the row before.
    form->AppendTrack(" worse", "/m/y\nFile4=/etc/shadow");
    modals.Clear();
    modals.QueueDialogAnswer(Folder("media"), {"three.pls"});
    form->BtnSaveClick();
    const std::string pls = Read(Media("three.pls"));
    // Four rows less the two with line breaks leave 2 entries.
    EXPECT_NE(pls.find("\r\nNumberOfEntries=2\r\n"), std::string::npos) << pls;
    EXPECT_EQ(pls.find("passwd"), std::string::npos);
    EXPECT_EQ(modals.Texts(), std::vector<QString>{"WARNING: 2 track(s) were not written to the "
                                                   "playlist, their name or path holds a line "
                                                   "break."});
}

TEST_F(PlaylistFilesTest, ConfigurationThatCannotBeWrittenAtCloseIsToldOnStandardError) {
    const std::string config = TFrmMain::ConfigFilePath();
    ASSERT_EQ(mkfifo(Media("fifo").c_str(), 0644), 0);
    // symlink fails if the path exists, so no configuration may be written before this.
    ASSERT_EQ(symlink(Media("fifo").c_str(), config.c_str()), 0);
    CreateForm();
    EXPECT_TRUE(modals.Texts().empty());  // a FIFO is unreadable, not missing
    // Capturing starts after the form is made, so the single line counted below comes from
    // closing.
    testing::internal::CaptureStderr();
    form->close();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(modals.Texts().empty());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(config), std::string::npos) << err;
    EXPECT_EQ(std::filesystem::status(config).type(), std::filesystem::file_type::fifo);
}

TEST_F(PlaylistFilesTest, SavingKeepsTheReplacedFilesMode) {
    WriteConfig("VOL=0\r\n");
    CreateForm();
    AddTracks(1);
    Write(Media("private.m3u"), "old");
    ASSERT_EQ(chmod(Media("private.m3u").c_str(), 0600), 0);
    modals.QueueDialogAnswer(Folder("media"), {"private.m3u"});
    form->BtnSaveClick();
    EXPECT_EQ(modals.QuestionsAnswered(), 1);  // the dialog asked before replacing it
    EXPECT_TRUE(modals.Texts().empty());
    // Shows that the old content was replaced, so the mode below is that of the saved file.
    EXPECT_NE(Read(Media("private.m3u")).find("#EXTM3U"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat(Media("private.m3u").c_str(), &st), 0);
    // The mask removes the file type bits: 0100600 & 0777 is 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
