/*
 * Declares the player interface that Qt puts on D-Bus: the properties become readable state, the
 * public slots become methods and the signal is broadcast. It keeps no playback state itself; what
 * can change is fetched through service_ at each read.
 */
#pragma once
// org.mpris.MediaPlayer2.Player: playback state, the current track and transport calls,
// all forwarded to the backend.
#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

class MprisService;

class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(bool CanGoNext READ HasTrack)
    Q_PROPERTY(bool CanGoPrevious READ HasTrack)
    Q_PROPERTY(bool CanPlay READ HasTrack)
    Q_PROPERTY(bool CanPause READ HasTrack)
    Q_PROPERTY(bool CanSeek READ HasTrack)
    Q_PROPERTY(bool CanControl READ CanControl)

  public:
    // The service is also the QObject parent, which is how Qt finds the adaptor when the service
    // is registered, and which deletes it along with the service.
    explicit MprisPlayerAdaptor(MprisService* service);

    QString PlaybackStatus() const;
    // Serves Rate, MinimumRate and MaximumRate alike, so clients see a range with no other speed
    // in it.
    double Rate() const { return 1.0; }
    void SetRate(double) {}  // one speed only
    QVariantMap Metadata() const;
    double Volume() const;
    void SetVolume(double volume);
    qlonglong Position() const;
    // Backs five of the Can properties, so they switch together when a track appears or goes.
    bool HasTrack() const;
    bool CanControl() const { return true; }

  public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong Offset);
    // Takes an absolute place in microseconds, whereas Seek takes a signed distance.
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);

  signals:
    void Seeked(qlonglong Position);

  private:
    MprisService* service_;
};
