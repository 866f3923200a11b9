// Files found unplayable only after the command that opened them returned: an open that
// fails late, or a stream that stops yielding sound. Such a row is passed over by the rule
// that chose it, as a file that fails to open at once would have been.
#include <algorithm>

#include "FormState.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"
#include "TSkinListBox.h"

void TFrmMain::PlayerNotify() {
    TMciPlayer& player = *State.MediaPlayer;
    // Reports for an id closed since (a queued one) concern nothing the window shows.
    if (player.DeviceId() != 0 && player.LastNotifyId() == player.DeviceId()) {
        if (player.LastNotify() == NotifyCode::Failure) {
            PassOverFailedRow();
            return;
        }
        if (player.LastNotify() == NotifyCode::Opened) {
            // Length and tags are known now.
            NotifyStateChanged();
            return;
        }
    }
    TrackEndNotify();
}

void TFrmMain::PassOverFailedRow() {
    FormState::RowWalk walk = std::move(State.Walk);
    State.Walk = {};
    State.MediaPlayer->Stop();
    State.MediaPlayer->Close();
    const int n = RowCount();
    const int failed = State.CurrentTrack;
    switch (walk.kind) {
        case FormState::RowWalk::Kind::Step: {
            // Rows added since were not tried yet.
            walk.tried.resize(std::size_t(std::max(n, 0)), 0);
            if (failed >= 0 && failed < n) walk.tried[std::size_t(failed)] = 1;
            const int next = FollowingRow(State, n, walk.step, walk.from, failed, walk.tried);
            ContinuePlayable(next, walk.from, walk.step, walk.tried);
            return;
        }
        case FormState::RowWalk::Kind::Listed:
            StartFirstOpening(walk.rows);
            NotifyStateChanged();
            return;
        case FormState::RowWalk::Kind::None:
            break;
    }
    ShowIdle();
    NotifyStateChanged();
}
