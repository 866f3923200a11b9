#pragma once
// One file decoded into one audio output (platform/ sources only):
//   [filesrc ! decodebin ! audioconvert ! ReplayGain stage ! audioresample] ! concat ! output
// Each file is a branch (a bin with one "src" pad) on its own pad of the concat element, so a
// further file can be joined to the same output and follow the first without a gap.
// decodebin exposes raw audio only; the first audio stream is linked and any further one
// stays unlinked, its data dropped. A file without an audio stream ends in an error on the
// bus, so a preroll never waits for sound that cannot come. After a seek, Vorbis and Opus
// decoders get only the packets the target needs (GstSeekTrim.h), and decodebin picks
// from factory lists kept for the process (GstFactoryCache.h). The ReplayGain stage
// (GstGainStage.h) plays in mode Album until told otherwise; a MIDI synthesiser is set up
// by GstSoundBank.h.
#include <gst/gst.h>

#include <string>

#include "GstRef.h"

// The name of the pipeline's concat element.
inline constexpr const char* kJoinName = "join";

// The name of a buffered branch's queue.
inline constexpr const char* kBufferName = "buffer";

// One file's decoding branch in NULL (a bin with a "src" pad), or null when an element is
// missing. path goes to the file source as bytes. A buffered branch ends in a queue
// (kBufferName), so it decodes ahead while the concat element holds it back.
ElementRef BuildDecodeBranch(const std::string& path, bool buffered);

// The pipeline in NULL, or null when an element is missing. path goes to the file source
// as bytes. output (a sink, or a bin with a "sink" pad) is taken over, also on failure.
ElementRef BuildDecodePipeline(const std::string& path, GstElement* output);

// Whether an audio stream of the file is linked to the output. pipeline is a pipeline (its
// first branch) or a branch.
bool DecodesAudio(GstElement* pipeline);

// The tags that went down the linked audio stream, global and stream ones merged (a later
// value of a tag replaces an earlier one); null when none came. The caller owns the list.
GstTagList* DecodedAudioTags(GstElement* pipeline);
