/*
 * Holds the out-of-line parts of the form's state: bounds-checked reads of track names and paths,
 * and the folder helpers used by the dialogs and the configuration.
 */
#include "FormState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "TMciPlayer.h"
#include "TTickTimer.h"

// Defined here because destroying the unique_ptr members needs the complete TMciPlayer and
// TTickTimer, which the header only forward-declares.
FormState::FormState() = default;
FormState::~FormState() = default;

std::string_view FormState::TrackName(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= TrackList.size()) return {};
    return TrackList.Name(static_cast<std::size_t>(index));
}

std::string_view FormState::TrackPath(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= TrackList.size()) return {};
    return TrackList.Path(static_cast<std::size_t>(index));
}

std::string DefaultFolder() {
    QString home = QDir::homePath();
    if (!home.endsWith('/')) home += '/';
    return QFile::encodeName(home).toStdString();
}

bool FolderExists(const std::string& folder) {
    return !folder.empty() &&
           QFileInfo(QFile::decodeName(QByteArray::fromStdString(folder))).isDir();
}
