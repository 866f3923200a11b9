#pragma once
// The MIDI synthesiser: its General MIDI sound bank and its level (platform/ sources only).
#include <gst/gst.h>

// Sets up every synthesiser that pipeline's decoder builds: it loads the compact bank when
// one is installed (TimGM6mb, 6 MB) instead of the default large one (FluidR3, 140 MB) that
// it otherwise reads whole on every open; it plays at the level of ordinary recordings (a
// four-note piano chord at velocity 100 peaks near -8 dBFS at full volume); and its sound
// reaches audioIn through a peak limiter, so that a busy tune never clips. Pipelines without
// a synthesiser are not touched.
void TuneSynthesiser(GstElement* pipeline, GstPad* audioIn);

// The compact bank's path; "" when none is installed.
const char* CompactSoundBankPath();
