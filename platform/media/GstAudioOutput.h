#pragma once
// Where tracks are heard (platform/ sources only): the desktop's sound server, else the
// machine's sound device, else nowhere (a sink that keeps time silently). What one sound
// server needs lives in a class of its own (GstPulseOutput); the rest of the media layer
// sees only this interface.
#include <gst/gst.h>

#include <memory>
#include <string>

class GstAudioOutput {
  public:
    virtual ~GstAudioOutput() = default;

    // A new, floating sink for one track's pipeline.
    virtual GstElement* NewSink() const = 0;

    // The output tracks play into now, chosen on the first call and again after Forget, or
    // when the sound server appeared since a choice made without it. The first call may
    // connect to the server to try it. Any thread.
    static std::shared_ptr<GstAudioOutput> Current();
    // An open on the current output failed (the server went away, or restarted and left a
    // dead connection behind): the next Current() chooses again.
    static void Forget();
};

// A new, floating output bin: a volume element ahead of sink (floating; taken). The track's
// volume is set on the sink where it has a stream volume of its own (a sound server's stream,
// as the desktop's mixer shows it), else on the volume element. Null when sink is.
GstElement* NewAudioOutput(GstElement* sink);
// A new, floating output bin as above, ahead of the sink a gst-launch description names, or the
// current output's sink when it is empty. Null when the description does not parse.
GstElement* NewAudioOutput(const std::string& description);
