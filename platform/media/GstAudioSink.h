#pragma once
// The audio output used when no sink is asked for (platform/ sources only).
#include <gst/gst.h>

// A new, floating instance of the sink autoaudiosink picks on this system, found once per
// process (the first call may connect to the sound server to try it), with a period that
// wakes the output less often than the default; autoaudiosink itself when none is found.
GstElement* NewDefaultAudioSink();

// Keeps one idle instance of that sink open for the rest of the process: a sound server's
// connection (and its thread) is shared by every open sink, so tracks opened later, even
// after a stop, start on it instead of connecting anew. Any thread; once.
void HoldAudioOutputOpen();
