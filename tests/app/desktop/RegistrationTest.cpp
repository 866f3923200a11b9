// Registry values written through WriteRegValue, and the OGG device mapping.
#include <gtest/gtest.h>

#include <QDir>
#include <string>
#include <vector>

#include "Registration.h"
#include "Registry.h"
#include "XdgHome.h"

namespace {

// Writes values by one combined path and reads them back by separate key and name, so the split is
// checked from the reader's side. Each test starts with its own XdgHome, whose config folder some
// tests inspect or make unwritable. Values below the MCI extensions key of LocalMachine land in a
// text table, which Table returns as raw bytes; the other values are read back through Get. Get
// turns an absent value into "<missing>", so it cannot be mistaken for one that is present but
// empty.
std::string Get(RegistryRoot root, const std::string& key, const std::string& name) {
    std::string data;
    return RegistryGetValue(root, key, name, data) ? data : "<missing>";
}

// The bytes come back unparsed, so comparisons also pin line order, letter case and line endings.
QByteArray Table() {
    return XdgHome::Read(QString::fromStdString(MciExtensionTablePath()));
}

TEST(WriteRegValue, SplitsAtTheLastBackslash) {
    XdgHome home;
    struct Case {
        std::string path, key, name;
    };
    const std::vector<Case> cases = {
        {".twk\\DefaultIcon\\", ".twk\\DefaultIcon", ""},  // trailing '\': default value
        {".twk\\shell\\open\\command\\", ".twk\\shell\\open\\command", ""},
        {"Software\\Other\\Name", "Software\\Other", "Name"},
        {"Top\\@", "Top", "@"},  // a value named "@" is not the default value
        {"Top\\", "Top", ""},
        {"Slashes\\a/b", "Slashes", "a/b"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteRegValue(RegistryRoot::ClassesRoot, c.path, "data of " + c.path))
            << c.path;
    }
    // Reading starts after the last write, so a write that overwrote an earlier one would show.
    // "Top\@" and "Top\" share the key Top and differ only in the value name.
    for (const Case& c : cases) {
        EXPECT_EQ(Get(RegistryRoot::ClassesRoot, c.key, c.name), "data of " + c.path) << c.path;
    }
    // The roots are separate.
    EXPECT_EQ(Get(RegistryRoot::LocalMachine, "Top", ""), "<missing>");
    // A forward slash does not separate keys: "a/b" above is one value name under Slashes.
    EXPECT_EQ(Get(RegistryRoot::ClassesRoot, "Slashes\\a", "b"), "<missing>");
}

TEST(WriteRegValue, PathWithoutBackslashTouchesNothing) {
    XdgHome home;
    EXPECT_FALSE(WriteRegValue(RegistryRoot::ClassesRoot, "NoSeparator", "x"));
    EXPECT_FALSE(WriteRegValue(RegistryRoot::LocalMachine, "", "x"));
    // Refused writes must not leave even an empty file or folder behind.
    EXPECT_TRUE(QDir(home.Config()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

TEST(WriteRegValue, PathIsCutTo255Characters) {
    XdgHome home;
    // The value name loses what lies beyond character 255.
    EXPECT_TRUE(WriteRegValue(RegistryRoot::ClassesRoot, "K\\" + std::string(300, 'x'), "cut"));
    // "K\" uses 2 of the 255 characters, which leaves 253 of the 300 for the name.
    EXPECT_EQ(Get(RegistryRoot::ClassesRoot, "K", std::string(253, 'x')), "cut");
    EXPECT_EQ(Get(RegistryRoot::ClassesRoot, "K", std::string(300, 'x')), "<missing>");

    // A backslash beyond the cut does not count.
    EXPECT_FALSE(WriteRegValue(RegistryRoot::ClassesRoot, std::string(255, 'y') + "\\v", "z"));
    EXPECT_EQ(Get(RegistryRoot::ClassesRoot, std::string(255, 'y'), "v"), "<missing>");

    // Exactly 255 characters are kept whole.
    const std::string exact = "L\\" + std::string(253, 'n');
    EXPECT_TRUE(WriteRegValue(RegistryRoot::ClassesRoot, exact, "whole"));
    EXPECT_EQ(Get(RegistryRoot::ClassesRoot, "L", std::string(253, 'n')), "whole");
}

TEST(WriteRegValue, MciExtensionsKeyWritesTheExtensionTable) {
    XdgHome home;
    XdgHome::Write(QString::fromStdString(MciExtensionTablePath()),
                   "mp3=MPEGVideo\r\nOGG=WaveAudio\n# kept\nwav=WaveAudio\nogg=Sequencer\n");

    const std::string path = std::string(kMciExtensionsKey) + "\\ogg";
    ASSERT_TRUE(WriteRegValue(RegistryRoot::LocalMachine, path, "MPEGVideo"));
    // Writing the same value twice must give the same table as writing it once. The seeded "OGG"
    // line matches "ogg" regardless of case and is rewritten in its place, the later
    // "ogg=Sequencer" line goes, and the CRLF ending of the first line becomes a plain LF.
    ASSERT_TRUE(WriteRegValue(RegistryRoot::LocalMachine, path, "MPEGVideo"));
    // Updated in place, one entry per extension, other lines untouched.
    EXPECT_EQ(Table(), "mp3=MPEGVideo\nogg=MPEGVideo\n# kept\nwav=WaveAudio\n");

    ASSERT_TRUE(WriteRegValue(RegistryRoot::LocalMachine, std::string(kMciExtensionsKey) + "\\mid",
                              "Sequencer"));
    // An extension without an entry is appended after the existing lines.
    EXPECT_EQ(Table(), "mp3=MPEGVideo\nogg=MPEGVideo\n# kept\nwav=WaveAudio\nmid=Sequencer\n");
    EXPECT_EQ(Get(RegistryRoot::LocalMachine, kMciExtensionsKey, "OGG"), "MPEGVideo");

    // The same key below the other root is an ordinary key.
    ASSERT_TRUE(WriteRegValue(RegistryRoot::ClassesRoot, path, "Elsewhere"));
    EXPECT_EQ(Table(), "mp3=MPEGVideo\nogg=MPEGVideo\n# kept\nwav=WaveAudio\nmid=Sequencer\n");
}

TEST(WriteRegValue, ValuesTheTableCannotHoldAreRefused) {
    XdgHome home;
    const std::string key = std::string(kMciExtensionsKey) + "\\";
    EXPECT_FALSE(WriteRegValue(RegistryRoot::LocalMachine, key, "MPEGVideo"));  // no name
    EXPECT_FALSE(WriteRegValue(RegistryRoot::LocalMachine, key + "a=b", "MPEGVideo"));
    // The table holds one name=data pair per line, so a '=' in the name or a line break in the
    // data would read back as something else. This data would add a second entry for mp3.
    EXPECT_FALSE(WriteRegValue(RegistryRoot::LocalMachine, key + "ogg", "MPEG\nmp3=Evil"));
    EXPECT_TRUE(Table().isEmpty());
}

TEST(RegisterOggMci, ReportsSuccessWithMessage6) {
    XdgHome home;
    std::vector<int> shown;
    RegisterOggMci([&](std::uint8_t index) { shown.push_back(index); });
    EXPECT_EQ(shown, std::vector<int>{6});
    EXPECT_EQ(Table(), "ogg=MPEGVideo\n");
}

TEST(RegisterOggMci, ReportsAnUnwritableFolderWithMessage9) {
    XdgHome home;
    home.MakeConfigUnwritable();
    std::vector<int> shown;
    RegisterOggMci([&](std::uint8_t index) { shown.push_back(index); });
    EXPECT_EQ(shown, std::vector<int>{9});
    // The failure is not particular to the extension table: an ordinary key cannot be stored in
    // this folder either.
    EXPECT_FALSE(WriteRegValue(RegistryRoot::ClassesRoot, ".twk\\DefaultIcon\\", "x"));
}

}  // namespace
