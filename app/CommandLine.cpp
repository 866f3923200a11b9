/*
 * Sorts the argument words in one pass from left to right and builds the texts the program answers
 * with. Parse tries its own options first, then the toolkit's two lists, and takes what is left as
 * files. The action leaves Run at most once, so the first help, version or error decides it, while
 * later words still fill the other fields. ErrorText reads what Parse's fail lambda stored, so it
 * has a meaning only after a Fail. MakeFilesAbsolute changes the parsed files in place.
 */
#include "CommandLine.h"

#include <algorithm>
#include <array>
#include <string_view>

#ifndef TW_VERSION
// Has to be a string literal, quotes included, because VersionText joins it to its neighbours at
// compile time.
#define TW_VERSION "unknown"
#endif

namespace {
// The toolkit's options that this program passes on; the first list takes a value, as the
// next word or after "=".
constexpr std::array<std::string_view, 14> kToolkitValueOptions{"platform",
                                                                "platformpluginpath",
                                                                "platformtheme",
                                                                "plugin",
                                                                "qwindowgeometry",
                                                                "qwindowtitle",
                                                                "qwindowicon",
                                                                "display",
                                                                "geometry",
                                                                "style",
                                                                "stylesheet",
                                                                "session",
                                                                "name",
                                                                "title"};
constexpr std::array<std::string_view, 5> kToolkitFlagOptions{"reverse", "nograb", "dograb", "sync",
                                                              "widgetcount"};

template <std::size_t N>
bool Holds(const std::array<std::string_view, N>& list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

// The option's name without its dashes (the toolkit takes one or two) and without "=value".
std::string_view OptionName(std::string_view arg) {
    // Needs a word of at least two characters that starts with a dash, which Parse has checked:
    // "--style=fusion" and "-style=fusion" both end as "style".
    arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
    // Without an "=", find gives npos and substr takes the whole rest.
    return arg.substr(0, arg.find('='));
}

constexpr const char* kUsageLine = "Usage: tunewick [OPTION]... [FILE]...\n";
constexpr std::string_view kReplayGainOption = "--replaygain";
}  // namespace

CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
    CommandLine line;
    // Once help, version or an earlier error has set the action, a later error changes nothing, so
    // badOption and the fields beside it describe the same word.
    const auto fail = [&line](const std::string& arg, bool missingValue,
                              const std::optional<std::string>& badValue = std::nullopt) {
        if (line.action != Action::Run) return;
        line.action = Action::Fail;
        line.badOption = arg;
        line.missingValue = missingValue;
        // The presence of a value counts, not its text, so the empty one in "--replaygain=" is
        // still reported as invalid.
        line.invalidValue = badValue.has_value();
        line.badValue = badValue.value_or("");
    };
    // The first "--" turns this off for the rest of the line; a second "--" then fails the option
    // tests and is taken as a file.
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--help" || arg == "-h")) {
            // The first of help and version wins; a later unknown option is not reported.
            if (line.action == Action::Run) line.action = Action::ShowHelp;
        } else if (options && (arg == "--version" || arg == "-V")) {
            if (line.action == Action::Run) line.action = Action::ShowVersion;
        } else if (options && arg == "--new-instance") {
            line.newInstance = true;
        } else if (options && (arg == kReplayGainOption ||
                               arg.starts_with(std::string(kReplayGainOption) + "="))) {
            std::string value;
            // A longer word has its "=" right after the option's 12 characters, so
            // "--replaygain=off" is cut at 13 and gives "off".
            if (arg.size() > kReplayGainOption.size()) {
                value = arg.substr(kReplayGainOption.size() + 1);
            } else if (i + 1 < args.size()) {
                // Stepping i keeps the value from being read again as an argument. The next word
                // is taken whatever it is: "--replaygain --help" fails with "--help" as a bad
                // mode.
                value = args[++i];
            } else {
                fail(arg, true);
                continue;
            }
            if (const auto mode = ParseReplayGainSetting(value))
                line.replayGain = mode;
            else
                fail(std::string(kReplayGainOption), false, value);
        } else if (options && arg.size() > 1 && arg.front() == '-') {
            const std::string_view name = OptionName(arg);
            // Tells "-style=fusion", complete in itself, from "-style fusion", which uses up the
            // next word.
            const bool inlineValue = arg.find('=') != std::string::npos;
            if (Holds(kToolkitValueOptions, name)) {
                if (inlineValue) {
                    line.toolkitOptions.push_back(arg);
                } else if (i + 1 < args.size()) {
                    line.toolkitOptions.push_back(arg);
                    // Option and value stay neighbours as two words, just as they were typed.
                    line.toolkitOptions.push_back(args[++i]);
                } else {
                    fail(arg, true);
                }
            } else if (Holds(kToolkitFlagOptions, name) && !inlineValue) {
                line.toolkitOptions.push_back(arg);
            } else {
                // A known flag written with a value, such as "-sync=1", ends here too.
                fail(arg, false);
            }
        } else {
            // Takes plain words, a lone "-", empty arguments and whatever follows "--".
            line.files.push_back(arg);
        }
    }
    return line;
}

void CommandLine::MakeFilesAbsolute(const std::string& workingFolder) {
    // "/home/me" becomes "/home/me/", while "/" stays as it is; an empty folder also gives "/".
    const std::string prefix =
        workingFolder.empty() || workingFolder.back() != '/' ? workingFolder + "/" : workingFolder;
    // Empty names and names from the root are left alone, so after a call with a rooted folder a
    // second call changes nothing.
    for (std::string& file : files)
        if (!file.empty() && file.front() != '/') file = prefix + file;
}

std::string CommandLine::HelpText() {
    return std::string(kUsageLine) +
           "A small skinned audio player. Audio files given join the list and the first\n"
           "of them plays; a playlist (TWK, M3U or PLS) is loaded first, the last one when\n"
           "several are given. When a player is already running, the files are handed to\n"
           "it and its window is raised.\n"
           "\n"
           "  -h, --help          show this help and exit\n"
           "  -V, --version       show the version and exit\n"
           "      --new-instance  start another player even when one is running\n"
           "      --replaygain=MODE\n"
           "                      play ReplayGain from now on as MODE: auto (album gain in\n"
           "                      list order, track gain in shuffle; the default), track,\n"
           "                      album or off\n"
           "      --              end of options: every later argument is a file\n"
           "The toolkit's own options (-platform, -display, -style, ...) are accepted.\n"
           "\n"
           "Exit status: 0 on success, 1 when no display can be opened, 2 for a wrong\n"
           "command line. See tunewick(1) for the keys and files.\n";
}

std::string CommandLine::VersionText() {
    return "tunewick " TW_VERSION "\n";
}

std::string CommandLine::ErrorText() const {
    // Comes before the other two errors because it names both the value and the option:
    // "--replaygain=loud" gives "invalid argument 'loud' for '--replaygain'".
    if (invalidValue)
        return "tunewick: invalid argument '" + badValue + "' for '" + badOption + "'\n" +
               "Valid arguments are: " + kReplayGainWords + "\n" + kUsageLine +
               "Try 'tunewick --help' for more information.\n";
    // Both texts end with an open quote that the return closes after badOption.
    const std::string what =
        missingValue ? "option requires an argument -- '" : "unrecognized option '";
    return "tunewick: " + what + badOption + "'\n" + kUsageLine +
           "Try 'tunewick --help' for more information.\n";
}
