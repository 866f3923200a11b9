// Files opened from the desktop: named on the command line, or handed over by a second
// start while this player runs.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "AudioFileTypes.h"
#include "FormState.h"
#include "PlayList.h"
#include "PlaylistReader.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"
#include "TNWK_DLL.h"
#include "TextRoutines.h"

namespace {
// How soon a waiting hand-over looks again whether the box in its way has closed.
constexpr int kHandoverRetryMs = 50;
constexpr std::uint8_t kMsgFileMissing = 3;
constexpr std::uint8_t kMsgFiletypeNotSupported = 8;
}  // namespace

void TFrmMain::OpenFromDesktop(const std::vector<std::string>& paths) {
    std::vector<std::string> audio;
    std::string playlist;
    bool refused = false;
    for (const std::string& path : paths) {
        if (IsAudioFileNameAnyCase(path))
            audio.push_back(path);
        else if (PlaylistFormatForLoad(path) != PlaylistFormat::None)
            playlist = path;
        else
            refused = true;
    }

    // A box runs events: the form may close under it.
    const QPointer<TFrmMain> self(this);
    const auto gone = [&] { return !self || closed_; };
    if (!playlist.empty()) {
        State.DroppedListPath = AbsolutePath(playlist);
        BtnLoadClick();
        if (gone()) return;
    }

    std::vector<int> rows;
    for (const std::string& path : audio) {
        int row = -1;
        for (int r = 0, n = RowCount(); r < n && row < 0; ++r)
            if (State.TrackPath(r) == path) row = r;
        if (row < 0) {
            AppendTrack(TrackDisplayName(path), path);
            row = RowCount() - 1;
        }
        if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
    }
    if (!rows.empty()) {
        const auto mode = State.MediaPlayer->Mode();
        if (mode == ModePlaying || mode == ModeSeeking) State.MediaPlayer->Stop();
        // The opened files in their order, each tried once.
        if (!StartFirstOpening(rows)) {
            DllMsg(kMsgFileMissing);
            if (gone()) return;
        }
    }
    if (refused) DllMsg(kMsgFiletypeNotSupported);
    if (!gone()) NotifyStateChanged();
}

void TFrmMain::TakeHandover(std::vector<std::string> files) {
    if (closed_) return;
    handovers_.push_back(std::move(files));
    // The sender is answered first: what the hand-over shows must not hold it.
    ScheduleHandovers(0);
}

void TFrmMain::ScheduleHandovers(int delayMs) {
    if (handoversScheduled_) return;
    handoversScheduled_ = true;
    QTimer::singleShot(delayMs, this, &TFrmMain::RunHandovers);
}

void TFrmMain::RunHandovers() {
    handoversScheduled_ = false;
    // One that runs now picks up the rest when it is done.
    if (closed_ || handoverRunning_ || handovers_.empty()) return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
        State.DialogOpen) {
        ScheduleHandovers(kHandoverRetryMs);
        return;
    }
    const std::vector<std::string> files = std::move(handovers_.front());
    handovers_.pop_front();
    handoverRunning_ = true;
    const QPointer<TFrmMain> self(this);
    // The start that handed over may have stored a new setting.
    LoadPlayerSettings();
    RaiseWindow();
    if (!files.empty()) OpenFromDesktop(files);
    if (!self) return;
    handoverRunning_ = false;
    if (!handovers_.empty()) ScheduleHandovers(0);
}
