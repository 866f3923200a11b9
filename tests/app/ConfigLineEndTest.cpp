// A remembered folder whose name holds a line end (legal in Linux file names) must not
// split the configuration file into lines that read back as other settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigFormat.h"

TEST(ConfigLineEnd, FolderWithLineEndIsWrittenAsTheDefault) {
    const std::string def = "/home/u/";
    for (const std::string bad : {"/m/x\nSTARTMSG=1", "/m/x\rTRAY=1", "/m/\r\nVOL=9", "/m/\n"}) {
        SCOPED_TRACE(bad);
        ConfigSettings s;
        s.LastAddFolder = bad;
        s.LastListFolder = "/lists/" + bad;
        s.Volume = 3;
        const std::vector<ConfigAction> read = ParseConfig(FormatConfig(s, def));
        ASSERT_EQ(read.size(), 5u);  // LOF, LOF2, VOL, HINT, THEME: nothing injected
        EXPECT_EQ(read[0].kind, ConfigAction::AddFolder);
        EXPECT_EQ(read[0].text, def);
        EXPECT_EQ(read[1].kind, ConfigAction::ListFolder);
        EXPECT_EQ(read[1].text, def);
        EXPECT_EQ(read[2].kind, ConfigAction::Volume);
        EXPECT_EQ(read[2].value, 3);
    }
}
