// The player's own settings file beside the configuration file: read, rewritten with
// everything else kept, and stored atomically.
#include <gtest/gtest.h>

#include <QDir>

#include "ConfigFormat.h"
#include "PlayerSettings.h"
#include "XdgHome.h"

namespace {
using Setting = ReplayGainSetting;

// Key and value match in any case with blanks around them, so "  ReplayGain =  ALBUM \r" gives
// Album. In the last row a longer key, a commented-out key and a key without '=' all leave the
// default.
TEST(PlayerSettings, ReadsTheReplayGainModeAndDefaultsToAuto) {
    const struct {
        const char* text;
        Setting expected;
    } cases[] = {
        {"", Setting::Auto},
        {"replaygain=track\n", Setting::Track},
        {"# comment\n  ReplayGain =  ALBUM \r\nother=1\n", Setting::Album},
        {"replaygain=off", Setting::Off},                          // no line end
        {"replaygain=track\nreplaygain=album\n", Setting::Album},  // the last one counts
        {"replaygain=track\nreplaygain=loud\n", Setting::Auto},    // an unknown value: default
        {"replaygainx=off\n#replaygain=off\nreplaygain\n", Setting::Auto},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParsePlayerSettings(c.text).replayGain, c.expected);
    }
}

// With duplicate keys the last line's place is kept and the earlier ones go: album, "# keep",
// track becomes "# keep", off. Other lines keep their "\r\n", and a last line without an end gains
// "\n".
TEST(PlayerSettings, RewritingKeepsEveryOtherLine) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"", "# Tunewick settings: key=value, one a line (see tunewick(1)).\nreplaygain=off\n"},
        {"# mine\nfuture=1\r\n", "# mine\nfuture=1\r\nreplaygain=off\n"},
        {"a=1\nreplaygain=track\nb=2", "a=1\nreplaygain=off\nb=2\n"},
        {"replaygain=album\n# keep\nReplayGain = track\n", "# keep\nreplaygain=off\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        const std::string after = WithSetting(c.before, kReplayGainKey, "off");
        EXPECT_EQ(after, c.after);
        // Reading the result back ties the writer to the parser, beyond the exact text.
        EXPECT_EQ(ParsePlayerSettings(after).replayGain, Setting::Off);
    }
}

// Stored beside the configuration file, whose bytes it never touches.
TEST(PlayerSettings, StoreAndReadRoundTripBesideTheConfiguration) {
    // Must exist before the path is asked for, which is expected under this home's configuration
    // folder.
    XdgHome home;
    const std::string path = PlayerSettingsPath();
    EXPECT_EQ(path, home.Config().toStdString() + "/tunewick/tunewick.conf");
    EXPECT_EQ(ReadPlayerSettings(path).replayGain, Setting::Auto) << "no file yet";
    const QString config = home.Config() + "/tunewick/TNWK.config";
    const QByteArray configBytes = "LOF=/x/\r\nVOL=3\r\nTHEME=2\r\n";
    XdgHome::Write(config, configBytes);

    // The first round creates the file, later ones replace a stored value. Auto comes last, so a
    // leftover Album would show.
    for (const Setting s : {Setting::Track, Setting::Off, Setting::Album, Setting::Auto}) {
        ASSERT_TRUE(StoreReplayGainSetting(path, s));
        EXPECT_EQ(ReadPlayerSettings(path).replayGain, s);
    }
    EXPECT_EQ(XdgHome::Read(config), configBytes);
    // Hidden is needed to list dot-files too. Names come sorted without regard to case, so
    // "TNWK.config" precedes "tunewick.conf".
    EXPECT_EQ(QDir(home.Config() + "/tunewick").entryList(QDir::Files | QDir::Hidden),
              (QStringList{"TNWK.config", "tunewick.conf"}))
        << "a temporary file was left behind";
}

}  // namespace
