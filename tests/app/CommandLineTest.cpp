// The command line, parsed and as the real program answers it, with and without a display.
#include <gtest/gtest.h>

#include "CommandLine.h"
#include "PlayerProcess.h"

namespace {

using Action = CommandLine::Action;

// Each row holds the words, then the expected action, new-instance flag and files. Files are still
// collected after an unknown option: "-x" followed by "a.m3u" fails, yet lists a.m3u. Between
// version and help the first one wins, so "-V" before "--help" shows the version.
TEST(CommandLine, OptionsEndAtDoubleDashAndTheRestAreFiles) {
    const struct {
        std::vector<std::string> args;
        Action action;
        bool newInstance;
        std::vector<std::string> files;
    } cases[] = {
        {{}, Action::Run, false, {}},
        {{"a.m3u", "b.pls"}, Action::Run, false, {"a.m3u", "b.pls"}},
        {{"--help"}, Action::ShowHelp, false, {}},
        {{"x.twk", "-h"}, Action::ShowHelp, false, {"x.twk"}},
        {{"--version"}, Action::ShowVersion, false, {}},
        {{"-V", "--help"}, Action::ShowVersion, false, {}},
        {{"--new-instance", "list.m3u"}, Action::Run, true, {"list.m3u"}},
        {{"--", "--help", "--bogus", "-"}, Action::Run, false, {"--help", "--bogus", "-"}},
        {{"--new-instance", "--", "--new-instance"}, Action::Run, true, {"--new-instance"}},
        // "-" alone is a file; any other unknown word with a dash is an error.
        {{"-", "--", "-x"}, Action::Run, false, {"-", "-x"}},
        {{"-x", "a.m3u"}, Action::Fail, false, {"a.m3u"}},
        {{"-platform"}, Action::Fail, false, {}},
        {{"-platformx", "x"}, Action::Fail, false, {"x"}},
        {{"--bogus", "a.m3u"}, Action::Fail, false, {"a.m3u"}},
        {{"--helpme"}, Action::Fail, false, {}},
        {{"a.m3u", "--Help"}, Action::Fail, false, {"a.m3u"}},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        // Names the row in a failure message; the comparisons below would print only the values
        // that differ.
        SCOPED_TRACE(joined);
        const CommandLine line = CommandLine::Parse(c.args);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.newInstance, c.newInstance);
        EXPECT_EQ(line.files, c.files);
    }
    // Of several unknown options the first is the one reported; a later one does not replace it.
    EXPECT_EQ(CommandLine::Parse({"a", "--bogus", "--worse"}).badOption, "--bogus");
}

// The toolkit's own options go to the toolkit, with their values; the files stay ours.
TEST(CommandLine, ToolkitOptionsArePassedOnWithTheirValues) {
    // A value may be the next word ("-platform" "xcb") or follow an equals sign ("-style=fusion").
    // "-reverse" takes none, so b.m3u after it stays a file. After "--" even "-platform" is a file
    // name.
    const CommandLine line =
        CommandLine::Parse({"-platform", "xcb", "a.mp3", "-style=fusion", "--display", ":1",
                            "-reverse", "b.m3u", "--", "-platform", "c"});
    EXPECT_EQ(line.action, Action::Run);
    EXPECT_EQ(line.toolkitOptions, (std::vector<std::string>{"-platform", "xcb", "-style=fusion",
                                                             "--display", ":1", "-reverse"}));
    EXPECT_EQ(line.files, (std::vector<std::string>{"a.mp3", "b.m3u", "-platform", "c"}));
    // "-session" is the last word and so has no value; missingValue tells this failure from an
    // unknown option.
    const CommandLine missing = CommandLine::Parse({"a.mp3", "-session"});
    EXPECT_EQ(missing.action, Action::Fail);
    EXPECT_TRUE(missing.missingValue);
}

