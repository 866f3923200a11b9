// The track that follows the current one without a gap: chosen by the end-of-track rule
// while the current track plays, cued on the device, chosen again when the choice changes,
// and made the current track when the device joins it.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FormState.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"
#include "TSkinListBox.h"
#include "TrackOrder.h"

namespace {
constexpr std::uint32_t kCueLeadInMs = 1000;

// The path's own bytes: names that are not UTF-8 exist too.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

bool CueAlive(TMciPlayer& player) {
    return player.CueId() != 0 && player.Device().Mode(player.CueId()) != ModeNotReady;
}
}  // namespace

bool TFrmMain::CueStands() {
    TMciPlayer& player = *State.MediaPlayer;
    TrackCue& cue = State.Cue;
    const int n = RowCount();
    const int c = State.CurrentTrack;
    const std::uint8_t shuffle = State.ShuffleMode && !State.RepeatMode;
    // A draw is made from the rows there are: another count is another draw.
    const bool sameChoice = cue.made && cue.current == c && c >= 0 && c < n &&
                            (!shuffle || cue.rows == n) && cue.currentPath == State.TrackPath(c) &&
                            cue.repeat == State.RepeatMode && cue.shuffle == shuffle &&
                            cue.reverse == State.ReverseMode;
    if (!sameChoice) return false;
    if (cue.row >= 0 && !CueAlive(player)) {
        // The cued file broke before its join: the end passes over it as without a cue.
        player.DropCue();
        cue.row = -1;
        cue.path.clear();
    }
    const bool cuedStands = cue.row < 0
                                ? !CueAlive(player)
                                : cue.row < n && State.TrackPath(cue.row) == cue.path &&
                                      player.CueFileName() == cue.path && FileExists(cue.path);
    if (!cuedStands) return false;
    // A drawn row stands while it is still there; the rule's own row is checked again.
    if (shuffle) return true;
    const int first = FollowingRow(State, n, TrackStep::AfterEnd, c, c, {});
    return first == cue.first && (first < 0 || State.TrackPath(first) == cue.firstPath);
}

void TFrmMain::RefreshCue() {
    if (refreshingCue_ || !State.MediaPlayer) return;
    TMciPlayer& player = *State.MediaPlayer;
    TrackCue& cue = State.Cue;
    const int n = RowCount();
    const int c = State.CurrentTrack;
    const auto mode = player.Mode();
    // A cue that has joined waits for the end's notification to be taken.
    if (player.CueId() != 0 && player.Device().Mode(player.CueId()) == ModePlaying) return;
    // Only a track under way has an end to follow.
    if (player.DeviceId() == 0 || (mode != ModePlaying && mode != ModePaused) || n <= 0 || c < 0 ||
        c >= n || player.Position() >= player.TrackLength(1)) {
        player.DropCue();
        cue = {};
        return;
    }

    if (CueStands()) return;
    // A new track's cue waits until it has sounded a moment: the next file's preroll then
    // never competes with the start a listener is waiting for.
    if ((!cue.made || cue.current != c) &&
        player.Position() < std::min(kCueLeadInMs, player.TrackLength(1) / 2)) {
        player.DropCue();
        cue = {};
        return;
    }

    const std::string current(State.TrackPath(c));
    const std::uint8_t shuffle = State.ShuffleMode && !State.RepeatMode;
    refreshingCue_ = true;
    cue = {};
    cue.made = true;
    cue.current = c;
    cue.currentPath = current;
    cue.rows = n;
    cue.repeat = State.RepeatMode;
    cue.shuffle = shuffle;
    cue.reverse = State.ReverseMode;
    const std::mt19937 generator = State.RandomGenerator;
    std::vector<char> tried(static_cast<std::size_t>(n), 0);
    int r = FollowingRow(State, n, TrackStep::AfterEnd, c, c, tried);
    cue.first = r;
    if (r >= 0 && r < n) cue.firstPath = std::string(State.TrackPath(r));
    // Passes over rows whose file does not open, as the end of the track would.
    for (; r >= 0 && r < n && !tried[std::size_t(r)];
         r = FollowingRow(State, n, TrackStep::AfterEnd, c, r, tried)) {
        tried[std::size_t(r)] = 1;
        const std::string path(State.TrackPath(r));
        if ((CueAlive(player) && player.CueFileName() == path) || player.Cue(path)) {
            cue.row = r;
            cue.path = path;
            break;
        }
    }
    if (cue.row < 0) player.DropCue();
    cue.generator = State.RandomGenerator;
    State.RandomGenerator = generator;
    refreshingCue_ = false;
}

bool TFrmMain::AdoptCue() {
    TMciPlayer& player = *State.MediaPlayer;
    const int row = State.Cue.row;
    // A cue made for another choice than the one the rules make now, or whose file has
    // gone since, is not taken: the end then goes as without it.
    if (row < 0 || !CueStands() || !player.TakeCue()) return false;
    State.RandomGenerator = State.Cue.generator;
    State.Cue = {};
    // Should the joined file stop yielding sound, its row is passed over as the end's.
    const int from = State.CurrentTrack;
    std::vector<char> tried(static_cast<std::size_t>(std::max(RowCount(), 0)), 0);
    if (row < int(tried.size())) tried[std::size_t(row)] = 1;
    State.Walk = {FormState::RowWalk::Kind::Step, from, TrackStep::AfterEnd, tried, {}};
    MP3_List->SelectItem(State.CurrentTrack, false);
    ShowStarted(row);
    return true;
}
