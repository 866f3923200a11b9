#include "TrackOrder.h"

#include <random>

#include "FormState.h"

namespace {
// The following row; a row without a name is no track, so the step stays where it is.
int NextRow(const FormState& state, int rows, int from) {
    const int highest = static_cast<int>(state.TrackList.size()) - 1;
    if (from + 1 >= highest || from + 1 > rows - 1) return state.TrackName(0).empty() ? -1 : 0;
    return state.TrackName(from + 1).empty() ? from : from + 1;
}

int PreviousRow(const FormState& state, int rows, int from) {
    if (from >= 1 && !state.TrackName(from - 1).empty()) return from - 1;
    if (from != 0) return from;
    return state.TrackName(0).empty() ? -1 : rows - 1;
}

// Any row but the one that ended, all equally likely; the ended row itself only when it
// is the only row or every other one was tried.
int ShuffledRow(FormState& state, int rows, int ended, const std::vector<char>& tried) {
    std::vector<int> pool;
    for (int r = 0; r < rows; ++r)
        if (r != ended && !tried[std::size_t(r)]) pool.push_back(r);
    if (pool.empty()) return ended >= 0 && ended < rows && !tried[std::size_t(ended)] ? ended : -1;
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    return pool[pick(state.RandomGenerator)];
}
}  // namespace

int FollowingRow(FormState& state, int rows, TrackStep step, int ended, int from,
                 const std::vector<char>& tried) {
    switch (step) {
        case TrackStep::Next:
            return NextRow(state, rows, from);
        case TrackStep::Previous:
            return PreviousRow(state, rows, from);
        case TrackStep::AfterEnd:
            break;
    }
    if (state.ShuffleMode && !state.RepeatMode) return ShuffledRow(state, rows, ended, tried);
    if (state.RepeatMode) return from;
    if (state.ReverseMode)
        return from >= 1 && !state.TrackName(from - 1).empty() ? from - 1 : rows - 1;
    return NextRow(state, rows, from);
}
