#pragma once
// The tags a prerolled pipeline has seen on its audio stream (platform/ sources only).
#include <gst/gst.h>

#include "TrackTags.h"

// Title, artists, album, track number and cover of the first audio stream; reads what
// the preroll already collected, nothing from the file.
TrackTags ReadTrackTags(GstElement* pipeline);
