#include "MprisService.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include "MprisBackend.h"
#include "MprisPlayerAdaptor.h"
#include "MprisRootAdaptor.h"

namespace {
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// Tags are the file's own, of any length: the bus gets a sane share of each.
constexpr qsizetype kMaxTagChars = 4096;
constexpr qsizetype kMaxArtists = 64;
// A longer path names no file this system can open; its URL would only bloat the bus.
constexpr qsizetype kMaxUrlPathBytes = 64 * 1024;

// At most kMaxTagChars, never half of a surrogate pair.
QString CutTag(QString text) {
    if (text.size() <= kMaxTagChars) return text;
    qsizetype end = kMaxTagChars;
    if (text.at(end - 1).isHighSurrogate()) --end;
    text.truncate(end);
    return text;
}

// A file URL of the path's own bytes: names in no encoding, or an invalid one, keep them.
QString FileUrl(const QByteArray& path) {
    return QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/"));
}
}  // namespace

MprisService::MprisService(MprisBackend& backend, QObject* parent)
    : QObject(parent),
      backend_(backend),
      root_(new MprisRootAdaptor(this)),
      player_(new MprisPlayerAdaptor(this)) {}

MprisService::~MprisService() {
    if (!connection_) return;
    connection_->unregisterObject(kObjectPath);
    connection_->unregisterService(serviceName_);
}

bool MprisService::Start() {
    return Start(QDBusConnection::sessionBus());
}

bool MprisService::Start(const QDBusConnection& connection) {
    if (connection_) return true;
    if (!connection.isConnected()) return false;
    QDBusConnection bus = connection;
    if (!bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors)) return false;
    QString name = kServiceName;
    if (!bus.registerService(name)) {
        name += ".instance" + QString::number(QCoreApplication::applicationPid());
        if (!bus.registerService(name)) {
            bus.unregisterObject(kObjectPath);
            return false;
        }
    }
    connection_ = bus;
    serviceName_ = name;
    announced_ = PlayerProperties();
    return true;
}

void MprisService::NotifyChanged() {
    if (!connection_) return;
    const QVariantMap now = PlayerProperties();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (announced_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    }
    announced_ = now;
    if (changed.isEmpty()) return;
    QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, "org.freedesktop.DBus.Properties",
                                                     "PropertiesChanged");
    signal << QString(kPlayerInterface) << changed << QStringList();
    connection_->send(signal);
}

QString MprisService::TrackId() const {
    if (!backend_.HasTrack()) return kNoTrack;
    return "/org/tunewick/track/" + QString::number(backend_.TrackIndex());
}

QVariantMap MprisService::Metadata() const {
    QVariantMap map;
    map.insert("mpris:trackid", QVariant::fromValue(QDBusObjectPath(TrackId())));
    if (!backend_.HasTrack()) return map;
    map.insert("xesam:title", CutTag(backend_.TrackTitle()));
    if (const QByteArray path = backend_.TrackPath(); path.size() <= kMaxUrlPathBytes)
        map.insert("xesam:url", FileUrl(path));
    map.insert("mpris:length", qlonglong(backend_.LengthUs()));
    // Keys the file's tags do not fill are left out, as MPRIS asks.
    if (QStringList artists = backend_.TrackArtists(); !artists.isEmpty()) {
        if (artists.size() > kMaxArtists) artists.resize(kMaxArtists);
        for (QString& artist : artists) artist = CutTag(artist);
        map.insert("xesam:artist", artists);
    }
    if (const QString album = backend_.TrackAlbum(); !album.isEmpty())
        map.insert("xesam:album", CutTag(album));
    if (const int number = backend_.TrackNumber(); number > 0)
        map.insert("xesam:trackNumber", number);
    if (const QString art = backend_.ArtUrl(); !art.isEmpty()) map.insert("mpris:artUrl", art);
    return map;
}

// Position is left out: MPRIS players announce jumps through Seeked, not its steady change.
QVariantMap MprisService::PlayerProperties() const {
    const bool track = backend_.HasTrack();
    return {
        {"PlaybackStatus", backend_.PlaybackStatus()},
        {"Metadata", Metadata()},
        {"Volume", backend_.Volume()},
        {"CanPlay", track},
        {"CanPause", track},
        {"CanGoNext", track},
        {"CanGoPrevious", track},
        {"CanSeek", track},
    };
}
