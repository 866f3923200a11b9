#pragma once
// The factories decodebin may plug, kept for the process (platform/ sources only). Each
// new decodebin lists and sorts every decodable factory of the registry and then filters
// that list against each stream's caps, a millisecond or more of every track's preroll.
// The same answers, in the same order, are kept here: the sorted list until the registry
// changes, and the filtered list per caps.
#include <gst/gst.h>

// Answers decodebin's autoplug-factories from the process's lists. Call before the
// preroll.
void ShareFactoryLists(GstElement* decodebin);

// Lists the factories ahead of the first preroll, and has the registry parse the pad
// templates of every element a decoder may plug in (matching them against "audio/mpeg"
// reads them all). Any thread.
void PrepareFactoryLists();
