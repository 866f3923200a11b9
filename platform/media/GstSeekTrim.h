#pragma once
// Quicker accurate seeks in Vorbis and Opus streams (platform/ sources only). After a
// seek, the Ogg demuxer restarts at the page before the target's page: with long pages
// that is seconds of packets, decoded only for the output to clip them. These decoders
// need far less history: a Vorbis block overlaps only the block before it, and Opus
// settles within 80 ms. Packets that end before the new segment's start by more than that
// history never reach the decoder.
#include <gst/gst.h>

// Watches decodebin for Vorbis and Opus decoders as they are plugged. Call before the
// preroll.
void TrimSeekPreroll(GstElement* decodebin);

// The history the decoder of a stream with these caps needs before a seek's target; NONE
// when packets of the stream are never dropped.
GstClockTime SeekPrerollHistory(const GstCaps* caps);
