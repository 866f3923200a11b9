#pragma once
// The desktop's sound server through the PulseAudio protocol, which PipeWire's pulse server
// speaks too (platform/ sources only). Everything the media layer knows of that server
// lives here.
#include <mutex>

#include "GstAudioOutput.h"
#include "GstRef.h"

class GstPulseOutput : public GstAudioOutput {
  public:
    // Whether a server's socket is there to connect to; cheap (no connection). Any thread.
    static bool ServerListening();
    // A server output when one answers now (connects once to find out); null otherwise.
    static std::shared_ptr<GstPulseOutput> Connect();

    GstElement* NewSink() const override;

  private:
    GstPulseOutput() = default;
};
