// The device rules (modes, end of play, notifications, volume) on the simulated device.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <ostream>
#include <sstream>

#include "SimMediaDevice.h"

// Readable codes in failure messages.
void PrintTo(NotifyCode code, std::ostream* os) {
    static const char* const names[] = {"?", "Successful", "Superseded", "?",      "Aborted",
                                        "?", "?",          "?",          "Failure"};
    *os << (code == NotifyCode::Opened ? "Opened" : names[int(code) < 9 ? int(code) : 0]);
}

namespace {

class SimDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        device_.AddFile("/m/a.mp3", 3000);
        device_.AddFile("/m/b.wav", 2000);
        device_.SetNotifyHandler([this](std::uint16_t id, NotifyCode code) {
            codes_.push_back(code);
            seen_.push_back({device_.Mode(id), device_.Position(id)});
        });
    }
    std::vector<NotifyCode> Delivered() {
        QCoreApplication::sendPostedEvents();
        return codes_;
    }

    SimMediaDevice device_;
    std::vector<NotifyCode> codes_;
    std::vector<std::pair<std::uint8_t, std::uint32_t>> seen_;  // mode, position per note
};

TEST_F(SimDeviceTest, ModesAndPositionFollowTheClock) {
    const std::uint16_t id = device_.Open("/m/a.mp3", "");
    ASSERT_EQ(id, 1);
    EXPECT_EQ(device_.Mode(id), ModeStopped);
    device_.Play(id);
    device_.Advance(1000);
    EXPECT_EQ(device_.Mode(id), ModePlaying);
    EXPECT_EQ(device_.Position(id), 1000u);
    device_.Pause(id);
    device_.Advance(500);
    EXPECT_EQ(device_.Mode(id), ModePaused);
    EXPECT_EQ(device_.Position(id), 1000u);
    device_.Resume(id);
    device_.Advance(500);
    EXPECT_EQ(device_.Position(id), 1500u);
    device_.Stop(id);
    device_.Advance(500);
    EXPECT_EQ(device_.Mode(id), ModeStopped);
    EXPECT_EQ(device_.Position(id), 1500u);
    device_.Seek(id, 2500);
    EXPECT_EQ(device_.Position(id), 2500u);
    device_.Seek(id, 9999);  // clamped to the length
    EXPECT_EQ(device_.Position(id), 3000u);
    device_.Pause(id);  // pausing a stopped device changes nothing
    EXPECT_EQ(device_.Mode(id), ModeStopped);
}

TEST_F(SimDeviceTest, EndOfPlayStaysPlayingAtTheLengthThenNotifiesOnce) {
    const std::uint16_t id = device_.Open("/m/a.mp3", "");
    device_.Play(id);
    device_.Advance(2999);
    EXPECT_EQ(device_.Position(id), 2999u);
    device_.Advance(2000);
    EXPECT_TRUE(codes_.empty()) << "notifications are queued, never delivered inside a call";
    EXPECT_EQ(Delivered(), std::vector<NotifyCode>{NotifyCode::Successful});
    EXPECT_EQ(seen_[0], std::make_pair(std::uint8_t(ModePlaying), 3000u));
    device_.Advance(1000);
    EXPECT_EQ(Delivered().size(), 1u);
    EXPECT_EQ(device_.Mode(id), ModePlaying);
    EXPECT_EQ(device_.Position(id), 3000u);
}

// Runs a script of commands on one id: "play pause advance:5000 seek:10 ...".
void RunScript(SimMediaDevice& d, std::uint16_t id, const std::string& script) {
    std::istringstream words(script);
    for (std::string w; words >> w;) {
        const auto colon = w.find(':');
        const std::string op = w.substr(0, colon);
        const std::uint32_t arg = colon == std::string::npos ? 0 : std::stoul(w.substr(colon + 1));
        if (op == "play")
            d.Play(id);
        else if (op == "stop")
            d.Stop(id);
        else if (op == "pause")
            d.Pause(id);
        else if (op == "resume")
            d.Resume(id);
        else if (op == "seek")
            d.Seek(id, arg);
        else if (op == "close")
            d.Close(id);
        else if (op == "advance")
            d.Advance(arg);
        else if (op == "fail")
            d.FailStreams();
        else
            ADD_FAILURE() << "unknown command " << op;
    }
}