// The mode may follow an equals sign or be the next word, its case does not matter ("OFF"), and
// the last of several wins: album and then auto gives auto. With a single dash the option is
// unknown, and whenever the parse fails here the mode stays unset.
TEST(CommandLine, ReplayGainTakesOneOfItsModes) {
    const struct {
        std::vector<std::string> args;
        std::optional<ReplayGainSetting> mode;
        Action action;
    } cases[] = {
        {{"--replaygain=track", "a.mp3"}, ReplayGainSetting::Track, Action::Run},
        {{"--replaygain", "OFF"}, ReplayGainSetting::Off, Action::Run},
        {{"--replaygain=album", "--replaygain=auto"}, ReplayGainSetting::Auto, Action::Run},
        {{"--", "--replaygain=off"}, std::nullopt, Action::Run},
        {{"--replaygain=loud"}, std::nullopt, Action::Fail},
        {{"--replaygain="}, std::nullopt, Action::Fail},
        {{"--replaygain"}, std::nullopt, Action::Fail},
        {{"-replaygain=off"}, std::nullopt, Action::Fail},
    };
    for (const auto& c : cases) {
        // front() needs a word to return, so a row with empty args must not be added to this
        // table.
        SCOPED_TRACE(c.args.front());
        const CommandLine line = CommandLine::Parse(c.args);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.replayGain, c.mode);
    }
    // The whole text is compared, so changing the list of modes or the usage lines means changing
    // this too.
    EXPECT_EQ(CommandLine::Parse({"--replaygain=loud"}).ErrorText(),
              "tunewick: invalid argument 'loud' for '--replaygain'\n"
              "Valid arguments are: auto, track, album, off\n"
              "Usage: tunewick [OPTION]... [FILE]...\n"
              "Try 'tunewick --help' for more information.\n");
    EXPECT_TRUE(CommandLine::Parse({"--replaygain"}).missingValue);
}

TEST(CommandLine, RelativeFilesAreTakenFromTheWorkingFolder) {
    // The folder is put in front as plain text: an absolute name stays as it is, ".." is not
    // resolved, and "-" is treated like any other relative name.
    CommandLine line = CommandLine::Parse({"a.m3u", "/abs/b.pls", "../c.twk", "-"});
    line.MakeFilesAbsolute("/home/me");
    EXPECT_EQ(line.files, (std::vector<std::string>{"/home/me/a.m3u", "/abs/b.pls",
                                                    "/home/me/../c.twk", "/home/me/-"}));
    // The root folder already ends in a slash, so the result must be "/x.m3u" and not "//x.m3u".
    line = CommandLine::Parse({"x.m3u"});
    line.MakeFilesAbsolute("/");
    EXPECT_EQ(line.files, std::vector<std::string>{"/x.m3u"});
}

// The program's own answers need no display: run them where none is.
class ProgramCommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing program is
        // reported once, as what it is.
        ASSERT_TRUE(QFileInfo(BuiltProgram("tunewick")).isExecutable());
        // The test main sets QT_QPA_PLATFORM to offscreen when it is empty, and under that
        // platform Qt starts without a display server. With all three variables gone, a run that
        // needs a window must fail.
        home_.Env().remove("QT_QPA_PLATFORM");
        home_.Env().remove("DISPLAY");
        home_.Env().remove("WAYLAND_DISPLAY");
    }
    // GoogleTest builds a new fixture object for each test, so each test has its own PlayerHome.
    PlayerHome home_;
};

TEST_F(ProgramCommandLine, HelpAndVersionExitZeroWithoutDisplay) {
    for (const char* option : {"--help", "-h"}) {
        QByteArray out, err;
        // The file before the option must not keep the help from being shown.
        EXPECT_EQ(home_.Run("tunewick", {"list.m3u", option}, &out, &err), 0) << option;
        EXPECT_TRUE(out.startsWith("Usage: tunewick [OPTION]... [FILE]...\n")) << out.data();
        EXPECT_TRUE(out.contains("--new-instance"));
        EXPECT_TRUE(out.contains("--replaygain=MODE"));
        EXPECT_TRUE(err.isEmpty()) << err.data();
    }
    for (const char* option : {"--version", "-V"}) {
        QByteArray out, err;
        EXPECT_EQ(home_.Run("tunewick", {option}, &out, &err), 0) << option;
        // The comparison is exact: the adjacent literals join into name, version and one line end,
        // and anything more on standard output fails.
        EXPECT_EQ(out, "tunewick " TW_VERSION "\n");
        EXPECT_TRUE(err.isEmpty()) << err.data();
    }
    QByteArray out, err;
    EXPECT_EQ(home_.Run("tunewick-query", {"--version"}, &out, &err), 0);
    EXPECT_EQ(out, "tunewick-query " TW_VERSION "\n");
    EXPECT_EQ(home_.Run("tunewick-query", {"-V"}, &out, &err), 0);
}

