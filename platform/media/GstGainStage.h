#pragma once
// The ReplayGain stage of a decoding pipeline (platform/ sources only): an amplifier whose
// factor follows the ReplayGain tags of the stream going through it and the mode it is
// given. Untagged streams and mode Off go through untouched, in their own sample format.
// The tags of one stream do not outlive it: a new stream starts at unity until its own come.
#include <gst/gst.h>

#include "GainMode.h"

// A new stage (floating) in mode Album; one per pipeline.
GstElement* NewGainStage();

// Sets the mode of the pipeline's stage; true when that changes the factor it applies.
// Any thread.
bool SetGainStageMode(GstElement* pipeline, GainMode mode);