// Every play ends in exactly one notification (each script ends with a close).
TEST_F(SimDeviceTest, EachPlayEndsInOneNotification) {
    using N = NotifyCode;
    const std::vector<std::pair<std::string, std::vector<NotifyCode>>> cases{
        {"stop", {}},
        {"play play", {N::Superseded, N::Aborted}},
        {"play stop", {N::Aborted}},
        {"play seek:10", {N::Aborted}},
        {"play pause stop", {N::Aborted}},
        {"play pause resume advance:5000", {N::Successful}},
        {"play advance:5000 pause resume", {N::Successful}},
        {"play advance:5000 play", {N::Successful, N::Successful}},
        {"play advance:5000 stop play", {N::Successful, N::Successful}},
        {"seek:3000 play", {N::Successful}},
        {"play fail play", {N::Failure, N::Failure}},
    };
    for (const auto& [script, codes] : cases) {
        const std::uint16_t id = device_.Open("/m/a.mp3", "");
        codes_.clear();
        RunScript(device_, id, script + " close");
        EXPECT_EQ(Delivered(), codes) << script;
    }
}

TEST_F(SimDeviceTest, ABrokenStreamStopsAndPlaysNoMore) {
    const std::uint16_t id = device_.Open("/m/a.mp3", "");
    device_.Play(id);
    device_.Advance(700);
    device_.FailStreams();
    EXPECT_EQ(device_.Mode(id), ModeStopped);
    EXPECT_EQ(device_.Position(id), 700u);
    device_.Play(id);
    device_.Advance(700);
    EXPECT_EQ(device_.Mode(id), ModeStopped);
    EXPECT_EQ(device_.Position(id), 700u);
}

TEST_F(SimDeviceTest, UnknownFilesAndTypesFailAndClosedIdsAnswerZero) {
    EXPECT_EQ(device_.Open("/m/none.mp3", ""), 0);
    EXPECT_EQ(device_.Open("/m/a.mp3", "CD"), 0);
    const std::uint16_t a = device_.Open("/m/a.mp3", "");
    const std::uint16_t b = device_.Open("/m/b.wav", "");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    device_.Close(a);
    device_.Play(a);
    EXPECT_EQ(device_.Mode(a), ModeNotReady);
    EXPECT_EQ(device_.Length(a), 0u);
    EXPECT_EQ(device_.Length(b), 2000u);
    EXPECT_EQ(device_.Open("/m/a.mp3", ""), 3);
    EXPECT_TRUE(Delivered().empty());
}

// The last volume set on an open device carries over to the next open; out-of-range
// values are clamped, and a volume for no device changes nothing.
TEST_F(SimDeviceTest, VolumeClampsAndCarriesOverToTheNextOpen) {
    std::uint16_t id = device_.Open("/m/a.mp3", "");
    EXPECT_EQ(device_.StreamVolume(id), 1000);
    device_.SetVolume(id, 300);
    EXPECT_EQ(device_.StreamVolume(id), 300);
    device_.SetVolume(0, 900);
    device_.Close(id);
    id = device_.Open("/m/a.mp3", "");
    EXPECT_EQ(device_.StreamVolume(id), 300);
    device_.SetVolume(id, -5);
    EXPECT_EQ(device_.StreamVolume(id), 0);
    device_.SetVolume(id, 2000);
    EXPECT_EQ(device_.StreamVolume(id), 1000);
}

