#pragma once
// Keeps the warm-up's audio output in READY (connected to the sound server, without a
// stream) until the first track has opened, so that track finds the connection made
// (platform/ sources only). Any thread.
#include "GstRef.h"

class GstHeldOutput {
  public:
    // Takes a pipeline in READY; one held already is let go of.
    static void Hold(ElementRef pipeline);
    // Lets go of the held pipeline, if any: stopped here and now, or by the reaper a
    // moment later. True when one was held.
    static bool Drop(bool now);
};
