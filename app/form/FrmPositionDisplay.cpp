// The 100 ms display tick: progress in whole seconds, and the remaining time and the
// scrolling name in the title strip.
#include "FormState.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"
#include "TSkinProgressBar.h"
#include "TTitleStrip.h"

namespace {
QString TimeText(int remainingMs) {
    // A position past the end shows 0:00 rather than a wrapped time.
    const int r = remainingMs > 0 ? remainingMs / 1000 : 0;
    const int minutes = r / 60;
    const int seconds = r % 60;
    return QString::number(minutes) + (seconds < 10 ? QStringLiteral(":0") : QStringLiteral(":")) +
           QString::number(seconds);
}
}  // namespace

QString TFrmMain::RemainingTimeText() const {
    return TimeText(static_cast<int>(State.MediaPlayer->TrackLength(1)) -
                    static_cast<int>(State.MediaPlayer->Position()));
}

QString TFrmMain::TitleStripText() const {
    if (!State.MediaPlayer) return {};
    const auto mode = State.MediaPlayer->Mode();
    if (mode != ModePlaying && mode != ModePaused) return {};
    // A cleared list leaves a paused device without its row: nothing to read.
    if (State.CurrentTrack < 0 || State.CurrentTrack >= RowCount()) return {};
    const std::string_view raw = State.TrackName(State.CurrentTrack);
    return QString::fromLocal8Bit(raw.data(), qsizetype(raw.size())) + QStringLiteral(", ") +
           RemainingTimeText();
}

void TFrmMain::TimerTick() {
    if (!State.MediaPlayer || closed_) return;
    const auto mode = State.MediaPlayer->Mode();
    if (mode == ModePlaying) {
        const int length = static_cast<int>(State.MediaPlayer->TrackLength(1));
        const int position = static_cast<int>(State.MediaPlayer->Position());
        TitleStrip->Step();
        if (isVisible() && !isMinimized()) {
            if (Progress->Max() != length / 1000) Progress->SetMax(length / 1000);
            if (Progress->Position() != position / 1000) Progress->SetPosition(position / 1000);
            const std::string_view raw = State.TrackName(State.CurrentTrack);
            TitleStrip->ShowPlaying(QString::fromLocal8Bit(raw.data(), qsizetype(raw.size())),
                                    TimeText(length - position));
        }
    } else if (mode != ModePaused) {
        // Paused, the strip and the progress bar keep their state.
        if (Progress->Position() != 0) Progress->SetPosition(0);
        TitleStrip->ShowEmpty();
    }
    ShowTransport();
    // A change that no handler reported still reaches the cue within a tick.
    RefreshCue();
}
