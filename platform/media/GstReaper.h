#pragma once
// Tears closed pipelines down on a thread of its own, a moment after they close
// (platform/ sources only). The UI thread then never waits for the sound server to let
// go of a stream, the teardown keeps out of the way of the next track's start, and a
// track opened meanwhile finds the server connection (shared by every live sink) open.
#include <chrono>

#include "GstRef.h"

class GstReaper {
  public:
    // How long a closed pipeline is kept (paused, its bus no longer heard) before it goes.
    static constexpr std::chrono::milliseconds kKeep{500};

    // Takes the pipeline and its bus; the caller has paused it and removed its handlers.
    static void Release(ElementRef pipeline, BusRef bus);
    // Tears down everything still kept, on the calling thread (not a streaming thread):
    // after the sound server restarted, a kept sink holds its dead connection open.
    static void ReleaseAllNow();
};
