/*
 * Checks the configuration format in both directions: bytes to a list of actions, settings to
 * exact bytes, and both through a real file. Show turns actions into short strings, so a whole
 * parse compares as one list, and ConfigFolder supplies the temporary folder for the file test.
 * The parser yields actions and not finished settings, so order and repeated keys stay visible,
 * and the round trip applies the actions itself.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ConfigFormat.h"

namespace {

// Actions as text, "KIND value" or "KIND text", so a file reads as one table row.
std::vector<std::string> Show(const std::vector<ConfigAction>& actions) {
    // Indexed by the action's kind, so the order must match the enum's values; a new kind without
    // a name here would read past the end.
    static const char* const kNames[] = {"LOF", "LOF2", "VOL", "HINT", "THEME", "TRAY", "STARTMSG"};
    std::vector<std::string> out;
    for (const auto& a : actions) {
        std::string s = kNames[a.kind];
        s += a.kind == ConfigAction::AddFolder || a.kind == ConfigAction::ListFolder
                 ? " [" + a.text + "]"
                 : " " + std::to_string(a.value);
        out.push_back(s);
    }
    return out;
}

using Lines = std::vector<std::string>;

class ConfigFolder {
  public:
    ConfigFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tw-config-XXXXXX").string();
        // mkdtemp fills in the X characters in place, which is why the template is a writable
        // string. On failure path_ stays empty; the test asserts that it is not, and the
        // destructor then removes nothing.
        if (mkdtemp(tmpl.data())) path_ = tmpl + "/";
    }
    ~ConfigFolder() {
        // With an error_code a failed removal is ignored and not thrown out of the destructor.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace

TEST(ConfigFormat, ReadsLinesInOrder) {
    // Values are cut to a fixed width: VOL takes up to three characters, so 1234 gives 123, and
    // THEME two, so 123 gives 12. One letter is enough for a V, T or S line, but LOG= matches no
    // folder key.
    struct Case {
        const char* what;
        std::string bytes;
        Lines actions;
    } cases[] = {
        {"a file as written",
         "LOF=/home/u/\r\nLOF2=/home/u/lists/\r\nVOL=7\r\nHINT=-1\r\nTRAY=1\r\nTHEME=2\r\n\r\n"
         "// Don't forget to use 'STARTMSG=1' on new builds.\r\n",
         {"LOF [/home/u/]", "LOF2 [/home/u/lists/]", "VOL 7", "HINT 1", "TRAY 1", "THEME 2"}},
        {"keys in any case",
         "lof=/a/\nLof2=/b/\nVol=7\nhint=0\ntheme=3\n",
         {"LOF [/a/]", "LOF2 [/b/]", "VOL 7", "HINT 0", "THEME 3"}},
        {"volume is raw; the bar clamps", "VOL=15", {"VOL 15"}},
        {"volume and theme by position",
         "VOL=1234\nTHEME=123\nV\n",
         {"VOL 123", "THEME 12", "VOL 0"}},
        {"bare VOL= and THEME=", "VOL=\r\nTHEME=\r\n", {"VOL 0", "THEME 0"}},
        {"THEME=7 is kept", "THEME=7", {"THEME 7"}},
        {"any T line turns the tray on", "TRAY=0\nt", {"TRAY 1", "TRAY 1"}},
        {"any S line is the first-run line", "STARTMSG=1\nsomething", {"STARTMSG 1", "STARTMSG 1"}},
        {"empty LOF= sets an empty folder", "LOF=\r\nLOF2=", {"LOF []", "LOF2 []"}},
        {"LOF2 without '=' takes from character 6", "LOF2/x/y", {"LOF2 [x/y]"}},
        {"lines shorter than a key, or of no key", "LO\r\n\r\n// x\r\nLOG=1\r\n", {}},
        {"no final line end, CR-only ends", "VOL=3\rHINT=0", {"VOL 3", "HINT 0"}},
        {"hint words and numbers",
         "HINT=True\nHINT=false\nHINT=tRUE\nHINT=5\nHINT=0.0\n",
         {"HINT 1", "HINT 0", "HINT 1", "HINT 1", "HINT 0"}},
        {"a hint value that is not a boolean is false",
         "HINT=yes\nHINT=\nHINT=-1x\nVOL=2",
         {"HINT 0", "HINT 0", "HINT 0", "VOL 2"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(ParseConfig(c.bytes)), c.actions) << c.what;

    // The folder has 40001 characters and comes back as 34996 or 34995. Adding the 4 of "LOF=" or
    // the 5 of "LOF2=" gives 35000 both times, so the limit is on the whole line.
    const std::string longFolder = "/" + std::string(40000, 'f');
    const auto actions = ParseConfig("LOF=" + longFolder + "\nLOF2=" + longFolder);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].text.size(), 34996u);
    EXPECT_EQ(actions[1].text.size(), 34995u);
}

TEST(ConfigFormat, WritesExactLines) {
    ConfigSettings s;
    // Default settings have no folders, so the fallback is written for both. A true hint is
    // written as -1, and a tray that is off gets no line.
    EXPECT_EQ(FormatConfig(s, "/home/u/"),
              "LOF=/home/u/\r\nLOF2=/home/u/\r\nVOL=0\r\nHINT=-1\r\nTHEME=0\r\n\r\n"
              "// Don't forget to use 'STARTMSG=1' on new builds.\r\n");
    // In member order: add folder, list folder, volume, hint, tray, theme.
    s = {"/a/", "/b/", 10, false, true, 7};
    EXPECT_EQ(FormatConfig(s, "/home/u/"),
              "LOF=/a/\r\nLOF2=/b/\r\nVOL=10\r\nHINT=0\r\nTRAY=1\r\nTHEME=7\r\n\r\n"
              "// Don't forget to use 'STARTMSG=1' on new builds.\r\n");
}

TEST(ConfigFormat, FileRoundTrip) {
    ConfigFolder dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string path = dir.Path() + "tunewick/TNWK.config";
    // Starts with a leftover action, so the empty list below proves that the read clears it even
    // when the file is missing.
    std::vector<ConfigAction> actions = {{ConfigAction::Volume, {}, 1}};
    EXPECT_EQ(ReadConfigFile(path, actions), ConfigFileState::Missing);
    EXPECT_TRUE(actions.empty());

    // A first-run line and an empty add folder: neither comes back after a write.
    std::filesystem::create_directories(dir.Path() + "tunewick");
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // the read.
    std::ofstream(path, std::ios::binary)
        << "STARTMSG=1\r\nLOF=\r\nLOF2=/l/\r\nTHEME=7\r\nHINT=0\r\n";
    ASSERT_EQ(ReadConfigFile(path, actions), ConfigFileState::Read);
    ConfigSettings s;
    // STARTMSG has no branch here, and the empty LOF becomes an empty LastAddFolder, which the
    // write replaces with /home/u/.
    for (const auto& a : actions) {
        if (a.kind == ConfigAction::AddFolder) s.LastAddFolder = a.text;
        if (a.kind == ConfigAction::ListFolder) s.LastListFolder = a.text;
        if (a.kind == ConfigAction::Theme) s.ThemeIndex = a.value;
        if (a.kind == ConfigAction::Hint) s.ShowHint = a.value != 0;
    }
    ASSERT_TRUE(WriteConfigFile(path, s, "/home/u/"));
    ASSERT_EQ(ReadConfigFile(path, actions), ConfigFileState::Read);
    EXPECT_EQ(Show(actions), (Lines{"LOF [/home/u/]", "LOF2 [/l/]", "VOL 0", "HINT 0", "THEME 7"}));

    // The folder is made when missing; a folder in the file's place is unreadable.
    EXPECT_TRUE(WriteConfigFile(dir.Path() + "new/sub/TNWK.config", s, "/h/"));
    EXPECT_EQ(ReadConfigFile(dir.Path() + "new", actions), ConfigFileState::Unreadable);
    EXPECT_TRUE(actions.empty());
}
