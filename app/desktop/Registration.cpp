/*
 * Registers the player's file type and OGG device mapping, and opens its help pages. Both
 * registrations write string values through WriteRegValue, which shortens an overlong path and
 * then splits it into key and value name; the file type is afterwards registered with the desktop
 * too. A help request is turned into a page file in the context's folder, and the opener is called
 * only if that file exists.
 */
#include "Registration.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include "DesktopAssociation.h"
#include "TNWK_DLL.h"

namespace {

constexpr std::size_t kMaxPathLength = 255;

// Cuts to at most kMaxPathLength bytes without splitting a UTF-8 character.
std::string CutPath(std::string path) {
    if (path.size() <= kMaxPathLength) return path;
    // path[n] is the first byte to be dropped. While it is a continuation byte the cut lies inside
    // a character, so n moves back: with a two-byte character at bytes 254 and 255, n goes from
    // 255 to 254 and the whole character is dropped.
    std::size_t n = kMaxPathLength;
    while (n > 0 && (static_cast<unsigned char>(path[n]) & 0xC0) == 0x80) --n;
    path.resize(n);
    return path;
}

void OpenIfPresent(const std::string& file, const HelpContext& help) {
    // An empty file name is how HelpTopicFile reports a malformed topic.
    if (file.empty() || !help.open) return;
    const QFileInfo info(QString::fromStdString(file));
    if (info.isFile()) help.open(QUrl::fromLocalFile(info.absoluteFilePath()));
}

}  // namespace

bool WriteRegValue(RegistryRoot root, const std::string& path, const std::string& data) {
    const std::string p = CutPath(path);
    // ".twk\DefaultIcon\" splits into the key ".twk\DefaultIcon" and an empty value name.
    const std::size_t split = p.rfind('\\');
    if (split == std::string::npos) return false;
    return RegistrySetValue(root, p.substr(0, split), p.substr(split + 1), data);
}

void RegisterOggMci(const MessageFunction& message) {
    const bool ok = WriteRegValue(RegistryRoot::LocalMachine,
                                  std::string(kMciExtensionsKey) + "\\ogg", "MPEGVideo");
    const auto index = static_cast<std::uint8_t>(ok ? CatalogueMessage::OggRegistered
                                                    : CatalogueMessage::OggNotRegistered);
    if (message)
        message(index);
    else
        DllMsg(index);
}

void RegisterFileType(const std::string& ext, const std::string& programPath) {
    const std::string program =
        programPath.empty() ? QCoreApplication::applicationFilePath().toStdString() : programPath;
    // Results are ignored: the association is attempted whatever the registry gives.
    WriteRegValue(RegistryRoot::ClassesRoot, "." + ext + "\\DefaultIcon\\", program + ",0");
    // The inner quotes keep a program path or file name with spaces as one argument.
    WriteRegValue(RegistryRoot::ClassesRoot, "." + ext + "\\shell\\open\\command\\",
                  "\"" + program + "\" \"%1\"");
    RegisterDesktopAssociation(ext, program);
}

std::string HelpFolderFor(const std::string& programFolder) {
    const QDir dir(QString::fromStdString(programFolder));
    const QString beside = dir.filePath(QStringLiteral("help"));
    // cleanPath resolves the "..": from /usr/bin this gives /usr/share/tunewick/help.
    const QString installed =
        QDir::cleanPath(dir.filePath(QStringLiteral("../share/tunewick/help")));
    if (!QFileInfo(beside).isDir() && QFileInfo(installed).isDir()) return installed.toStdString();
    return beside.toStdString();
}

HelpContext DefaultHelpContext() {
    return {HelpFolderFor(QCoreApplication::applicationDirPath().toStdString()),
            [](const QUrl& url) { QDesktopServices::openUrl(url); }};
}

std::string HelpTopicFile(const std::string& folder, const std::string& topic) {
    static const std::string prefix = "::/";
    if (topic.compare(0, prefix.size(), prefix) != 0) return {};
    const std::string page = topic.substr(prefix.size());
    // A page is a plain file name inside the help folder.
    if (page.empty() || page.front() == '.' || page.find('/') != std::string::npos) return {};
    return folder + "/" + page;
}

void OpenHelpTopic(const std::string& topic, const HelpContext& help) {
    OpenIfPresent(HelpTopicFile(help.folder, topic), help);
}

void OpenHelpFile(const HelpContext& help) {
    OpenIfPresent(help.folder + "/index.htm", help);
}
