#pragma once
// The audio output used when no sink is asked for (platform/ sources only).
#include <gst/gst.h>

// A new, floating instance of the sink autoaudiosink picks on this system, found once per
// process (the first call may connect to the sound server to try it), with a period that
// wakes the output less often than the default; autoaudiosink itself when none is found.
GstElement* NewDefaultAudioSink();

// Finds the sink NewDefaultAudioSink makes, ahead of the first open. No instance is kept
// open between tracks: a sound server's connection that outlived a restart of the server
// would fail every later track. Any thread.
void FindAudioOutput();
