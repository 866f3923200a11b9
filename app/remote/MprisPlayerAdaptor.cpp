/*
 * Answers the desktop's player calls by passing them through the service to the backend. Most
 * methods only forward; SetVolume, Seek and SetPosition first check or limit what the caller sent.
 * After a jump within the track the last two emit Seeked, so clients can correct their own idea of
 * the position.
 */
#include "MprisPlayerAdaptor.h"

#include <QtNumeric>
#include <algorithm>
#include <limits>

#include "MprisBackend.h"
#include "MprisService.h"

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisPlayerAdaptor::PlaybackStatus() const {
    return service_->Backend().PlaybackStatus();
}
QVariantMap MprisPlayerAdaptor::Metadata() const {
    return service_->Metadata();
}
double MprisPlayerAdaptor::Volume() const {
    return service_->Backend().Volume();
}
qlonglong MprisPlayerAdaptor::Position() const {
    return service_->Backend().PositionUs();
}
bool MprisPlayerAdaptor::HasTrack() const {
    return service_->Backend().HasTrack();
}

// Limits the value to 0..1: 1.7 arrives as 1 and -0.2 as 0.
void MprisPlayerAdaptor::SetVolume(double volume) {
    // NaN fails both comparisons and becomes silence.
    service_->Backend().SetVolume(volume > 0 ? std::min(volume, 1.0) : 0.0);
}

void MprisPlayerAdaptor::Next() {
    service_->Backend().Next();
}
void MprisPlayerAdaptor::Previous() {
    service_->Backend().Previous();
}
void MprisPlayerAdaptor::Pause() {
    service_->Backend().Pause();
}
void MprisPlayerAdaptor::PlayPause() {
    service_->Backend().PlayPause();
}
void MprisPlayerAdaptor::Stop() {
    service_->Backend().Stop();
}
void MprisPlayerAdaptor::Play() {
    service_->Backend().Play();
}

// Relative to the position: below 0 seeks to 0, past the end goes on to the next track.
void MprisPlayerAdaptor::Seek(qlonglong Offset) {
    MprisBackend& backend = service_->Backend();
    if (!backend.HasTrack() || backend.PlaybackStatus() == QLatin1String("Stopped")) return;
    qlonglong target = 0;
    // A sum too large for 64 bits is pinned to the largest value, which then counts as past the
    // end.
    if (qAddOverflow(backend.PositionUs(), Offset, &target))
        target = Offset > 0 ? std::numeric_limits<qlonglong>::max() : 0;
    // At 225 s of a 230 s track, +10 s gives 235 and moves on, while +5 s lands exactly on the end
    // and still seeks.
    if (target > backend.LengthUs()) {
        backend.Next();
        return;
    }
    backend.SetPosition(std::max<qlonglong>(target, 0));
    // Reports the position read back from the backend, not the one asked for.
    emit Seeked(backend.PositionUs());
}

// Ignored unless it names the current track and a position inside it, as MPRIS asks.
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    MprisBackend& backend = service_->Backend();
    // The id check drops a call meant for a track that has since been replaced.
    if (!backend.HasTrack() || TrackId.path() != service_->TrackId()) return;
    // Both ends are allowed; unlike Seek, a position past the end does not move to the next track.
    if (Position < 0 || Position > backend.LengthUs()) return;
    backend.SetPosition(Position);
    emit Seeked(backend.PositionUs());
}
