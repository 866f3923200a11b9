#pragma once
// The program's command line. Options end at "--"; "-h"/"--help" and "-V"/"--version"
// answer without a display; "--new-instance" starts another player even when one runs;
// "--replaygain=MODE" (or "--replaygain MODE") stores the ReplayGain mode, and a MODE that
// is not one of PlayerSettings' words fails the line.
// The toolkit's own options ("-platform xcb", "-style=fusion", ...) are passed on to it.
// Any other word that starts with "-" (but "-" itself) is an unknown option, an error;
// every other argument is a file opened from the desktop.
#include <optional>
#include <string>
#include <vector>

#include "PlayerSettings.h"

class CommandLine {
  public:
    enum class Action { Run, ShowHelp, ShowVersion, Fail };

    // Exit codes of the program's own answers.
    static constexpr int kExitOk = 0;
    static constexpr int kExitNoDisplay = 1;
    static constexpr int kExitUsage = 2;

    // args: the arguments after the program name.
    static CommandLine Parse(const std::vector<std::string>& args);

    static std::string HelpText();
    static std::string VersionText();
    // Relative file names are taken from workingFolder: the player that loads them (this
    // one, or the running one they are handed to) must not read them against its own.
    void MakeFilesAbsolute(const std::string& workingFolder);

    // The short error of a Fail, with the usage line and the hint to --help; ends with a
    // newline.
    std::string ErrorText() const;

    Action action = Action::Run;
    bool newInstance = false;
    std::optional<ReplayGainSetting> replayGain;  // the last one given
    std::vector<std::string> files;
    std::vector<std::string> toolkitOptions;  // with their values, in order
    std::string badOption;                    // the option that made the line fail
    bool missingValue = false;                // badOption lacks the value it takes
    bool invalidValue = false;                // badOption was given a value it does not take
    std::string badValue;                     // that value
};
