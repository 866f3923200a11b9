#include "FrmMprisBackend.h"

#include <QFile>
#include <algorithm>
#include <cmath>

#include "Globals.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"
#include "TSkinTrackBar.h"

namespace {
int Mode() {
    return MediaPlayer ? MediaPlayer->Mode() : 0;
}
}  // namespace

QString FrmMprisBackend::PlaybackStatus() const {
    switch (Mode()) {
        case 2:
            return QStringLiteral("Playing");
        case 5:
            return QStringLiteral("Paused");
        default:
            return QStringLiteral("Stopped");
    }
}

bool FrmMprisBackend::HasTrack() const {
    return form_.RowCount() > 0 && !TrackRecord(CurrentTrack).Name.empty();
}

int FrmMprisBackend::TrackIndex() const {
    return CurrentTrack;
}

QString FrmMprisBackend::TrackTitle() const {
    const std::string& name = TrackRecord(CurrentTrack).Name;
    const std::string title = !name.empty() && name[0] == ' ' ? name.substr(1) : name;
    return QString::fromLocal8Bit(title.data(), qsizetype(title.size()));
}

QString FrmMprisBackend::TrackPath() const {
    return QFile::decodeName(QByteArray::fromStdString(TrackRecord(CurrentTrack).Path));
}

qint64 FrmMprisBackend::LengthUs() const {
    const int m = Mode();
    return (m == 2 || m == 5) ? qint64(MediaPlayer->TrackLength(1)) * 1000 : 0;
}

qint64 FrmMprisBackend::PositionUs() const {
    const int m = Mode();
    return (m == 2 || m == 5) ? qint64(MediaPlayer->Position()) * 1000 : 0;
}

// Position 0 of the volume bar is the loudest, 10 silent.
double FrmMprisBackend::Volume() const {
    return (10 - form_.Volume->Position()) / 10.0;
}

void FrmMprisBackend::SetVolume(double volume) {
    const double v = std::clamp(volume, 0.0, 1.0);
    form_.Volume->SetPosition(10 - static_cast<int>(std::lround(v * 10)));
}

void FrmMprisBackend::PlayPause() {
    form_.wmAppCommand(14);
}

void FrmMprisBackend::Play() {
    if (Mode() != 2) form_.wmAppCommand(14);
}

void FrmMprisBackend::Pause() {
    if (Mode() == 2) form_.wmAppCommand(14);
}

void FrmMprisBackend::Stop() {
    form_.wmAppCommand(13);
}
void FrmMprisBackend::Next() {
    form_.wmAppCommand(11);
}
void FrmMprisBackend::Previous() {
    form_.wmAppCommand(12);
}

void FrmMprisBackend::Seek(qint64 offsetUs) {
    SetPosition(PositionUs() + offsetUs);
}

void FrmMprisBackend::SetPosition(qint64 us) {
    if (Mode() != 2) return;
    const qint64 length = MediaPlayer->TrackLength(1);
    MediaPlayer->Seek(static_cast<std::uint32_t>(std::clamp<qint64>(us / 1000, 0, length)));
    MediaPlayer->Play();
}

void FrmMprisBackend::Raise() {
    if (form_.TrayIcon()) form_.TrayIcon()->hide();
    form_.showNormal();
    form_.activateWindow();
}

void FrmMprisBackend::Quit() {
    form_.close();
}
