#pragma once
// Where the GStreamer half of the media device comes from. The program loads it as a
// module on the first open, so starting the program does not pay for GStreamer's
// libraries; tests and benchmarks link it in (the tw_gst_linked target), which wins.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "MediaChannel.h"

class QObject;

// Prerolls path to a channel, as GstChannel::Open does; the caller owns the result. Runs on
// any thread and gives up (null) once *cancelled turns true.
using GstChannelOpener = MediaChannel* (*)(const std::string& path,
                                           const std::string& sinkDescription, std::int32_t volume,
                                           QObject* receiver, MediaChannel::EndSink sink,
                                           const std::atomic<bool>* cancelled);

// Starts GStreamer and loads what playing needs, ahead of the first open.
using GstWarmUp = void (*)();

class GstBackend {
  public:
    static constexpr const char* kModuleName = "libtunewick-gst.so";
    static constexpr const char* kOpenerExport = "TwOpenGstChannel";
    static constexpr const char* kWarmUpExport = "TwWarmUpGst";

    // The opener; the first call without a linked one loads the module (the program's
    // folder, then ../lib/tunewick/). Null while the module cannot be loaded. Any thread.
    static GstChannelOpener Opener();
    // Loads the module and warms GStreamer up on a thread of its own; returns at once.
    // An open meanwhile waits only for what it needs itself.
    static void WarmUpInBackground();
    // Waits for the warm-up to finish, if one runs: the device calls it as it goes, so the
    // warm-up never outlives what it fills in (the output's choice, the reaper, the
    // registry's lists), whose destructors run at the process's exit.
    static void WaitForWarmUp();
    static void Link(GstChannelOpener opener, GstWarmUp warmUp = nullptr);
    // Replaces the module's search paths (tests).
    static void SetModulePathsForTesting(std::vector<std::string> paths);
};
