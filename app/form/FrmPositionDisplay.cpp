// The 100 ms display tick: progress in whole seconds, the remaining time and the
// scrolling name composed in MarqueeBitmap and copied onto the window once.
#include <QHash>

#include "Globals.h"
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

// The width of a name in the strip's font, measured once per name.
int NameWidth(Canvas& canvas, const QString& name) {
    static QString lastName;
    static TFont lastFont;
    static int lastWidth = 0;
    if (name != lastName || !(canvas.Font == lastFont)) {
        lastName = name;
        lastFont = canvas.Font;
        lastWidth = canvas.TextWidth(name);
    }
    return lastWidth;
}
}  // namespace

void TFrmMain::TimerTick() {
    if (!MediaPlayer || !MarqueeBitmap) return;
    const auto mode = MediaPlayer->Mode();
    if (mode == 2) {
        const int length = static_cast<int>(MediaPlayer->TrackLength(1));
        const int position = static_cast<int>(MediaPlayer->Position());
        MarqueeX = MarqueeX - 1;
        const QString time = TimeText(length - position);
        if (isVisible() && !isMinimized()) {
            if (Progress->Max() != length / 1000) Progress->SetMax(length / 1000);
            if (Progress->Position() != position / 1000) Progress->SetPosition(position / 1000);
            SetApplicationTitle(QStringLiteral("Tunewick"));

            const std::string& raw = TrackRecord(CurrentTrack).Name;
            const QString name = QString::fromLocal8Bit(raw.data(), qsizetype(raw.size()));
            Canvas canvas(MarqueeBitmap);
            canvas.FillRect(TRect{0, 0, 205, 30}, MarqueeBackColor);
            canvas.BrushClear = true;
            canvas.Font = MarqueeFont;
            canvas.Font.Color = ShadowTextColor;
            canvas.TextOut(87, 17, time);
            canvas.TextOut(MarqueeX + 1, 3, name);
            canvas.Font.Color = ThemeTextColor;
            canvas.TextOut(86, 16, time);
            canvas.TextOut(MarqueeX, 2, name);
            stripPending_ = true;
            repaint(0, 0, 205, 28);
            if (NameWidth(canvas, name) + MarqueeX < 2) MarqueeX = 205;
        } else {
            SetApplicationTitle(QStringLiteral("Time: ") + time);
        }
    } else if (mode == 5) {
        // Paused: the strip, the progress bar and MarqueeX keep their state.
    } else {
        MarqueeX = 205;
        SetApplicationTitle(QStringLiteral("Tunewick"));
        if (Progress->Position() != 0) Progress->SetPosition(0);
        MarqueeBitmap->fill(ColorToQColor(MarqueeBackColor));
        if (isVisible() && !isMinimized()) {
            stripPending_ = true;
            repaint(0, 0, 205, 28);
        }
    }
}
