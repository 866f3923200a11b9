/*
 * Registers the player for the current user on a freedesktop.org desktop by writing a MIME
 * package, a desktop entry and a line in mimeapps.list. The three writers go through WriteWhole,
 * which makes the folder and replaces the file as a whole. RegisterDesktopAssociation runs them in
 * order and refreshes the databases last, because the tools index what the first two steps wrote.
 * The single writers report failure as false, but RegisterDesktopAssociation passes nothing on to
 * its caller.
 */
#include "DesktopAssociation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <cctype>

#include "AudioFileTypes.h"

namespace {

// Applies to each wait on its own: a tool that hangs can hold the caller through the start, the
// finish and the wait after kill, up to 30 seconds.
constexpr int kToolTimeoutMs = 10000;

bool WriteWhole(const QString& path, const QByteArray& bytes) {
    // QSaveFile does not create folders, so the path is made first; a folder that exists already
    // counts as success.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    // A failed write needs no test here: QSaveFile remembers it, and commit then returns false and
    // leaves the old file in place.
    out.write(bytes);
    return out.commit();
}

// "type;type;..." of every audio type the player takes.
std::string AudioMimeList() {
    std::string list;
    for (std::string_view type : AudioMimeTypes()) (list += type) += ';';
    return list;
}

// The extension goes unescaped into a file name and into XML, so anything but letters and digits,
// such as "/" or "<", is refused. The loop uses unsigned char because isalnum must not get
// negative values.
bool IsPlainExtension(const std::string& ext) {
    if (ext.empty() || ext.size() > 32) return false;
    for (unsigned char c : ext)
        if (!std::isalnum(c)) return false;
    return true;
}

void RunTool(const char* tool, const QString& folder) {
    const QString exe = QStandardPaths::findExecutable(QLatin1String(tool));
    // A tool that is not installed, or a folder that no step has created, is passed over quietly.
    if (exe.isEmpty() || !QFileInfo(folder).isDir()) return;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    // The folder is an argument of its own and no shell is involved, so blanks in it need no
    // quoting.
    p.start(exe, {folder});
    if (!p.waitForStarted(kToolTimeoutMs)) return;
    if (!p.waitForFinished(kToolTimeoutMs)) {
        p.kill();
        // kill does not wait, so this gives the process time to end before p is destroyed.
        p.waitForFinished(kToolTimeoutMs);
    }
}

}  // namespace

std::string UserDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
}

std::string UserConfigFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
}

std::string QuoteExecArgument(const std::string& arg) {
    // Exec quoting: inside double quotes, '"', '`', '$' and '\' take a backslash.
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // The desktop file's own string escaping, then field-code escaping of '%'.
    std::string out;
    // This second pass must follow the quoting, since it doubles the backslashes added there: a$b
    // becomes "a\$b" and then "a\\$b". A "%" becomes "%%" so that it is not read as a field code.
    for (char c : quoted) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '%':
                out += "%%";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool WriteMimePackage(const std::string& ext) {
    if (!IsPlainExtension(ext)) return false;
    const QString e = QString::fromStdString(ext);
    const QString xml = QStringLiteral(
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<mime-info "
                            "xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                            "  <mime-type type=\"%1\">\n"
                            "    <comment>Tunewick playlist</comment>\n"
                            "    <sub-class-of type=\"text/plain\"/>\n"
                            "    <glob pattern=\"*.%2\"/>\n"
                            "  </mime-type>\n"
                            "</mime-info>\n")
                            .arg(QLatin1String(kPlaylistMimeType), e);
    // The extension is part of the file name, so each one has its own package and registering it
    // again overwrites only that.
    return WriteWhole(
        QString::fromStdString(UserDataFolder()) + "/mime/packages/tunewick-" + e + ".xml",
        xml.toUtf8());
}

bool WriteDesktopEntry(const std::string& programPath) {
    // The %f stays outside QuoteExecArgument, which would double its percent sign; the desktop
    // puts the opened file there. AudioMimeList is joined directly to kPlayerMimeTypes, which
    // therefore has to end with its own ";".
    const std::string entry = std::string("[Desktop Entry]\n") +
                              "Type=Application\n"
                              "Name=Tunewick\n"
                              "GenericName=Audio Player\n"
                              "Comment=Small skinned audio player\n"
                              "Icon=tunewick\n"
                              "Exec=" +
                              QuoteExecArgument(programPath) +
                              " %f\n"
                              "Terminal=false\n"
                              "Categories=AudioVideo;Audio;Player;\n"
                              "MimeType=" +
                              std::string(kPlayerMimeTypes) + AudioMimeList() + "\n";
    return WriteWhole(
        QString::fromStdString(UserDataFolder()) + "/applications/" + QLatin1String(kDesktopId),
        QByteArray::fromStdString(entry));
}

// Edits the user's list line by line: the type's entry in the default section is replaced, or
// added when there is none, and the other lines keep their order.
bool SetDefaultApplication(const std::string& mimeType, const std::string& desktopId) {
    const QString path = QString::fromStdString(UserConfigFolder()) + "/mimeapps.list";
    QStringList lines;
    QFile in(path);
    if (in.exists()) {
        // Going on without the old content would replace the whole list with this one entry.
        if (!in.open(QIODevice::ReadOnly)) return false;
        // Text that ends with a line end splits into an extra empty string; the loop below removes
        // it, so the final join adds exactly one line end.
        lines = QString::fromUtf8(in.readAll()).split(u'\n');
        in.close();
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
    }
    const QString type = QString::fromStdString(mimeType);
    const QString entry = type + u'=' + QString::fromStdString(desktopId);
    const QString section = QStringLiteral("[Default Applications]");

    qsizetype start = lines.indexOf(section);
    if (start < 0) {
        if (!lines.isEmpty()) lines << QString();
        lines << section << entry;
    } else {
        qsizetype end = start + 1;  // one past the section's last line
        while (end < lines.size() && !lines[end].trimmed().startsWith(u'[')) ++end;
        qsizetype insertAt = start + 1;
        bool replaced = false;
        for (qsizetype i = start + 1; i < end; ++i) {
            const QString line = lines[i].trimmed();
            // Puts a new entry above the blank lines that close the section. With the header at 0,
            // "a=x" at 1, a blank line at 2 and "[Other]" at 3, end is 3 and the entry goes in at
            // 2.
            if (!line.isEmpty()) insertAt = i + 1;
            const qsizetype eq = line.indexOf(u'=');
            // The test eq > 0 skips lines without "=" or without a key. A match loses its whole
            // old value, even a list of several applications.
            if (eq > 0 && line.left(eq).trimmed() == type) {
                lines[i] = entry;
                replaced = true;
                break;
            }
        }
        if (!replaced) lines.insert(insertAt, entry);
    }
    return WriteWhole(path, (lines.join(u'\n') + u'\n').toUtf8());
}

void RefreshDesktopDatabases() {
    const QString data = QString::fromStdString(UserDataFolder());
    // The tool expects the folder above "packages", not the one WriteMimePackage writes into.
    RunTool("update-mime-database", data + "/mime");
    RunTool("update-desktop-database", data + "/applications");
}

void RegisterDesktopAssociation(const std::string& ext, const std::string& programPath) {
    // Each step stands alone: a failed one does not keep the others from running.
    WriteMimePackage(ext);
    WriteDesktopEntry(programPath);
    // Ties the files together: the type is the one declared in the package, and the id is the
    // desktop entry's file name.
    SetDefaultApplication(kPlaylistMimeType, kDesktopId);
    RefreshDesktopDatabases();
}
