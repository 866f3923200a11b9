#pragma once
// The main form as the desktop's media-player backend: every call runs the form's own
// handlers, the same paths as the media keys.
#include "CoverArtFile.h"
#include "MprisBackend.h"

struct TrackTags;

class TFrmMain;

class FrmMprisBackend : public MprisBackend {
  public:
    explicit FrmMprisBackend(TFrmMain& form) : form_(form) {}

    QString PlaybackStatus() const override;
    bool HasTrack() const override;
    int TrackIndex() const override;
    QString TrackTitle() const override;
    QByteArray TrackPath() const override;
    QStringList TrackArtists() const override;
    QString TrackAlbum() const override;
    int TrackNumber() const override;
    QString ArtUrl() const override;
    qint64 LengthUs() const override;
    qint64 PositionUs() const override;
    double Volume() const override;
    void SetVolume(double volume) override;
    void PlayPause() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void Next() override;
    void Previous() override;
    void SetPosition(qint64 us) override;
    void Raise() override;
    void Quit() override;

  private:
    // The tags of the current track while the device holds it open; null otherwise.
    const TrackTags* CurrentTags() const;

    TFrmMain& form_;
    // Follows the current track whenever the metadata is read.
    mutable CoverArtFile cover_;
};
