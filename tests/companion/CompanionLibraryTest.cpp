// The companion library loaded by file name, as the player loads it: the catalogue boxes,
// the three file dialogs driven from the test, and what it leaves behind when unloaded.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <climits>

#include "CompanionPaths.h"
#include "ModalDriver.h"

namespace {
using MsgFunction = void (*)(int);
using DialogFunction = const char* (*)(int, const char*);

// Opening with WriteOnly creates the file empty, or empties one that exists. A failed ASSERT_TRUE
// marks the test as failed but returns from this helper alone, so the calling test runs on.
void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

class CompanionLibraryTest : public ::testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test body but still call TearDown, which
    // therefore has to cope with a null handle_.
    void SetUp() override {
        // RTLD_NOW resolves the library's function references at load, so a missing one fails here
        // with a dlerror() text and not in the middle of a test. RTLD_LOCAL keeps its symbols out
        // of later lookups, which leaves dlsym as the way in.
        handle_ = dlopen(CompanionLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        // dlsym finds a symbol by its exact name and knows nothing of its type. The exports must
        // keep unmangled names, and the aliases above must match their real signatures, because no
        // compiler check covers these casts.
        msg_ = reinterpret_cast<MsgFunction>(dlsym(handle_, "Msg"));
        dialog_ = reinterpret_cast<DialogFunction>(dlsym(handle_, "OpenSaveDialog"));
        ASSERT_NE(msg_, nullptr);
        ASSERT_NE(dialog_, nullptr);
        ASSERT_TRUE(dir_.isValid());
    }

    // Every test must leave the library unloadable, with nothing of it still scheduled.
    void TearDown() override {
        if (!handle_) return;
        dlclose(handle_);
        // RTLD_NOLOAD never loads the library; it yields a handle only if the library is still
        // resident. Such a handle counts as one more reference, so it is closed again below.
        void* again = dlopen(CompanionLibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(again, nullptr) << "TNWK.dll stayed loaded";
        if (again) dlclose(again);
        // Running the event loop after the unload gives a leftover timer or queued call the chance
        // to fire now, in the test that caused it.
        QTest::qWait(50);
    }

    // Copies the returned text at once, so a test never depends on how long the library's pointer
    // stays valid. Building a std::string from null is undefined, so null becomes "<null>", which
    // matches no expected answer.
    std::string Dialog(int kind, const char* folder) {
        const char* result = dialog_(kind, folder);
        return result ? std::string(result) : std::string("<null>");
    }
    // The encoded temporary lives until the end of the full expression, so its pointer stays valid
    // for the whole dialog call, nested event loop included. A plain nullptr argument picks the
    // const char* overload above.
    std::string Dialog(int kind, const QString& folder) {
        return Dialog(kind, QFile::encodeName(folder).constData());
    }
    QString Path(const QString& name) const { return dir_.path() + "/" + name; }
    std::string Bytes(const QString& path) const { return QFile::encodeName(path).toStdString(); }

    void* handle_ = nullptr;
    MsgFunction msg_ = nullptr;
    DialogFunction dialog_ = nullptr;
    QTemporaryDir dir_;
};

TEST_F(CompanionLibraryTest, ExportsOnlyMsgMsgCountAndOpenSaveDialog) {
    QProcess nm;
    // -D lists the dynamic symbols and --defined-only drops those the library merely imports,
    // which leaves what it offers to others.
    nm.start("nm", {"-D", "--defined-only", QString::fromStdString(CompanionLibraryPath())});
    if (!nm.waitForFinished(10000) || nm.exitCode() != 0) GTEST_SKIP() << "nm not available";
    QSet<QString> names;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A symbol line has the form "address type name", so "0000000000001139 T Msg" gives "Msg"
        // as field 2. The empty piece after the last newline has a single field and is passed
        // over.
        if (fields.size() >= 3) names.insert(QString::fromLatin1(fields[2]));
    }
    EXPECT_EQ(names, (QSet<QString>{"Msg", "MsgCount", "OpenSaveDialog"}));
}

TEST_F(CompanionLibraryTest, MsgOutsideTheCatalogueShowsNothing) {
    // The catalogue runs from 0 to 12, so 13 and -1 are its nearest neighbours on either side. The
    // int limits catch index arithmetic that would overflow or wrap back into range.
    for (int index : {13, -1, 100, INT_MIN, INT_MAX}) {
        ModalDriver driver;
        msg_(index);
        // A driver without steps counts and rejects any modal window it finds. Waiting 30 ms
        // covers about three of its 10 ms polls, so a box that opens only after msg_ has returned
        // is noticed too.
        QTest::qWait(30);
        EXPECT_EQ(driver.Unexpected(), 0) << "index " << index;
    }
}

struct CatalogueCase {
    int index;
    const char* caption;
    QMessageBox::Icon icon;
    const char* text;
};

TEST_F(CompanionLibraryTest, MsgShowsEachCatalogueEntryExactly) {
    const CatalogueCase cases[] = {
        {0, "WARNING", QMessageBox::Warning,
         "WARNING: Some duplicate entry(s) were detected and were not added."},
        {1, "WARNING", QMessageBox::Warning,
         "WARNING: URL's are not supported this entry will be ignored."},
        {2, "ERROR", QMessageBox::Critical, "ERROR: Not a valid .pls file."},
        {3, "ERROR", QMessageBox::Critical, "ERROR: File does not exist or path is incorrect."},
        {4, "ERROR", QMessageBox::Critical,
         "ERROR: Configuration file not found any previously stored information could not be "
         "loaded, a new configuration file will be made when the application is closed."},
        {5, "NOTIFICATION", QMessageBox::Information,
         "NOTE: Please read the helpfile before use by pressing the 'p' key on your keyboard."},
        {6, "NOTE", QMessageBox::Information,
         "NOTE: TWK and OGG Extension registered please download a DirectShow filter for ogg "
         "file playback."},
        {7, "About", QMessageBox::Information,
         "Version: 3.5\nAuthor: The Tunewick developers\nContact: tunewick@localhost"},
        {8, "ERROR", QMessageBox::Critical, "ERROR: Filetype is not supported."},
        {9, "ERROR", QMessageBox::Critical, "ERROR: OGG Extension could not be registered."},
        {10, "ERROR", QMessageBox::Critical, "ERROR: There are no tracks in the list to save."},
        {11, "ERROR", QMessageBox::Critical, "ERROR: CopyData Reciever Not Found!"},
        {12, "ERROR", QMessageBox::Critical, "ERROR: The playlist could not be saved."},
    };
    for (const CatalogueCase& c : cases) {
        SCOPED_TRACE(c.index);
        // The step writes through this pointer, so the box record is declared before the driver
        // and outlives it.
        SeenBox box;
        ModalDriver driver({AnswerBox(&box)});
        // Nothing waits after this call: msg_ has to block until its box is closed. The driver's
        // timer fires inside the box's own event loop, records it there and queues the click on
        // OK.
        msg_(c.index);
        ASSERT_TRUE(box.seen);
        EXPECT_EQ(box.caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(box.text, QString::fromLatin1(c.text));
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_EQ(box.buttons, 1);
        EXPECT_TRUE(box.ownerless);
        EXPECT_TRUE(box.appModal);
        // Halves are rounded down separately: on a screen 800 wide starting at 0, a box 301 wide
        // belongs at 400 - 150 = 250.
        EXPECT_EQ(box.position, box.centredPosition);
        EXPECT_EQ(driver.Unexpected(), 0);
    }
}

// The filters are compared in order, and the first one must be the preselected one. The suffix is
// written without its dot; an empty one means that nothing is appended to a typed name.
struct DialogSetup {
    int kind;
    QStringList filters;
    QFileDialog::FileMode fileMode;
    QFileDialog::AcceptMode acceptMode;
    QString defaultSuffix;
};

TEST_F(CompanionLibraryTest, EachDialogKindIsSetUpAndCancelsToCANC) {
    const DialogSetup setups[] = {
        {1,
         {"All Supported Files (*.mp3 *.mp2 *.wav *.wma *.mid *.ogg *.flac *.opus *.oga *.m4a "
          "*.aac)",
          "FLAC, Opus and AAC (*.flac *.opus *.oga *.m4a *.aac)"},
         QFileDialog::ExistingFiles,
         QFileDialog::AcceptOpen,
         ""},
        {2,
         {"All Supported Files (*.twkl *.twk *.m3u *.pls)"},
         QFileDialog::ExistingFile,
         QFileDialog::AcceptOpen,
         "twkl"},
        {3,
         {"TWK format (*.twk)", "M3U Format (*.m3u)", "PLS Format (*.pls)"},
         QFileDialog::AnyFile,
         QFileDialog::AcceptSave,
         "twkl"},
    };
    for (const DialogSetup& s : setups) {
        SCOPED_TRACE(s.kind);
        // The expectations in the lambda run only if a file dialog appears. Without this flag, a
        // call that answered "CANC" without opening one would pass.
        bool inspected = false;
        ModalDriver driver({CancelFileDialog([&](QFileDialog* d) {
            inspected = true;
            EXPECT_EQ(d->nameFilters(), s.filters);
            EXPECT_EQ(d->selectedNameFilter(), s.filters.first());
            EXPECT_EQ(d->fileMode(), s.fileMode);
            EXPECT_EQ(d->acceptMode(), s.acceptMode);
            EXPECT_EQ(d->defaultSuffix(), s.defaultSuffix);
            // The driver types into the "fileNameEdit" child widget, which exists in Qt's own
            // dialog but not in a native one.
            EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
            EXPECT_FALSE(d->testOption(QFileDialog::DontConfirmOverwrite));
            EXPECT_EQ(d->parentWidget(), nullptr);
            EXPECT_EQ(d->windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(d->frameGeometry().topLeft(), CentredPositionOf(d));
        })});
        EXPECT_EQ(Dialog(s.kind, dir_.path()), "CANC");
        EXPECT_TRUE(inspected);
        EXPECT_EQ(driver.Unexpected(), 0);
    }
}

TEST_F(CompanionLibraryTest, UnknownKindsAnswerCANCWithoutADialog) {
    // 0 and 4 lie just outside the valid kinds 1 to 3.
    for (int kind : {0, 4, 7, -1}) {
        ModalDriver driver;
        EXPECT_EQ(Dialog(kind, dir_.path()), "CANC") << kind;
        QTest::qWait(30);
        EXPECT_EQ(driver.Unexpected(), 0) << kind;
    }
}

TEST_F(CompanionLibraryTest, AddOneFileGivesItsFullPathFromTheStartFolder) {
    Touch(Path("a.mp3"));
    QString opened;
    // The inspect callback runs before the name is typed, so it sees the folder the dialog started
    // in. The bare name "a.mp3" is then resolved against that folder.
    ModalDriver driver(
        {AnswerFileDialog("a.mp3", [&](QFileDialog* d) { opened = d->directory().path(); })});
    EXPECT_EQ(Dialog(1, dir_.path()), Bytes(Path("a.mp3")));
    EXPECT_EQ(opened, dir_.path());
}

TEST_F(CompanionLibraryTest, AddSeveralFilesGivesFolderAndBareNames) {
    for (const char* name : {"a.mp3", "b.ogg", "c d.wav"}) Touch(Path(name));
    // Quotes separate the names of a multiple selection and hold "c d.wav" together despite its
    // space. For a folder /tmp/x the answer is "/tmp/x|a.mp3|b.ogg|c d.wav", whereas a single file
    // comes back as one full path.
    ModalDriver driver({AnswerFileDialog(R"("a.mp3" "b.ogg" "c d.wav")")});
    EXPECT_EQ(Dialog(1, dir_.path()), Bytes(dir_.path() + "|a.mp3|b.ogg|c d.wav"));
}

TEST_F(CompanionLibraryTest, NullOrEmptyFolderStillOpensTheDialog) {
    // The cast gives both list elements the type const char*; a bare nullptr beside "" would leave
    // the list's element type undeducible.
    for (const char* folder : {static_cast<const char*>(nullptr), ""}) {
        bool opened = false;
        ModalDriver driver({CancelFileDialog([&](QFileDialog*) { opened = true; })});
        EXPECT_EQ(Dialog(1, folder), "CANC");
        EXPECT_TRUE(opened);
    }
}

TEST_F(CompanionLibraryTest, LoadPlaylistAddsTheDefaultSuffix) {
    Touch(Path("list.twkl"));
    // No file is called plain "list". The dialog accepts existing files only, so this succeeds
    // because the default suffix turns the name into "list.twkl".
    ModalDriver driver({AnswerFileDialog("list")});
    EXPECT_EQ(Dialog(2, dir_.path()), Bytes(Path("list.twkl")));
}

TEST_F(CompanionLibraryTest, SaveIgnoresItsFolderArgument) {
    QTemporaryDir other;
    QString opened;
    // The full path is typed because the start folder is not the one passed in. "saved" gains the
    // default suffix "twkl", although the preselected filter is the one for *.twk.
    ModalDriver driver(
        {AnswerFileDialog(Path("saved"), [&](QFileDialog* d) { opened = d->directory().path(); })});
    EXPECT_EQ(Dialog(3, other.path()), Bytes(Path("saved.twkl")));
    EXPECT_NE(opened, other.path());
}

TEST_F(CompanionLibraryTest, SaveOverAnExistingFileAsksFirst) {
    Touch(Path("old.twk"));
    {
        SCOPED_TRACE("declined, then cancelled");
        SeenBox question;
        bool stillOpen = false;
        // Three steps for two windows: once the question closes, the file dialog is the active
        // modal window again, and the driver treats that change as a new window.
        ModalDriver driver({AnswerFileDialog(Path("old.twk")),
                            AnswerBox(&question, QMessageBox::No),
                            CancelFileDialog([&](QFileDialog* d) { stillOpen = d->isVisible(); })});
        EXPECT_EQ(Dialog(3, nullptr), "CANC");
        EXPECT_TRUE(question.seen);
        EXPECT_TRUE(question.text.contains("old.twk"));
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(driver.StepsTaken(), 3);
    }
    {
        SCOPED_TRACE("confirmed");
        SeenBox question;
        ModalDriver driver(
            {AnswerFileDialog(Path("old.twk")), AnswerBox(&question, QMessageBox::Yes)});
        // The dialog merely names a file and writes nothing, so old.twk is still there from the
        // start of the test and the question comes up again.
        EXPECT_EQ(Dialog(3, nullptr), Bytes(Path("old.twk")));
        EXPECT_TRUE(question.seen);
    }
}

// The player splits a result at "|", so a path holding one cannot be handed over.
TEST_F(CompanionLibraryTest, SelectionWithABarInAPathIsRefused) {
    for (const char* name : {"a|b.mp3", "c.mp3"}) Touch(Path(name));
    {
        // Even a single selection is refused, since its full path would split into two pieces at
        // the bar.
        ModalDriver driver({AnswerFileDialog("a|b.mp3")});
        EXPECT_EQ(Dialog(1, dir_.path()), "CANC");
    }
    {
        // The bar sits in the second name, so a check of the first alone would miss it. The whole
        // selection is refused; c.mp3 is not returned without its companion.
        ModalDriver driver({AnswerFileDialog(R"("c.mp3" "a|b.mp3")")});
        EXPECT_EQ(Dialog(1, dir_.path()), "CANC");
    }
}

// The result buffer holds 65000 bytes with the terminating NUL.
TEST_F(CompanionLibraryTest, SelectionMustFitTheResultBuffer) {
    const int folderLength = static_cast<int>(Bytes(dir_.path()).size());
    const int fullNames = 258;
    // Each name is 3 digits, 243 times "x" and ".mp3", together 250 bytes. The digits 000 to 257
    // keep the names distinct.
    const int nameLength = 250;
    QStringList names;
    for (int i = 0; i < fullNames; ++i)
        names << QString("%1").arg(i, 3, 10, QChar('0')) + QString(nameLength - 7, 'x') + ".mp3";
    // The last name brings the result to exactly 64999 bytes (or one more).
    const int lastLength = 64999 - folderLength - fullNames * (nameLength + 1) - 1;
    // A folder path of 230 bytes or more would leave too little for a last name with its ".mp3"
    // and some filler.
    ASSERT_GT(lastLength, 10);
    for (int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        QStringList chosen = names;
        chosen << QString(lastLength + extra - 4, extra ? 'z' : 'y') + ".mp3";
        for (const QString& name : chosen) Touch(Path(name));
        // The text is longer than a QLineEdit takes by default (32767 characters), so this relies
        // on AnswerFileDialog raising the field's limit first.
        ModalDriver driver({AnswerFileDialog("\"" + chosen.join("\" \"") + "\"")});
        const std::string result = Dialog(1, dir_.path());
        if (extra == 0) {
            EXPECT_EQ(result.size(), 64999u);
            // Compared as a flag: the texts are too long to print usefully.
            EXPECT_TRUE(result == Bytes(dir_.path() + "|" + chosen.join("|")));
        } else {
            // One byte too many refuses the whole selection; a shortened list would hand over a
            // wrong last name.
            EXPECT_TRUE(result == "CANC") << result.size() << " bytes";
        }
    }
}
}  // namespace
