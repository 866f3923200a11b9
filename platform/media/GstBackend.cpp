#include "GstBackend.h"

#include <QCoreApplication>
#include <cstdio>

#include "DynamicLibrary.h"

namespace {
GstChannelOpener& Current() {
    static GstChannelOpener opener = nullptr;
    return opener;
}

std::vector<std::string>& TestPaths() {
    static std::vector<std::string> paths;
    return paths;
}

std::vector<std::string> ModulePaths() {
    if (!TestPaths().empty()) return TestPaths();
    const std::string folder = QCoreApplication::applicationDirPath().toStdString();
    return {folder + "/" + GstBackend::kModuleName,
            folder + "/../lib/tunewick/" + GstBackend::kModuleName};
}
}  // namespace

GstChannelOpener GstBackend::Opener() {
    if (Current()) return Current();
    // Held for the rest of the process: GStreamer cannot be unloaded once started.
    static DynamicLibrary* module = new DynamicLibrary;
    if (!module->Open(ModulePaths())) {
        std::fprintf(stderr, "tunewick: cannot load %s, nothing can be played\n", kModuleName);
        return nullptr;
    }
    Current() = module->FunctionNamed<GstChannelOpener>(kOpenerExport);
    return Current();
}

void GstBackend::Link(GstChannelOpener opener) {
    Current() = opener;
}

void GstBackend::SetModulePathsForTesting(std::vector<std::string> paths) {
    TestPaths() = std::move(paths);
}
