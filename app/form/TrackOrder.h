#pragma once
// Which row plays after another. One rule serves the end of a track, Next and Previous
// (from the window, the keys, the tray and the desktop's media controls) and a track
// queued to follow the current one; a row whose file does not open is passed over by the
// same rule.
#include <cstdint>
#include <vector>

struct FormState;

enum class TrackStep : std::uint8_t {
    Next,      // the following row, wrapping to row 0
    Previous,  // the row before, wrapping from row 0 to the last
    AfterEnd,  // a track ended: repeat, shuffle and reverse choose
};

// The row to try after `from`, or -1 for none. `ended` is the row the step started from
// (shuffle never draws it again while another row is left); `tried` flags the rows tried
// already, one per row of the list's `rows`. Shuffle draws from the state's generator.
int FollowingRow(FormState& state, int rows, TrackStep step, int ended, int from,
                 const std::vector<char>& tried);
