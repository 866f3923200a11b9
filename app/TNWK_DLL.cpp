/*
 * Runs the companion library's exports, opening the library anew for each call and letting it go
 * when the local DynamicLibrary leaves its block. DllMsg, DllMsgCount and DllOpenSaveDialog take
 * the same path: search paths, open, look up by name, call. If the library or the export is not
 * found, LoadErrorBox is shown instead; it is a widget, so a QApplication must exist by then.
 */
#include "TNWK_DLL.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "DynamicLibrary.h"
#include "PlaylistReader.h"
#include "PlaylistWriter.h"
#include "TextRoutines.h"

// The playlist code has its own constants for these boxes; numbers that drift apart stop the build
// here instead of showing the wrong box.
static_assert(kMsgUrlNotSupported == int(CatalogueMessage::UrlNotSupported));
static_assert(kMsgInvalidPls == int(CatalogueMessage::InvalidPls));
static_assert(kMsgPlaylistNotSaved == int(CatalogueMessage::PlaylistNotSaved));

namespace {
constexpr const char* kLibraryName = "TNWK.dll";
constexpr const char* kMsgExport = "Msg";
constexpr const char* kDialogExport = "OpenSaveDialog";
constexpr const char* kMsgCountExport = "MsgCount";

using MsgFunction = void (*)(int);
using MsgCountFunction = void (*)(int, long long);
using DialogFunction = const char* (*)(int, const char*);

// Built on first use, so it is ready whatever the order in which other statics are set up.
std::vector<std::string>& TestSearchPaths() {
    static std::vector<std::string> paths;
    return paths;
}

// Placed like the library's own boxes: the framed box in the middle of the primary screen.
class LoadErrorBox : public QMessageBox {
  public:
    LoadErrorBox()
        : QMessageBox(QMessageBox::Critical, QStringLiteral("ERROR"),
                      QStringLiteral("ERROR: Could not find or load TNWK.dll"), QMessageBox::Ok) {
        setTextFormat(Qt::PlainText);
    }

  protected:
    void showEvent(QShowEvent* event) override {
        // The box settles its size in the base showEvent.
        QMessageBox::showEvent(event);
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        const QRect desk = screen->geometry();
        const QSize size = frameGeometry().size();
        // Centres the box with its window frame: 400 by 200 on a 1920 by 1080 screen at 0,0 goes
        // to 760,440. The screen's left and top count when it does not start at the origin.
        move(desk.left() + desk.width() / 2 - size.width() / 2,
             desk.top() + desk.height() / 2 - size.height() / 2);
    }
};

void ShowLoadError() {
    LoadErrorBox box;
    box.exec();
}
}  // namespace

std::vector<std::string> CompanionLibrarySearchPaths() {
    // An empty list means that nothing was replaced, which is how setting one brings back the
    // usual paths.
    if (!TestSearchPaths().empty()) return TestSearchPaths();
    const std::string folder = QCoreApplication::applicationDirPath().toStdString();
    return {folder + "/" + kLibraryName, folder + "/../lib/tunewick/" + kLibraryName, kLibraryName};
}

void SetCompanionLibrarySearchPathsForTesting(std::vector<std::string> paths) {
    TestSearchPaths() = std::move(paths);
}

void DllMsg(std::uint8_t index) {
    // Declared outside the block so that the error box opens only after the library object is
    // gone.
    bool called = false;
    {
        DynamicLibrary library;
        if (library.Open(CompanionLibrarySearchPaths())) {
            if (auto msg = library.FunctionNamed<MsgFunction>(kMsgExport)) {
                msg(index);
                called = true;
            }
        }
    }
    if (!called) ShowLoadError();
}

bool DialogCancelled(const std::string& result) {
    // Only the first four characters are compared, so whatever follows them is ignored.
    return SameTextPrefix(result, kDialogCancelled,
                          static_cast<std::ptrdiff_t>(kDialogCancelled.size()));
}

void DllMsgCount(int index, long long count) {
    bool called = false;
    {
        DynamicLibrary library;
        if (library.Open(CompanionLibrarySearchPaths())) {
            // A library that opens but lacks this export also ends in the error box, because
            // called stays false.
            if (auto msg = library.FunctionNamed<MsgCountFunction>(kMsgCountExport)) {
                msg(index, count);
                called = true;
            }
        }
    }
    if (!called) ShowLoadError();
}

std::string DllOpenSaveDialog(int kind, const std::string& folder) {
    {
        DynamicLibrary library;
        if (library.Open(CompanionLibrarySearchPaths())) {
            if (auto dialog = library.FunctionNamed<DialogFunction>(kDialogExport)) {
                // An empty folder is passed as a null pointer. A null answer becomes "", so an
                // empty result can also come back without an error box.
                const char* result = dialog(kind, folder.empty() ? nullptr : folder.c_str());
                // The text belongs to the library: copy it before the library goes.
                return result ? std::string(result) : std::string();
            }
        }
    }
    ShowLoadError();
    return {};
}
