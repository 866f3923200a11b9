#pragma once
// The GStreamer half of the media device, behind one function (see GstBackend).
#include <atomic>
#include <cstdint>
#include <string>

#include "MediaChannel.h"

class QObject;

// Starts GStreamer on the first call, then prerolls path; null when it cannot be played
// or *cancelled turns true meanwhile (cancelled may be null). Any thread.
MediaChannel* OpenGstChannel(const std::string& path, const std::string& sinkDescription,
                             std::int32_t volume, QObject* receiver, MediaChannel::EndSink sink,
                             const std::atomic<bool>* cancelled = nullptr);

// Starts GStreamer, loads the plugins that playing the common kinds needs and opens the
// audio output, so the first open pays only for its own file. Any thread.
void WarmUpGst();
