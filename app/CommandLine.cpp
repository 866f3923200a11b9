#include "CommandLine.h"

#ifndef TW_VERSION
#define TW_VERSION "unknown"
#endif

CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
    CommandLine line;
    bool options = true;
    for (const std::string& arg : args) {
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--help" || arg == "-h")) {
            // The first of help and version wins; a later unknown option is not reported.
            if (line.action == Action::Run) line.action = Action::ShowHelp;
        } else if (options && (arg == "--version" || arg == "-V")) {
            if (line.action == Action::Run) line.action = Action::ShowVersion;
        } else if (options && arg == "--new-instance") {
            line.newInstance = true;
        } else if (options && arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            if (line.action == Action::Run) {
                line.action = Action::Fail;
                line.badOption = arg;
            }
        } else {
            line.files.push_back(arg);
        }
    }
    return line;
}

void CommandLine::MakeFilesAbsolute(const std::string& workingFolder) {
    const std::string prefix =
        workingFolder.empty() || workingFolder.back() != '/' ? workingFolder + "/" : workingFolder;
    for (std::string& file : files)
        if (!file.empty() && file.front() != '/') file = prefix + file;
}

std::string CommandLine::HelpText() {
    return "Usage: tunewick [OPTION]... [PLAYLIST]\n"
           "A small skinned audio player. PLAYLIST (a TWK, M3U or PLS file) is loaded at\n"
           "start; when several files are given, the last one is loaded. When a player is\n"
           "already running, the playlist is handed to it and its window is raised.\n"
           "\n"
           "  -h, --help          show this help and exit\n"
           "  -V, --version       show the version and exit\n"
           "      --new-instance  start another player even when one is running\n"
           "      --              end of options: every later argument is a file\n"
           "\n"
           "Exit status: 0 on success, 1 when no display can be opened, 2 for a wrong\n"
           "command line. See tunewick(1) for the keys and files.\n";
}

std::string CommandLine::VersionText() {
    return "tunewick " TW_VERSION "\n";
}

std::string CommandLine::ErrorText() const {
    return "tunewick: unrecognized option '" + badOption +
           "'\nTry 'tunewick --help' for more information.\n";
}
