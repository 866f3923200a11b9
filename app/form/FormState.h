#pragma once
// The main form's state under its own names. The form owns one; a new form starts from
// these values, so nothing of a previous form survives.
#include <QString>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Canvas.h"
#include "Color.h"
#include "PlayerSettings.h"
#include "TTheme.h"
#include "TrackOrder.h"
#include "TrackCue.h"
#include "TrackRecords.h"

class TMciPlayer;
class TTickTimer;

struct FormState {
    FormState();
    ~FormState();
    FormState(const FormState&) = delete;
    FormState& operator=(const FormState&) = delete;

    std::unique_ptr<TMciPlayer> MediaPlayer;
    std::unique_ptr<TTickTimer> TickTimer;
    QString MenuFontName;

    std::uint8_t ThemeIndex = 0;
    // What the listener's last transport command left: started by play, next, previous,
    // a double-click or the next track; not started after pause, stop or the last track.
    // The window shows it (TFrmMain::ShowTransport): the Play button offers Pause while
    // started.
    bool Started = false;
    // Set by play, cleared by pause and stop: a fresh start from the Play button only
    // when clear.
    std::uint8_t PlayingFlag = 0;
    std::uint8_t RepeatMode = 0;
    std::uint8_t ShuffleMode = 0;
    std::uint8_t ReverseMode = 0;
    std::uint8_t MinToTray = 0;
    // The stored ReplayGain setting (tunewick.conf); TFrmMain::ApplyGainMode derives what
    // the device plays at from it and ShuffleMode.
    ReplayGainSetting ReplayGain = ReplayGainSetting::Auto;
    // A file dialog of the form is open (DialogScope).
    std::uint8_t DialogOpen = 0;

    // Index of the track being played or last chosen. Wide: every row can be played.
    int CurrentTrack = 0;
    // How the current track's row was reached, so a file found unplayable only later (its
    // open fails after the command returned, or it stops yielding sound) is passed over by
    // the same rule. Rows removed or cleared since leave it None.
    struct RowWalk {
        enum class Kind : std::uint8_t {
            None,    // a row chosen by itself (double-click): nothing else starts
            Step,    // by FollowingRow from `from` with `step`; `tried` flags rows tried
            Listed,  // the first of `rows` that opens
        };
        Kind kind = Kind::None;
        int from = 0;
        TrackStep step = TrackStep::Next;
        std::vector<char> tried;
        std::vector<int> rows;  // the rows after the current one, still to try
    };
    RowWalk Walk;
    // The track cued to follow CurrentTrack at its end, joined without a gap.
    TrackCue Cue;
    // Record k always describes row k of MP3_List; at least one free record follows the
    // last used.
    TrackRecords TrackList;

    std::string LastAddFolder;
    std::string LastListFolder;
    std::string DroppedListPath;

    // The colours of theme ThemeIndex, which the menus and the hint window paint with too.
    TTheme Theme = ThemeNumber(0);

    int ListMouseX = 0;
    int ListMouseY = 0;

    // The application title: the taskbar text (window title while minimised or hidden)
    // and the tray tip.
    QString ApplicationTitle = QStringLiteral("TNWK");

    // The command line the form loads its playlist from (the last argument wins).
    std::vector<std::string> CommandLineArgs;

    // The shuffle generator, seeded once from the clock at start-up.
    std::mt19937 RandomGenerator;

    // The name and path of record i of TrackList; empty when i lies outside the array.
    // Valid until TrackList next changes.
    std::string_view TrackName(int index) const;
    std::string_view TrackPath(int index) const;
};

// The default folder of the dialogs and the configuration: the user's home, with its '/'.
std::string DefaultFolder();
bool FolderExists(const std::string& folder);
