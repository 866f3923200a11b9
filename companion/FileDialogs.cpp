/*
 * Runs one of three modal file dialogs and hands the choice back as a C string in one static
 * buffer. RunOpenSaveDialog clears the buffer, lets Configure set up the dialog for the kind, and
 * gives the chosen files to StoreSelection, which joins and checks them before Store copies the
 * bytes. Since each call reuses the buffer, a caller has to copy the text it wants to keep.
 */
#include "FileDialogs.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "AudioFileTypes.h"
#include "CentredFileDialog.h"
#include "PlaylistTypes.h"

namespace {
// Plain storage without a destructor: nothing of it outlives the library's unloading.
char resultBuffer[kResultBufferSize];

// Copies text with its NUL into the buffer; false when it does not fit.
bool Store(const QByteArray& text) {
    // The added 1 is the NUL, so with a buffer of 65000 the longest text is 64999 bytes.
    if (static_cast<std::size_t>(text.size()) + 1 > kResultBufferSize) return false;
    std::memcpy(resultBuffer, text.constData(), static_cast<std::size_t>(text.size()));
    resultBuffer[text.size()] = '\0';
    return true;
}

// One full path, or "folder|name1|name2..." for several files of one folder in the
// dialog's order.
bool StoreSelection(const QStringList& files) {
    if (files.isEmpty()) return false;
    QByteArray text;
    qsizetype separators = 0;
    if (files.size() == 1) {
        text = QFile::encodeName(files.first());
    } else {
        const QString folder = QFileInfo(files.first()).path();
        text = QFile::encodeName(folder);
        // Each name is preceded by one separator: a.mp3 and b.mp3 in /m give "/m|a.mp3|b.mp3", two
        // files and two separators. A higher count below means that a path holds one itself.
        separators = files.size();
        for (const QString& file : files) {
            const QFileInfo info(file);
            // The folder is written once for all names, so a file from another folder would come
            // out with a wrong path; the whole selection is refused instead.
            if (info.path() != folder) return false;
            text += '|';
            text += QFile::encodeName(info.fileName());
        }
    }
    // A "|" inside a path would read as a separator to the player.
    if (text.count('|') != separators) return false;
    return Store(text);
}

// "*.mp3 *.mp2 ..." for a name filter.
template <typename Range, typename Extension>
QString Patterns(const Range& types, Extension extension) {
    QStringList patterns;
    for (const auto& type : types) {
        const std::string_view ext = extension(type);
        // The star goes straight before the extension, which must therefore bring its own dot. The
        // size is passed because a string_view need not end in a NUL.
        patterns << QLatin1Char('*') + QString::fromLatin1(ext.data(), qsizetype(ext.size()));
    }
    return patterns.join(QLatin1Char(' '));
}

QString AudioPatterns() {
    return Patterns(kAudioExtensions, [](std::string_view ext) { return ext; });
}

// Relies on the caller to have checked kind: anything other than 1 or 2 is set up as a save
// dialog.
void Configure(CentredFileDialog& dialog, int kind, const char* folder) {
    const bool hasFolder = folder && *folder;
    switch (kind) {
        case 1:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFiles);
            dialog.setNameFilters(
                {QStringLiteral("All Supported Files (%1)").arg(AudioPatterns()),
                 QString::fromLatin1("FLAC, Opus and AAC (*.flac *.opus *.oga *.m4a *.aac)")});
            break;
        case 2:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setNameFilters({QStringLiteral("All Supported Files (%1)")
                                       .arg(Patterns(kPlaylistTypes, [](const PlaylistType& t) {
                                           return t.extension;
                                       }))});
            dialog.setDefaultSuffix(QString::fromLatin1("twkl"));
            break;
        default:  // 3: the folder argument is ignored; the dialog picks its own
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            // Keeps Qt's question before an existing file is chosen for overwriting.
            dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
            QStringList filters;
            // A type with an empty saveFilter can be loaded but is not offered for saving. At
            // least one type needs a filter text, since the first filter is selected below.
            for (const PlaylistType& type : kPlaylistTypes)
                if (!type.saveFilter.empty())
                    filters << QString::fromLatin1(type.saveFilter.data(),
                                                   qsizetype(type.saveFilter.size())) +
                                   QStringLiteral(" (*") +
                                   QString::fromLatin1(type.extension.data(),
                                                       qsizetype(type.extension.size())) +
                                   QLatin1Char(')');
            dialog.setNameFilters(filters);
            dialog.setDefaultSuffix(QString::fromLatin1("twkl"));
            break;
    }
    dialog.selectNameFilter(dialog.nameFilters().first());
    // decodeName is the counterpart of the encodeName used for the result, so folder is read in
    // the same 8-bit encoding.
    if (kind != 3 && hasFolder) dialog.setDirectory(QFile::decodeName(folder));
}
}  // namespace

const char* RunOpenSaveDialog(int kind, const char* folder) {
    // Clears the previous result before folder is read, so folder must not point into this buffer.
    std::memset(resultBuffer, 0, sizeof resultBuffer);
    if (kind < 1 || kind > 3) return kCancelled;
    QStringList files;
    {
        // Destroyed before returning: no object, timer or event of ours is left behind.
        CentredFileDialog dialog;
        Configure(dialog, kind, folder);
        if (dialog.exec() != QDialog::Accepted) return kCancelled;
        files = dialog.selectedFiles();
    }
    // Only kind 1 may return several files; the other two must yield exactly one path.
    if (kind != 1 && files.size() != 1) return kCancelled;
    if (!StoreSelection(files)) {
        std::memset(resultBuffer, 0, sizeof resultBuffer);
        return kCancelled;
    }
    return resultBuffer;
}
