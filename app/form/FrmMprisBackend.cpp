/*
 * Answers a desktop's media-player queries from the form's live state and turns its commands into
 * the form's own actions. Transport commands go through wmAppCommand, volume goes through the
 * volume bar, and a new position goes straight to the player. Tag queries pass through
 * CurrentTags, which yields nothing unless the file the player holds is the current track's; the
 * title then falls back to the row's name and the other tag values to empty or 0. Times are the
 * player's milliseconds multiplied to microseconds. The cover file is the only state kept here
 * besides the form reference.
 */
#include "FrmMprisBackend.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "AppCommand.h"
#include "FormState.h"
#include "MediaDevice.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"
#include "TSkinTrackBar.h"

namespace {
// A missing player reads as ModeNotReady, so code that goes on only when playing or paused may use
// MediaPlayer without a null check.
int Mode(const TFrmMain& form) {
    return form.State.MediaPlayer ? form.State.MediaPlayer->Mode() : ModeNotReady;
}
}  // namespace

// Seeking and not ready are reported as Stopped too.
QString FrmMprisBackend::PlaybackStatus() const {
    switch (Mode(form_)) {
        case ModePlaying:
            return QStringLiteral("Playing");
        case ModePaused:
            return QStringLiteral("Paused");
        default:
            return QStringLiteral("Stopped");
    }
}

bool FrmMprisBackend::HasTrack() const {
    return form_.RowCount() > 0 && !form_.State.TrackName(form_.State.CurrentTrack).empty();
}

int FrmMprisBackend::TrackIndex() const {
    return form_.State.CurrentTrack;
}

const TrackTags* FrmMprisBackend::CurrentTags() const {
    const FormState& state = form_.State;
    if (!state.MediaPlayer || !HasTrack() || state.MediaPlayer->Mode() == ModeNotReady)
        return nullptr;
    // After a row was removed, the open file may no longer be the current track's.
    if (state.MediaPlayer->FileName != state.TrackPath(state.CurrentTrack)) return nullptr;
    // Points into the player's own tags, so callers read it at once and keep no copy of the
    // pointer.
    return &state.MediaPlayer->Tags();
}

QString FrmMprisBackend::TrackTitle() const {
    if (const TrackTags* tags = CurrentTags(); tags && !tags->title.empty())
        return QString::fromStdString(tags->title);
    std::string_view title = form_.State.TrackName(form_.State.CurrentTrack);
    // Drops one leading blank at most: " Song" becomes "Song". Row names are decoded in the local
    // 8-bit encoding, whereas tag text is taken as UTF-8.
    if (!title.empty() && title[0] == ' ') title.remove_prefix(1);
    return QString::fromLocal8Bit(title.data(), qsizetype(title.size()));
}

// Raw bytes, undecoded, so a file name that is not valid UTF-8 survives.
QByteArray FrmMprisBackend::TrackPath() const {
    const std::string_view path = form_.State.TrackPath(form_.State.CurrentTrack);
    return QByteArray(path.data(), qsizetype(path.size()));
}

QStringList FrmMprisBackend::TrackArtists() const {
    QStringList artists;
    if (const TrackTags* tags = CurrentTags())
        for (const std::string& artist : tags->artists) artists << QString::fromStdString(artist);
    return artists;
}

QString FrmMprisBackend::TrackAlbum() const {
    const TrackTags* tags = CurrentTags();
    return tags ? QString::fromStdString(tags->album) : QString();
}

int FrmMprisBackend::TrackNumber() const {
    const TrackTags* tags = CurrentTags();
    // Capped before the conversion to int: 3000000000 gives 2147483647 instead of a negative
    // number.
    return tags ? int(std::min<std::uint32_t>(tags->trackNumber, std::numeric_limits<int>::max()))
                : 0;
}

QString FrmMprisBackend::ArtUrl() const {
    const TrackTags* tags = CurrentTags();
    if (!tags) {
        cover_.Clear();
        return {};
    }
    // One open of one file: a reopened track gets a new id, so its cover is written anew.
    const QString key = QString::number(form_.State.MediaPlayer->DeviceId()) + '/' +
                        QString::fromLatin1(TrackPath());
    // Latin-1 maps each byte to one character, so paths with different bytes give different keys.
    // Device 3 with /a/b.mp3 gives "3//a/b.mp3".
    return cover_.Show(key, tags->cover, tags->coverType);
}

// Widened before multiplying, because a signed 32-bit count of microseconds overflows after about
// 35 minutes.
qint64 FrmMprisBackend::LengthUs() const {
    const int m = Mode(form_);
    return (m == ModePlaying || m == ModePaused)
               ? qint64(form_.State.MediaPlayer->TrackLength(1)) * 1000
               : 0;
}

qint64 FrmMprisBackend::PositionUs() const {
    const int m = Mode(form_);
    return (m == ModePlaying || m == ModePaused)
               ? qint64(form_.State.MediaPlayer->Position()) * 1000
               : 0;
}

// Position 0 of the volume bar is the loudest, 10 silent.
double FrmMprisBackend::Volume() const {
    return (10 - form_.Volume->Position()) / 10.0;
}

// Rounds to the nearest of eleven positions: 0.26 sets position 7, which Volume() reads back as
// 0.3.
void FrmMprisBackend::SetVolume(double volume) {
    const double v = std::clamp(volume, 0.0, 1.0);
    form_.Volume->SetPosition(10 - static_cast<int>(std::lround(v * 10)));
}

void FrmMprisBackend::PlayPause() {
    form_.wmAppCommand(kAppCommandMediaPlayPause);
}

// The command is a toggle, so it is sent only when not playing; otherwise Play would pause. Pause
// is guarded the opposite way.
void FrmMprisBackend::Play() {
    if (Mode(form_) != ModePlaying) form_.wmAppCommand(kAppCommandMediaPlayPause);
}

void FrmMprisBackend::Pause() {
    if (Mode(form_) == ModePlaying) form_.wmAppCommand(kAppCommandMediaPlayPause);
}

void FrmMprisBackend::Stop() {
    form_.wmAppCommand(kAppCommandMediaStop);
}
void FrmMprisBackend::Next() {
    form_.wmAppCommand(kAppCommandMediaNextTrack);
}
void FrmMprisBackend::Previous() {
    form_.wmAppCommand(kAppCommandMediaPreviousTrack);
}

void FrmMprisBackend::SetPosition(qint64 us) {
    if (Mode(form_) != ModePlaying) return;
    const qint64 length = form_.State.MediaPlayer->TrackLength(1);
    // Clamped as a signed value first, since a negative position cast straight to unsigned would
    // become a huge one.
    form_.State.MediaPlayer->Seek(
        static_cast<std::uint32_t>(std::clamp<qint64>(us / 1000, 0, length)));
    form_.State.MediaPlayer->Play();
}

void FrmMprisBackend::Raise() {
    form_.RaiseWindow();
}

void FrmMprisBackend::Quit() {
    form_.close();
}
