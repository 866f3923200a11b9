#pragma once
// The program's command line. Options come first and end at "--"; "-h"/"--help" and
// "-V"/"--version" answer without a display; "--new-instance" starts another player even
// when one runs. Every other argument is a file, and the last file is the playlist loaded
// at start-up (the others are ignored). An unknown option starting with "--" is an error;
// other arguments starting with "-" are file names.
#include <string>
#include <vector>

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

    // The short error of a Fail, with the hint to --help; ends with a newline.
    std::string ErrorText() const;

    Action action = Action::Run;
    bool newInstance = false;
    std::vector<std::string> files;
    std::string badOption;  // the option that made the line fail
};
