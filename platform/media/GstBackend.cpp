#include "GstBackend.h"

#include <QCoreApplication>
#include <cstdio>
#include <mutex>
#include <thread>

#include "DynamicLibrary.h"

namespace {
struct Entries {
    GstChannelOpener opener = nullptr;
    GstWarmUp warmUp = nullptr;
};

std::mutex& LoadMutex() {
    static std::mutex mutex;
    return mutex;
}

Entries& Current() {
    static Entries entries;
    return entries;
}

// The warm-up thread: started once, joined by the device as it goes (WaitForWarmUp).
struct WarmUpThread {
    std::mutex mutex;
    std::thread thread;
    bool started = false;
    ~WarmUpThread() {
        if (thread.joinable()) thread.join();
    }
};

WarmUpThread& Warming() {
    static WarmUpThread warming;
    return warming;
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
    const std::lock_guard lock(LoadMutex());
    if (Current().opener) return Current().opener;
    // Held for the rest of the process: GStreamer cannot be unloaded once started.
    static DynamicLibrary* module = new DynamicLibrary;
    if (!module->Open(ModulePaths())) {
        std::fprintf(stderr, "tunewick: cannot load %s, nothing can be played\n", kModuleName);
        return nullptr;
    }
    Current().opener = module->FunctionNamed<GstChannelOpener>(kOpenerExport);
    Current().warmUp = module->FunctionNamed<GstWarmUp>(kWarmUpExport);
    return Current().opener;
}

void GstBackend::WarmUpInBackground() {
    WarmUpThread& warming = Warming();
    const std::lock_guard guard(warming.mutex);
    if (warming.started) return;
    warming.started = true;
    // Runs on the warm-up thread; GStreamer's start is guarded, so an open on the UI
    // thread meanwhile waits for it instead of starting a second time.
    warming.thread = std::thread([] {
        GstWarmUp warmUp = nullptr;
        if (Opener()) {
            const std::lock_guard lock(LoadMutex());
            warmUp = Current().warmUp;
        }
        if (warmUp) warmUp();
    });
}

void GstBackend::WaitForWarmUp() {
    WarmUpThread& warming = Warming();
    const std::lock_guard lock(warming.mutex);
    if (warming.thread.joinable()) warming.thread.join();
}

void GstBackend::Link(GstChannelOpener opener, GstWarmUp warmUp) {
    const std::lock_guard lock(LoadMutex());
    Current() = {opener, warmUp};
}

void GstBackend::SetModulePathsForTesting(std::vector<std::string> paths) {
    TestPaths() = std::move(paths);
}
