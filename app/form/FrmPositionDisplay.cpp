// The 100 ms display tick: progress in whole seconds, the remaining time and the
// scrolling name composed in MarqueeBitmap and copied onto the window once.
#include <QHash>

#include "FormState.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"
#include "TSkinProgressBar.h"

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

void TFrmMain::ShapeStripTexts(Canvas& canvas, const QString& name, const QString& time) {
    if (!stripTexts_.name.Holds(name, canvas.Font)) {
        stripTexts_.name = TextRun(name, canvas.Font);
        stripTexts_.nameWidth = canvas.TextWidth(name);
    }
    if (!stripTexts_.time.Holds(time, canvas.Font)) stripTexts_.time = TextRun(time, canvas.Font);
}

QString TFrmMain::RemainingTimeText() const {
    return TimeText(static_cast<int>(State.MediaPlayer->TrackLength(1)) -
                    static_cast<int>(State.MediaPlayer->Position()));
}

void TFrmMain::TimerTick() {
    if (!State.MediaPlayer || !State.MarqueeBitmap) return;
    const auto mode = State.MediaPlayer->Mode();
    if (mode == ModePlaying) {
        const int length = static_cast<int>(State.MediaPlayer->TrackLength(1));
        const int position = static_cast<int>(State.MediaPlayer->Position());
        State.MarqueeX = State.MarqueeX - 1;
        if (isVisible() && !isMinimized()) {
            if (Progress->Max() != length / 1000) Progress->SetMax(length / 1000);
            if (Progress->Position() != position / 1000) Progress->SetPosition(position / 1000);
            const QString time = TimeText(length - position);

            const std::string_view raw = State.TrackName(State.CurrentTrack);
            const QString name = QString::fromLocal8Bit(raw.data(), qsizetype(raw.size()));
            Canvas canvas(State.MarqueeBitmap.get());
            canvas.FillRect(TRect{0, 0, 205, 30}, State.MarqueeBackColor);
            canvas.BrushClear = true;
            canvas.Font = State.MarqueeFont;
            ShapeStripTexts(canvas, name, time);
            canvas.Font.Color = State.ShadowTextColor;
            canvas.TextOut(87, 17, stripTexts_.time);
            canvas.TextOut(State.MarqueeX + 1, 3, stripTexts_.name);
            canvas.Font.Color = State.ThemeTextColor;
            canvas.TextOut(86, 16, stripTexts_.time);
            canvas.TextOut(State.MarqueeX, 2, stripTexts_.name);
            stripPending_ = true;
            repaint(0, 0, 205, 28);
            if (stripTexts_.nameWidth + State.MarqueeX < 2) State.MarqueeX = 205;
        }
    } else if (mode != ModePaused) {
        // Paused, the strip, the progress bar and MarqueeX keep their state.
        State.MarqueeX = 205;
        if (Progress->Position() != 0) Progress->SetPosition(0);
        State.MarqueeBitmap->fill(ColorToQColor(State.MarqueeBackColor));
        if (isVisible() && !isMinimized()) {
            stripPending_ = true;
            repaint(0, 0, 205, 28);
        }
    }
    ShowTransport();
}