// The gain mode reaches the open streams at once and every stream opened later.
TEST_F(SimDeviceTest, GainModeReachesOpenAndLaterStreams) {
    const std::uint16_t first = device_.Open("/m/a.mp3", "");
    EXPECT_EQ(device_.StreamGainMode(first), GainMode::Album);
    device_.SetGainMode(GainMode::Track);
    EXPECT_EQ(device_.StreamGainMode(first), GainMode::Track);
    const std::uint16_t second = device_.Open("/m/b.wav", "");
    EXPECT_EQ(device_.StreamGainMode(second), GainMode::Track);
    device_.SetGainMode(GainMode::Off);
    EXPECT_EQ(device_.StreamGainMode(first), GainMode::Off);
    EXPECT_EQ(device_.StreamGainMode(second), GainMode::Off);
    EXPECT_EQ(device_.Log().back(), "SetGainMode off");
}

}  // namespace

// An open still under way answers 0 and keeps the commands: a play, and a seek, take effect
// once the file is ready, which is reported (Opened) before the play's own end.
TEST_F(SimDeviceTest, AnOpenUnderWayKeepsItsCommandsUntilReady) {
    device_.HoldOpens(true);
    const std::uint16_t id = device_.Open("/m/a.mp3", "");
    ASSERT_NE(id, 0);
    EXPECT_TRUE(device_.Opening(id));
    EXPECT_EQ(device_.Length(id), 0u);
    device_.Seek(id, 2500);
    device_.Play(id);
    EXPECT_EQ(device_.Mode(id), ModePlaying);
    EXPECT_EQ(device_.Position(id), 2500u);
    device_.Advance(1000);
    EXPECT_TRUE(Delivered().empty()) << "nothing plays before the file is ready";

    device_.FinishOpens();
    EXPECT_FALSE(device_.Opening(id));
    EXPECT_EQ(device_.Length(id), 3000u);
    EXPECT_EQ(device_.Position(id), 2500u);
    device_.Advance(600);
    EXPECT_EQ(Delivered(), (std::vector<NotifyCode>{NotifyCode::Opened, NotifyCode::Successful}));
}

