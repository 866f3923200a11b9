#pragma once
// Quicker accurate seeks in Opus streams (platform/ sources only). After a seek, the Ogg
// demuxer restarts at the page before the target's page: with long pages that is seconds
// of packets, decoded only for the output to clip them. Opus settles within 80 ms; packets
// that end before the new segment's start by more than a safe history never reach the
// decoder. (Vorbis seeks gained less than their spread from the same trim.)
#include <gst/gst.h>

// Watches decodebin for audio decoders as they are plugged; only Opus input is trimmed. Call before
// the preroll.
void TrimSeekPreroll(GstElement* decodebin);

// The history the decoder of a stream with these caps needs before a seek's target; NONE
// when packets of the stream are never dropped.
GstClockTime SeekPrerollHistory(const GstCaps* caps);
