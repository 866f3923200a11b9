#include "TNWK_DLL.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "DynamicLibrary.h"

namespace {
constexpr const char* kLibraryName = "TNWK.dll";
constexpr const char* kMsgExport = "Msg";
constexpr const char* kDialogExport = "OpenSaveDialog";

using MsgFunction = void (*)(int);
using DialogFunction = const char* (*)(int, const char*);

std::vector<std::string>& TestSearchPaths() {
    static std::vector<std::string> paths;
    return paths;
}

void ShowLoadError() {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("ERROR"),
                    QStringLiteral("ERROR: Could not find or load TNWK.dll"), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
}  // namespace

std::vector<std::string> CompanionLibrarySearchPaths() {
    if (!TestSearchPaths().empty()) return TestSearchPaths();
    const std::string folder = QCoreApplication::applicationDirPath().toStdString();
    return {folder + "/" + kLibraryName, folder + "/../lib/tunewick/" + kLibraryName, kLibraryName};
}

void SetCompanionLibrarySearchPathsForTesting(std::vector<std::string> paths) {
    TestSearchPaths() = std::move(paths);
}

void DllMsg(std::uint8_t index) {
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

std::string DllOpenSaveDialog(int kind, const std::string& folder) {
    {
        DynamicLibrary library;
        if (library.Open(CompanionLibrarySearchPaths())) {
            if (auto dialog = library.FunctionNamed<DialogFunction>(kDialogExport)) {
                const char* result = dialog(kind, folder.empty() ? nullptr : folder.c_str());
                // The text belongs to the library: copy it before the library goes.
                return result ? std::string(result) : std::string();
            }
        }
    }
    ShowLoadError();
    return {};
}
