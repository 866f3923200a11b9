#pragma once
// The audio output a track plays into (platform/ sources only).
#include <gst/gst.h>

#include <string>

// A new, floating instance of the sink autoaudiosink picks on this system, found once per
// process (the first call may connect to the sound server to try it), with a period that
// wakes the output less often than the default; autoaudiosink itself when none is found.
// A sound server's sink answers format questions from its own template, without asking
// the server.
GstElement* NewDefaultAudioSink();

// Finds the sink NewDefaultAudioSink makes, ahead of the first open. No instance is kept
// open between tracks: a sound server's connection that outlived a restart of the server
// would fail every later track. Any thread.
void FindAudioOutput();

// True when the default sink keeps a new stream silent (corked) until a whole buffer-time
// of audio is written: less than that, written and then stopped, is never heard. Finds
// the sink first, as FindAudioOutput does.
bool DefaultOutputWaitsForAFullBuffer();

// A new, floating output: a volume element (the track's volume control) ahead of the sink
// description names, a gst-launch description, or the default sink when it is empty. Null
// when the description does not parse.
GstElement* NewAudioOutput(const std::string& description);
