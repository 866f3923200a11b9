#pragma once
// The silence a player leaves where one file joins the next, read from a recording of a
// sound server's monitor: the two files are one sine cut in two, so any quiet run at the
// join longer than the sine's own (around its zero crossings) is the gap a listener hears.
#include <cstdint>
#include <vector>

struct JoinTone {
    int rate = 44100;            // of the recording
    double hz = 300;             // of the sine
    long samplesBeforeJoin = 0;  // in the first file
};

// Milliseconds of silence at the join in the left channel `left` of the recording, or a
// negative number when the recording holds no tone or ends before the join. The join is
// looked for within 200 ms of where the first file's samples end, counted from the tone's
// first loud sample.
double JoinGapMs(const std::vector<std::int16_t>& left, const JoinTone& tone);
