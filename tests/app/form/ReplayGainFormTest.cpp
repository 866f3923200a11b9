// Which ReplayGain the form has the device play at: the stored setting, auto meaning album
// gain in list order and track gain in shuffle; read at start and again on a hand-over.
#include <QFile>

#include "FormFixture.h"
#include "PlayerSettings.h"

namespace {

class ReplayGainFormTest : public FormFixture {
  protected:
    void WriteSettings(const QByteArray& text) {
        QFile f(QString::fromStdString(PlayerSettingsPath()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Starts row 0 and returns the gain mode its stream plays at.
    std::optional<GainMode> StartFirstRow() {
        form->State.ListMouseY = 50;
        form->MP3_List->SetItemIndex(0);
        form->MP3_ListDblClick();
        return device->StreamGainMode(form->State.MediaPlayer->DeviceId());
    }
    std::optional<GainMode> Playing() {
        return device->StreamGainMode(form->State.MediaPlayer->DeviceId());
    }
};

// Shuffle toggled from the keys or the list menu changes what the playing track gets at
// once; a fixed mode stays whatever the order.
TEST_F(ReplayGainFormTest, EachSettingGivesItsGainInOrderAndInShuffle) {
    const struct {
        const char* file;
        GainMode inOrder;
        GainMode shuffled;
    } cases[] = {
        {"", GainMode::Album, GainMode::Track},
        {"replaygain=auto\n", GainMode::Album, GainMode::Track},
        {"replaygain=track\n", GainMode::Track, GainMode::Track},
        {"replaygain=album\n", GainMode::Album, GainMode::Album},
        {"replaygain=off\n", GainMode::Off, GainMode::Off},
    };
    WriteConfig("VOL=0\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteSettings(c.file);
        device = std::make_shared<SimMediaDevice>();
        CreateForm();
        AddTracks(3);
        EXPECT_EQ(StartFirstRow(), c.inOrder);
        form->FormKeyPress('r');
        EXPECT_EQ(Playing(), c.shuffled) << "shuffle by key";
        form->PPop_AllClick(form->PPop_Shuf);
        EXPECT_EQ(Playing(), c.inOrder) << "in order again from the menu";
        form->PPop_AllClick(form->PPop_Shuf);
        form->BtnNextClick();
        EXPECT_EQ(Playing(), c.shuffled) << "the next track in shuffle";
        form.reset();
    }
}

// A second start stores a new mode and hands over: the running player plays at it.
TEST_F(ReplayGainFormTest, HandOverReadsTheSettingsAgain) {
    WriteConfig("VOL=0\r\n");
    CreateForm();
    AddTracks(2);
    EXPECT_EQ(StartFirstRow(), GainMode::Album);
    ASSERT_TRUE(StoreReplayGainSetting(PlayerSettingsPath(), ReplayGainSetting::Off));
    form->TakeHandover({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Playing() == GainMode::Off; }, 2000));
    EXPECT_EQ(device->Log().back(), "SetGainMode off");
}

// The configuration file is written as before: the setting never goes into it.
TEST_F(ReplayGainFormTest, ConfigurationFileKeepsItsBytes) {
    const std::string config =
        "LOF=/a/\r\nLOF2=/b/\r\nVOL=2\r\nHINT=-1\r\nTHEME=1\r\n\r\n"
        "// Don't forget to use 'STARTMSG=1' on new builds.\r\n";
    WriteConfig(config);
    WriteSettings("replaygain=off\n");
    CreateForm();
    form->FormClose();
    EXPECT_EQ(ReadConfig(), config);
}

}  // namespace
