/*
 * Defines the program-wide variables with their starting values, plus small helpers for reading a
 * record and for folder names. ResetGlobals repeats the starting values by hand, so a value
 * changed in one place must be changed in the other. It leaves the object pointers,
 * CommandLineArgs, MarqueeFont and RandomGenerator as they are.
 */
#include "Globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TFrmMain* FrmMain = nullptr;
TMciPlayer* MediaPlayer = nullptr;
TTickTimer* TickTimer = nullptr;
QImage* MarqueeBitmap = nullptr;
int MarqueeX = 205;
QString MenuFontName;

std::uint8_t ThemeIndex = 0;
std::uint8_t PlayingFlag = 0;
std::uint8_t RepeatMode = 0;
std::uint8_t ShuffleMode = 0;
std::uint8_t ReverseMode = 0;
std::uint8_t MinToTray = 0;
std::uint8_t CommandLineLoad = 0;
std::uint8_t DialogOpen = 0;

int CurrentTrack = 0;
std::vector<PlayList> TrackList;

std::string LastAddFolder;
std::string LastListFolder;
std::string DroppedListPath;

TColor MarqueeBackColor = clGradientInactiveCaption;
TColor ThemeTextColor = clBlack;
TColor ThemeFaceColor = 0xF0CAA6;
TColor ShadowTextColor = clGray;

int ListMouseX = 0;
int ListMouseY = 0;

QString ApplicationTitle = QStringLiteral("TNWK");
std::vector<std::string> CommandLineArgs;
TFont MarqueeFont;
std::mt19937 RandomGenerator;

void ResetGlobals() {
    MarqueeX = 205;
    MenuFontName.clear();
    ThemeIndex = PlayingFlag = RepeatMode = ShuffleMode = ReverseMode = MinToTray = 0;
    CommandLineLoad = DialogOpen = 0;
    CurrentTrack = 0;
    TrackList.clear();
    LastAddFolder.clear();
    LastListFolder.clear();
    DroppedListPath.clear();
    MarqueeBackColor = clGradientInactiveCaption;
    ThemeTextColor = clBlack;
    ThemeFaceColor = 0xF0CAA6;
    ShadowTextColor = clGray;
    ListMouseX = ListMouseY = 0;
    ApplicationTitle = QStringLiteral("TNWK");
}

// The empty record lives until the program ends; a reference into TrackList holds only until that
// vector is cleared or reallocated.
const PlayList& TrackRecord(int index) {
    static const PlayList empty;
    if (index < 0 || static_cast<std::size_t>(index) >= TrackList.size()) return empty;
    return TrackList[static_cast<std::size_t>(index)];
}

std::string DefaultFolder() {
    QString home = QDir::homePath();
    // homePath() has no closing slash unless home is the root: /home/user becomes /home/user/,
    // while / stays as it is.
    if (!home.endsWith('/')) home += '/';
    return QFile::encodeName(home).toStdString();
}

// A plain file of that name, or an empty name, gives false.
bool FolderExists(const std::string& folder) {
    return !folder.empty() &&
           QFileInfo(QFile::decodeName(QByteArray::fromStdString(folder))).isDir();
}
