/*
 * Keeps at most one cover picture on record per object. Show picks a folder, builds a file name
 * from the process id, a counter and an extension, writes the bytes, and only then stores key,
 * path and URL together. Clear deletes the recorded file and empties all three, and Show calls it
 * before each new write, so a failed write leaves nothing recorded.
 */
#include "CoverArtFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

namespace {
// The file's own signature first, then its stated type; the viewer reads the bytes anyway.
const char* ExtensionFor(const std::string& bytes, const std::string& type) {
    if (bytes.rfind("\xFF\xD8\xFF", 0) == 0) return "jpg";
    if (bytes.rfind("\x89PNG", 0) == 0) return "png";
    if (bytes.rfind("GIF8", 0) == 0) return "gif";
    // A WebP file is a RIFF container: bytes 0 to 3 hold "RIFF", 4 to 7 a size, so the mark starts
    // at 8.
    if (bytes.size() > 12 && bytes.compare(8, 4, "WEBP") == 0) return "webp";
    if (type == "image/jpeg" || type == "image/jpg") return "jpg";
    if (type == "image/png") return "png";
    return "img";
}

bool MakePrivateFolder(const QString& folder) {
    if (!QDir().mkpath(folder)) return false;
    // On a folder the execute bit means entry: without it the owner could not open files inside.
    return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
}  // namespace

CoverArtFile::~CoverArtFile() {
    Clear();
}

QString CoverArtFile::Folder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && MakePrivateFolder(runtime + "/tunewick"))
        return runtime + "/tunewick";
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           "/tunewick/covers";
}

QString CoverArtFile::Show(const QString& key, const std::string& bytes, const std::string& type) {
    if (bytes.empty()) {
        Clear();
        return {};
    }
    // The key alone decides; new bytes under the same key are not looked at. After a failed write
    // path_ is empty, so the same key tries again.
    if (key == key_ && !path_.isEmpty()) return url_;
    Clear();
    const QString folder = Folder();
    if (!MakePrivateFolder(folder)) return {};
    // A new name per track, so a desktop that caches by URL shows the new picture.
    const QString path = folder + QStringLiteral("/cover-%1-%2.%3")
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(++serial_)
                                      .arg(QLatin1String(ExtensionFor(bytes, type)));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // A short write counts as failure, so a cut-off picture is removed and its URL never handed
    // out.
    const bool written = file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
    file.close();
    if (!written) {
        QFile::remove(path);
        return {};
    }
    key_ = key;
    path_ = path;
    url_ = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    return url_;
}

void CoverArtFile::Clear() {
    if (!path_.isEmpty()) QFile::remove(path_);
    key_.clear();
    path_.clear();
    url_.clear();
}
