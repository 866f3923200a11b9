#pragma once
// The program-wide state of the main form's unit, under its own names. Start-up resets
// it (ResetGlobals), so every test can build a fresh form.
#include <QImage>
#include <QString>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Color.h"
#include "PlayList.h"

class TFrmMain;
class TMciPlayer;
class TTickTimer;

extern TFrmMain* FrmMain;
extern TMciPlayer* MediaPlayer;
extern TTickTimer* TickTimer;
extern QImage* MarqueeBitmap;  // the 205 x 30 title strip
extern int MarqueeX;           // x of the scrolling name; 205 restarts it at the right edge
extern QString MenuFontName;

extern std::uint8_t ThemeIndex;
extern std::uint8_t PlayingFlag;
extern std::uint8_t RepeatMode;
extern std::uint8_t ShuffleMode;
extern std::uint8_t ReverseMode;
extern std::uint8_t MinToTray;
extern std::uint8_t CommandLineLoad;
extern std::uint8_t DialogOpen;

// Index of the track being played or last chosen. Wide: every row can be played.
extern int CurrentTrack;
// Record k always describes row k of MP3_List; at least one free record follows the last used.
extern std::vector<PlayList> TrackList;

extern std::string LastAddFolder;
extern std::string LastListFolder;
extern std::string DroppedListPath;

extern TColor MarqueeBackColor;
extern TColor ThemeTextColor;
extern TColor ThemeFaceColor;
extern TColor ShadowTextColor;

extern int ListMouseX;
extern int ListMouseY;

// The application title: the taskbar text (window title while minimised or hidden) and
// the tray tip. "TNWK" from program entry on.
extern QString ApplicationTitle;

// The command line the form loads its playlist from (the last argument wins).
extern std::vector<std::string> CommandLineArgs;

// The title strip's font ("Teen", bold, 8 points).
extern TFont MarqueeFont;
// The shuffle generator, seeded once from the clock at start-up.
extern std::mt19937 RandomGenerator;

// Record i of TrackList, or an empty record when i lies outside the array.
const PlayList& TrackRecord(int index);

// The default folder of the dialogs and the configuration: the user's home, with its '/'.
std::string DefaultFolder();
bool FolderExists(const std::string& folder);

void ResetGlobals();
