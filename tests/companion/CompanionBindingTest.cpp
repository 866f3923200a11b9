// The player's binding: load, call and unload the companion library on every call, and
// one error box when it is missing or lacks the wanted export.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "CompanionPaths.h"
#include "ModalDriver.h"
#include "TNWK_DLL.h"

namespace {
bool IsLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

class CompanionBindingTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    void TearDown() override { SetCompanionLibrarySearchPathsForTesting({}); }

    std::string Missing() const {
        return QFile::encodeName(dir_.path() + "/TNWK.dll").toStdString();
    }

    QTemporaryDir dir_;
};

TEST_F(CompanionBindingTest, SearchesTheProgramFolderFirst) {
    const std::string folder = QCoreApplication::applicationDirPath().toStdString();
    EXPECT_EQ(CompanionLibrarySearchPaths(),
              (std::vector<std::string>{folder + "/TNWK.dll", folder + "/../lib/tunewick/TNWK.dll",
                                        "TNWK.dll"}));
}

TEST_F(CompanionBindingTest, EachMessageLoadsAndUnloadsTheLibrary) {
    // The first path does not exist: the search goes on to the next one.
    SetCompanionLibrarySearchPathsForTesting({Missing(), CompanionLibraryPath()});
    ASSERT_FALSE(IsLoaded(CompanionLibraryPath()));
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        SeenBox box;
        ModalDriver driver({AnswerBox(&box)});
        DllMsg(11);
        EXPECT_EQ(box.text, "ERROR: CopyData Reciever Not Found!");
        EXPECT_FALSE(IsLoaded(CompanionLibraryPath()));
        EXPECT_EQ(driver.Unexpected(), 0);
    }
}

TEST_F(CompanionBindingTest, DialogResultOutlivesTheUnloadedLibrary) {
    SetCompanionLibrarySearchPathsForTesting({CompanionLibraryPath()});
    const QString file = dir_.path() + "/song.ogg";
    QFile(file).open(QIODevice::WriteOnly);
    QString opened;
    ModalDriver driver(
        {AnswerFileDialog("song.ogg", [&](QFileDialog* d) { opened = d->directory().path(); })});
    const std::string result = DllOpenSaveDialog(1, QFile::encodeName(dir_.path()).toStdString());
    EXPECT_FALSE(IsLoaded(CompanionLibraryPath()));
    QTest::qWait(50);  // nothing of the library may still be scheduled
    EXPECT_EQ(result, QFile::encodeName(file).toStdString());
    EXPECT_EQ(opened, dir_.path());
}

TEST_F(CompanionBindingTest, EmptyFolderAndCancelGiveCANC) {
    SetCompanionLibrarySearchPathsForTesting({CompanionLibraryPath()});
    bool opened = false;
    ModalDriver driver({CancelFileDialog([&](QFileDialog*) { opened = true; })});
    EXPECT_EQ(DllOpenSaveDialog(2, ""), "CANC");
    EXPECT_TRUE(opened);
    EXPECT_FALSE(IsLoaded(CompanionLibraryPath()));
}

// A library that cannot be found, and one found under the name that lacks the exports.
TEST_F(CompanionBindingTest, UnusableLibraryShowsTheErrorBoxOncePerCall) {
    const std::vector<std::string> searches[] = {{Missing()}, {BareCompanionLibraryPath()}};
    for (const std::vector<std::string>& paths : searches) {
        SCOPED_TRACE(paths.front());
        SetCompanionLibrarySearchPathsForTesting(paths);
        {
            SeenBox box;
            ModalDriver driver({AnswerBox(&box)});
            DllMsg(3);
            EXPECT_EQ(box.caption, "ERROR");
            EXPECT_EQ(box.text, "ERROR: Could not find or load TNWK.dll");
            EXPECT_EQ(box.icon, QMessageBox::Critical);
            EXPECT_EQ(box.buttons, 1);
            EXPECT_TRUE(box.ownerless);
            EXPECT_EQ(box.position, box.centredPosition);  // as the library's own boxes
            EXPECT_EQ(driver.Unexpected(), 0);
        }
        {
            SeenBox box;
            ModalDriver driver({AnswerBox(&box)});
            EXPECT_EQ(DllOpenSaveDialog(1, "/"), "");
            EXPECT_EQ(box.text, "ERROR: Could not find or load TNWK.dll");
            EXPECT_EQ(driver.Unexpected(), 0);  // no file dialog either
        }
        EXPECT_FALSE(IsLoaded(BareCompanionLibraryPath()));
    }
}
}  // namespace
