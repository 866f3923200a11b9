/*
 * Declares the D-Bus interface that describes the application itself, as opposed to its playback.
 * Most answers are fixed; the media types are computed, and Raise and Quit act through service_.
 */
#pragma once
// org.mpris.MediaPlayer2: who the player is and what it lets the desktop do.
#include <QDBusAbstractAdaptor>
#include <QStringList>

class MprisService;

class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

  public:
    // The service owns the adaptor as its QObject parent, so service_ needs no null check or
    // delete here.
    explicit MprisRootAdaptor(MprisService* service);

    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    // False tells clients not to look for the optional TrackList interface.
    bool HasTrackList() const { return false; }
    QString Identity() const { return "Tunewick"; }
    // MPRIS expects the desktop file's name without its .desktop ending.
    QString DesktopEntry() const { return QStringLiteral(TW_APP_ID); }
    QStringList SupportedUriSchemes() const { return {"file"}; }
    QStringList SupportedMimeTypes() const;

  public slots:
    void Raise();
    void Quit();

  private:
    MprisService* service_;
};