// How an open under way ends when the file turns out unplayable, or is let go first.
TEST_F(SimDeviceTest, AnOpenUnderWayThatFailsOrIsAbandoned) {
    const struct {
        const char* what;
        std::function<void(std::uint16_t)> meanwhile;
        bool known;  // the file opens once finished
        std::vector<NotifyCode> codes;
    } cases[] = {
        {"fails with a play waiting",
         [&](std::uint16_t id) { device_.Play(id); },
         false,
         {NotifyCode::Failure}},
        {"fails without a play", [](std::uint16_t) {}, false, {NotifyCode::Failure}},
        {"stopped, then opens",
         [&](std::uint16_t id) { device_.Play(id), device_.Stop(id); },
         true,
         {NotifyCode::Aborted, NotifyCode::Opened}},
        {"closed",
         [&](std::uint16_t id) { device_.Play(id), device_.Close(id); },
         true,
         {NotifyCode::Aborted}},
    };
    device_.HoldOpens(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        codes_.clear();
        const std::string path = c.known ? "/m/a.mp3" : "/m/gone.mp3";
        const std::uint16_t id = device_.Open(path, "");
        ASSERT_NE(id, 0);
        c.meanwhile(id);
        device_.FinishOpens();
        device_.Advance(100);
        EXPECT_EQ(Delivered(), c.codes);
        EXPECT_NE(device_.Mode(id), ModePlaying);
        EXPECT_EQ(device_.Position(id), 0u);
        if (!c.known) {
            // A file found unplayable stays open and plays no more.
            codes_.clear();
            device_.Play(id);
            EXPECT_EQ(Delivered(), std::vector<NotifyCode>{NotifyCode::Failure});
            EXPECT_EQ(device_.Mode(id), ModeStopped);
        }
        device_.Close(id);
    }
}
namespace {
// A cued file joins at the end: the first play completes, the cued id plays on with the
// rest of the step and completes in its turn; before the join it takes no stream command.
TEST_F(SimDeviceTest, CuedFileJoinsAtTheEnd) {
    const std::uint16_t a = device_.Open("/m/a.mp3", "");
    device_.Play(a);
    const std::uint16_t b = device_.Cue(a, "/m/b.wav", "");
    ASSERT_NE(b, 0);
    EXPECT_EQ(device_.Mode(b), ModeStopped);
    EXPECT_EQ(device_.Length(b), 2000u);
    device_.Play(b);
    device_.Seek(b, 500);
    device_.Pause(a);
    device_.Resume(a);
    EXPECT_EQ(device_.Mode(b), ModeStopped) << "a cue takes no command before its join";
    EXPECT_EQ(device_.Position(b), 0u);
    device_.Advance(3200);
    EXPECT_EQ(device_.Mode(a), ModePlaying);
    EXPECT_EQ(device_.Position(a), 3000u);
    EXPECT_EQ(device_.Mode(b), ModePlaying);
    EXPECT_EQ(device_.Position(b), 200u);
    EXPECT_EQ(Delivered(), std::vector<NotifyCode>{NotifyCode::Successful});
    device_.Close(a);
    EXPECT_EQ(device_.Mode(b), ModePlaying) << "the ended file's close leaves the joined one";
    device_.Advance(1800);
    EXPECT_EQ(Delivered(),
              (std::vector<NotifyCode>{NotifyCode::Successful, NotifyCode::Successful}));
}

// When a cue is refused, and what undoes one: each case ends with the first file played to
// its end alone (no join) or the cue gone.
TEST_F(SimDeviceTest, CuesRefusedAndDropped) {
    const struct {
        const char* name;
        std::function<std::uint16_t(SimMediaDevice&, std::uint16_t a)> cue;
    } cases[] = {
        {"missing file",
         [](SimMediaDevice& d, std::uint16_t a) { return d.Cue(a, "/m/none.mp3", ""); }},
        {"no such id",
         [](SimMediaDevice& d, std::uint16_t a) { return d.Cue(a + 40, "/m/b.wav", ""); }},
        {"cue of a cue",
         [](SimMediaDevice& d, std::uint16_t a) {
             return d.Cue(d.Cue(a, "/m/b.wav", ""), "/m/b.wav", "");
         }},
        {"after the end",
         [](SimMediaDevice& d, std::uint16_t a) {
             d.Advance(3000);
             return d.Cue(a, "/m/b.wav", "");
         }},
        {"cue closed",
         [](SimMediaDevice& d, std::uint16_t a) {
             const std::uint16_t b = d.Cue(a, "/m/b.wav", "");
             d.Close(b);
             return std::uint16_t(0);
         }},
        {"cue replaced by a missing one",
         [](SimMediaDevice& d, std::uint16_t a) {
             const std::uint16_t b = d.Cue(a, "/m/b.wav", "");
             d.Cue(a, "/m/none.mp3", "");
             return d.Mode(b) == ModeNotReady ? std::uint16_t(0) : b;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint16_t a = device_.Open("/m/a.mp3", "");
        device_.Play(a);
        EXPECT_EQ(c.cue(device_, a), 0);
        device_.Advance(3500);
        EXPECT_EQ(device_.Position(a), 3000u);
        device_.Close(a);
    }
    // Closing the playing file closes its cue: nothing sounds after it.
    const std::uint16_t a = device_.Open("/m/a.mp3", "");
    device_.Play(a);
    const std::uint16_t b = device_.Cue(a, "/m/b.wav", "");
    device_.Close(a);
    EXPECT_EQ(device_.Mode(b), ModeNotReady);
    // A cue that breaks before its join is let go; its file ends alone.
    const std::uint16_t c = device_.Open("/m/a.mp3", "");
    device_.Play(c);
    const std::uint16_t d = device_.Cue(c, "/m/b.wav", "");
    device_.FailStreams();
    EXPECT_EQ(device_.Mode(d), ModeNotReady);
}
}  // namespace