// Before any display is opened (there is none here), with the usage line.
TEST_F(ProgramCommandLine, UnknownOptionExitsTwoWithTheUsageLine) {
    const struct {
        QStringList args;
        const char* first;
    } cases[] = {
        {{"--bogus", "list.m3u"}, "tunewick: unrecognized option '--bogus'\n"},
        {{"list.m3u", "-x"}, "tunewick: unrecognized option '-x'\n"},
        {{"-platform"}, "tunewick: option requires an argument -- '-platform'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        QByteArray out, err;
        // A bad command line gives 2, while a start that finds no display gives 1 in the tests
        // below. Getting 2 here therefore also shows that the words were checked first.
        EXPECT_EQ(home_.Run("tunewick", c.args, &out, &err), 2);
        EXPECT_TRUE(out.isEmpty());
        EXPECT_EQ(err, QByteArray(c.first) +
                           "Usage: tunewick [OPTION]... [FILE]...\n"
                           "Try 'tunewick --help' for more information.\n");
    }
}

// A good mode is stored before anything else (here the start then finds no display); a
// bad one stores nothing and ends the start. The configuration file is left as it was.
TEST_F(ProgramCommandLine, ReplayGainModeIsStoredBesideTheConfiguration) {
    const QString settings = home_.Path("config/tunewick/tunewick.conf");
    const QByteArray config = home_.Config();
    QByteArray out, err;
    EXPECT_EQ(home_.Run("tunewick", {"--replaygain=loud"}, &out, &err), 2);
    EXPECT_TRUE(err.startsWith("tunewick: invalid argument 'loud' for '--replaygain'\n"))
        << err.data();
    EXPECT_FALSE(QFile::exists(settings));

    // The comment and the unknown key around the mode show that a save replaces that one line and
    // keeps the others, in their order.
    PlayerHome::WriteFile(settings, "# mine\nreplaygain=album\nlater=1\n");
    EXPECT_EQ(home_.Run("tunewick", {"--replaygain=track"}, &out, &err), 1) << err.data();
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "# mine\nreplaygain=track\nlater=1\n");
    EXPECT_EQ(home_.Run("tunewick", {"--replaygain", "bogus"}, &out, &err), 2);
    // The first readAll left the position at the end, so without this the second would return
    // nothing.
    file.seek(0);
    EXPECT_EQ(file.readAll(), "# mine\nreplaygain=track\nlater=1\n");
    EXPECT_EQ(home_.Config(), config);
}

TEST_F(ProgramCommandLine, NoDisplayGivesOneLineAndExitOne) {
    struct Case {
        const char* name;
        const char* display;  // nullptr: unset
        QStringList args;
    };
    // In the last row the exit code is the proof: "--help" taken as an option would print the help
    // and exit 0, not 1.
    const Case cases[] = {
        {"no display at all", nullptr, {}},
        {"a display nobody serves", ":4711", {"list.m3u"}},
        {"double dash makes --help a file", nullptr, {"--", "--help"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one environment, so each one sets or removes DISPLAY; otherwise ":4711"
        // from the second would still be there for the third.
        if (c.display)
            home_.Env().insert("DISPLAY", c.display);
        else
            home_.Env().remove("DISPLAY");
        QByteArray out, err;
        EXPECT_EQ(home_.Run("tunewick", c.args, &out, &err), 1) << err.data();
        EXPECT_TRUE(err.startsWith("tunewick: cannot open a display")) << err.data();
        // One line end in all, and that one last, means a single complete line; an added message
        // from the toolkit would fail here.
        EXPECT_EQ(err.count('\n'), 1) << err.data();
        EXPECT_TRUE(err.endsWith('\n'));
    }
}

}  // namespace
