#pragma once
// The track cued to follow the current one without a gap, and the choice it was made for
// (TFrmMain::RefreshCue): while the choice stands, the cue stays.
#include <cstdint>
#include <random>
#include <string>

struct TrackCue {
    // The choice: the current track and the end-of-track options it was made under.
    int current = -1;
    int rows = 0;
    std::string currentPath;
    std::uint8_t repeat = 0;
    std::uint8_t shuffle = 0;
    std::uint8_t reverse = 0;
    // The first row the rule chose, and the row cued (-1: none opened).
    int first = -1;
    std::string firstPath;
    int row = -1;
    std::string path;
    bool made = false;  // a choice was made (row may still be -1)
    // The shuffle generator as the choice left it. The choice draws from a copy, so the
    // form's generator moves only when the cued track is taken, and every draw is the one
    // the end of the track would have made.
    std::mt19937 generator;
};
