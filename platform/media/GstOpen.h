#pragma once
// The GStreamer half of the media device, behind one function (see GstBackend).
#include <cstdint>
#include <string>

#include "MediaChannel.h"

class QObject;

// Starts GStreamer on the first call, then prerolls path; null when it cannot be played.
MediaChannel* OpenGstChannel(const std::string& path, const std::string& sinkDescription,
                             std::int32_t volume, QObject* receiver, MediaChannel::EndSink sink);

// Starts GStreamer, loads the plugins that playing the common kinds needs and opens the
// audio output, so the first open pays only for its own file. Any thread.
void WarmUpGst();
