#pragma once
// The General MIDI sound bank of the MIDI synthesiser (platform/ sources only).
#include <gst/gst.h>

// Has every synthesiser that pipeline's decoder builds load the compact bank when one is installed
// (TimGM6mb, 6 MB), instead of the default large one (FluidR3, 140 MB) that the
// synthesiser otherwise reads whole on every open. Without a compact bank, nothing changes.
void UseCompactSoundBank(GstElement* pipeline);

// The compact bank's path; "" when none is installed.
const char* CompactSoundBankPath();
