#pragma once
// The player on the session bus as an MPRIS media player (org.mpris.MediaPlayer2.tunewick
// at /org/mpris/MediaPlayer2), so desktop media controls can show and drive it. All
// D-Bus calls reach the backend on the UI thread.
#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>
#include <optional>

class MprisBackend;
class MprisPlayerAdaptor;
class MprisRootAdaptor;

class MprisService : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.tunewick";
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

    explicit MprisService(MprisBackend& backend, QObject* parent = nullptr);
    ~MprisService() override;

    // Registers on the session bus (or the given connection). False, and nothing
    // registered, when there is no bus or the object cannot be exported. When the name
    // is taken by another instance, ".instance<pid>" is appended, as MPRIS allows.
    bool Start();
    bool Start(const QDBusConnection& connection);
    bool IsStarted() const { return connection_.has_value(); }
    QString ServiceName() const { return serviceName_; }

    // Status, track or volume changed: announces the player properties that differ from
    // the last announcement.
    void NotifyChanged();

    // The player's metadata map for the current track.
    QVariantMap Metadata() const;
    // Object path that names the current track.
    QString TrackId() const;

    MprisBackend& Backend() const { return backend_; }

  private:
    QVariantMap PlayerProperties() const;

    MprisBackend& backend_;
    MprisRootAdaptor* root_;
    MprisPlayerAdaptor* player_;
    std::optional<QDBusConnection> connection_;
    QString serviceName_;
    QVariantMap announced_;
};
