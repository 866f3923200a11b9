/*
 * Keeps string values, addressed by root, key and value name, in two files. Setting and getting
 * both ask IsMciTable first: the extension table is a plain list of lines, read whole and
 * rewritten whole, while other values go through QSettings under the name SettingsKey builds. No
 * state is held here between calls, and failures come back as false.
 */
#include "Registry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace {

// Key components without empty parts, so "a\\b\" and "a\b" name the same key.
QStringList KeyParts(const std::string& key) {
    return QString::fromStdString(key).split(u'\\', Qt::SkipEmptyParts);
}

// Case and stray separators do not matter, so "software\tunewick\mci extensions\" matches too, but
// only under LocalMachine.
bool IsMciTable(RegistryRoot root, const std::string& key) {
    return root == RegistryRoot::LocalMachine &&
           KeyParts(key).join(u'\\').compare(QLatin1String(kMciExtensionsKey),
                                             Qt::CaseInsensitive) == 0;
}

bool HasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

// One QSettings key per value; '/' (the settings separator) and '%' are escaped in every
// part, and "@" stands for the default value as in exported registry files.
QString SettingsKey(RegistryRoot root, const std::string& key, const std::string& valueName) {
    auto escape = [](QString s) {
        // '%' has to go first: the other way round "a/b" would become "a%2Fb" and then "a%252Fb".
        return s.replace(u'%', QLatin1String("%25")).replace(u'/', QLatin1String("%2F"));
    };
    QStringList parts{root == RegistryRoot::ClassesRoot ? QStringLiteral("ClassesRoot")
                                                        : QStringLiteral("LocalMachine")};
    for (const QString& p : KeyParts(key)) parts << escape(p);
    QString name = escape(QString::fromStdString(valueName));
    // A value really named "@" is stored as "%40", which keeps it apart from the default value's
    // "@".
    if (name.startsWith(u'@')) name.replace(0, 1, QLatin1String("%40"));
    parts << (name.isEmpty() ? QStringLiteral("@") : name);
    return parts.join(u'/');
}

QString IniPath() {
    return QString::fromStdString(RegistryFolder()) + "/registry.ini";
}

// Reads the extension table; false only when it exists but cannot be read.
bool ReadTable(QStringList& lines) {
    QFile f(QString::fromStdString(MciExtensionTablePath()));
    // A missing table counts as an empty one, so the first set can create it.
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) return false;
    for (QString line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        lines << line;
    }
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return true;
}

// A line without '=' matches no name, so SetTableEntry carries it over untouched.
bool EntryNameIs(const QString& line, const QString& name) {
    const qsizetype eq = line.indexOf(u'=');
    return eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0;
}

// Update-or-append of one "ext=DeviceType" line, replacing the file atomically.
bool SetTableEntry(const std::string& ext, const std::string& device) {
    // The name ends at the first '=' when read back, and a line break would split the entry in
    // two; an '=' in the device does no harm.
    if (ext.empty() || ext.find('=') != std::string::npos || HasLineBreak(ext) ||
        HasLineBreak(device))
        return false;
    QStringList lines;
    // Going on without the old lines would wipe the other entries at the commit.
    if (!ReadTable(lines)) return false;
    const QString name = QString::fromStdString(ext);
    const QString entry = name + u'=' + QString::fromStdString(device);
    bool placed = false;
    // The first match keeps its place and later ones go: setting mp3 to D in "mp3=A", "ogg=B",
    // "MP3=C" leaves "mp3=D", "ogg=B". After a removal i stays put, as the next line has moved
    // into its place.
    for (qsizetype i = 0; i < lines.size();) {
        if (!EntryNameIs(lines[i], name)) {
            ++i;
        } else if (!placed) {
            lines[i++] = entry;
            placed = true;
        } else {
            lines.removeAt(i);  // one entry per extension
        }
    }
    if (!placed) lines << entry;
    if (!QDir().mkpath(QString::fromStdString(RegistryFolder()))) return false;
    QSaveFile out(QString::fromStdString(MciExtensionTablePath()));
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write((lines.join(u'\n') + u'\n').toUtf8());
    // An earlier failed write also makes commit return false, and the old table then stays in
    // place.
    return out.commit();
}

bool GetTableEntry(const std::string& ext, std::string& device) {
    QStringList lines;
    if (!ReadTable(lines)) return false;
    const QString name = QString::fromStdString(ext);
    for (const QString& line : lines) {
        if (EntryNameIs(line, name)) {
            device = line.mid(line.indexOf(u'=') + 1).toStdString();
            return true;
        }
    }
    return false;
}

}  // namespace

std::string RegistryFolder() {
    return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/tunewick")
        .toStdString();
}

std::string MciExtensionTablePath() {
    return RegistryFolder() + "/mci-extensions";
}

bool RegistrySetValue(RegistryRoot root, const std::string& key, const std::string& valueName,
                      const std::string& data) {
    if (IsMciTable(root, key)) return SetTableEntry(valueName, data);
    if (!QDir().mkpath(QString::fromStdString(RegistryFolder()))) return false;
    QSettings ini(IniPath(), QSettings::IniFormat);
    ini.setValue(SettingsKey(root, key, valueName), QString::fromStdString(data));
    // Writes the file now, so that status can tell of a failure before the call returns.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

bool RegistryGetValue(RegistryRoot root, const std::string& key, const std::string& valueName,
                      std::string& data) {
    if (IsMciTable(root, key)) return GetTableEntry(valueName, data);
    QSettings ini(IniPath(), QSettings::IniFormat);
    const QVariant v = ini.value(SettingsKey(root, key, valueName));
    // An invalid variant means there is no such entry; a stored empty string is valid and gives
    // true.
    if (!v.isValid()) return false;
    data = v.toString().toStdString();
    return true;
}
