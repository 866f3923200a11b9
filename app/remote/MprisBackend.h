#pragma once
// What the desktop's media-player interface needs of the player. The main form
// implements it; every call arrives on the UI thread.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class MprisBackend {
  public:
    virtual ~MprisBackend() = default;

    virtual QString PlaybackStatus() const = 0;  // "Playing", "Paused" or "Stopped"
    virtual bool HasTrack() const = 0;
    virtual int TrackIndex() const = 0;
    // The file's title tag, else the display name without its leading blank.
    virtual QString TrackTitle() const = 0;
    virtual QByteArray TrackPath() const = 0;  // the path's bytes, in no encoding
    // From the open file's tags: empty (0) when it carries none.
    virtual QStringList TrackArtists() const = 0;
    virtual QString TrackAlbum() const = 0;
    virtual int TrackNumber() const = 0;
    virtual QString ArtUrl() const = 0;  // a file URL of the cover picture
    virtual qint64 LengthUs() const = 0;
    virtual qint64 PositionUs() const = 0;
    virtual double Volume() const = 0;  // 0..1

    virtual void SetVolume(double volume) = 0;
    virtual void PlayPause() = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual void Next() = 0;
    virtual void Previous() = 0;
    virtual void SetPosition(qint64 us) = 0;
    virtual void Raise() = 0;
    virtual void Quit() = 0;
};
