#pragma once
// The colour scheme shared by the skinned button, track bar and progress bar.
#include <cstdint>

enum TColorScheme : std::uint8_t {
    csCustom = 0,  // colours as set one by one
    csSky = 1,     // the built-in palette
};
