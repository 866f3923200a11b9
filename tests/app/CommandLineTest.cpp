// The command line, parsed and as the real program answers it, with and without a display.
#include <gtest/gtest.h>

#include "CommandLine.h"
#include "PlayerProcess.h"

namespace {

using Action = CommandLine::Action;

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
        // Single-dash words other than -h and -V are file names; "--" alone ends options.
        {{"-x", "-", "--"}, Action::Run, false, {"-x", "-"}},
        {{"--bogus", "a.m3u"}, Action::Fail, false, {"a.m3u"}},
        {{"--helpme"}, Action::Fail, false, {}},
        {{"a.m3u", "--Help"}, Action::Fail, false, {"a.m3u"}},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        const CommandLine line = CommandLine::Parse(c.args);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.newInstance, c.newInstance);
        EXPECT_EQ(line.files, c.files);
    }
    EXPECT_EQ(CommandLine::Parse({"a", "--bogus", "--worse"}).badOption, "--bogus");
}

TEST(CommandLine, RelativeFilesAreTakenFromTheWorkingFolder) {
    CommandLine line = CommandLine::Parse({"a.m3u", "/abs/b.pls", "../c.twk", "-"});
    line.MakeFilesAbsolute("/home/me");
    EXPECT_EQ(line.files, (std::vector<std::string>{"/home/me/a.m3u", "/abs/b.pls",
                                                    "/home/me/../c.twk", "/home/me/-"}));
    line = CommandLine::Parse({"x.m3u"});
    line.MakeFilesAbsolute("/");
    EXPECT_EQ(line.files, std::vector<std::string>{"/x.m3u"});
}

// The program's own answers need no display: run them where none is.
class ProgramCommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo(BuiltProgram("tunewick")).isExecutable());
        home_.Env().remove("QT_QPA_PLATFORM");
        home_.Env().remove("DISPLAY");
        home_.Env().remove("WAYLAND_DISPLAY");
    }
    PlayerHome home_;
};

TEST_F(ProgramCommandLine, HelpAndVersionExitZeroWithoutDisplay) {
    for (const char* option : {"--help", "-h"}) {
        QByteArray out, err;
        EXPECT_EQ(home_.Run("tunewick", {"list.m3u", option}, &out, &err), 0) << option;
        EXPECT_TRUE(out.startsWith("Usage: tunewick [OPTION]... [PLAYLIST]\n")) << out.data();
        EXPECT_TRUE(out.contains("--new-instance"));
        EXPECT_TRUE(err.isEmpty()) << err.data();
    }
    for (const char* option : {"--version", "-V"}) {
        QByteArray out, err;
        EXPECT_EQ(home_.Run("tunewick", {option}, &out, &err), 0) << option;
        EXPECT_EQ(out, "tunewick " TW_VERSION "\n");
        EXPECT_TRUE(err.isEmpty()) << err.data();
    }
    QByteArray out, err;
    EXPECT_EQ(home_.Run("tunewick-query", {"--version"}, &out, &err), 0);
    EXPECT_EQ(out, "tunewick-query " TW_VERSION "\n");
    EXPECT_EQ(home_.Run("tunewick-query", {"-V"}, &out, &err), 0);
}

TEST_F(ProgramCommandLine, UnknownLongOptionExitsTwoWithHint) {
    QByteArray out, err;
    EXPECT_EQ(home_.Run("tunewick", {"--bogus", "list.m3u"}, &out, &err), 2);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(err,
              "tunewick: unrecognized option '--bogus'\n"
              "Try 'tunewick --help' for more information.\n");
}

TEST_F(ProgramCommandLine, NoDisplayGivesOneLineAndExitOne) {
    struct Case {
        const char* name;
        const char* display;  // nullptr: unset
        QStringList args;
    };
    const Case cases[] = {
        {"no display at all", nullptr, {}},
        {"a display nobody serves", ":4711", {"list.m3u"}},
        {"double dash makes --help a file", nullptr, {"--", "--help"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.display)
            home_.Env().insert("DISPLAY", c.display);
        else
            home_.Env().remove("DISPLAY");
        QByteArray out, err;
        EXPECT_EQ(home_.Run("tunewick", c.args, &out, &err), 1) << err.data();
        EXPECT_TRUE(err.startsWith("tunewick: cannot open a display")) << err.data();
        EXPECT_EQ(err.count('\n'), 1) << err.data();
        EXPECT_TRUE(err.endsWith('\n'));
    }
}

}  // namespace
