// The MIDI synthesiser plays at the level of ordinary recordings, and a busy tune does not
// clip: decoded through the player's own pipeline, real synthesiser and sound bank.
#include <gtest/gtest.h>

#include <cstdio>

#include "DecodedLevel.h"
#include "MidiFile.h"
#include "TestMedia.h"

namespace {
TEST(MidiLevelTest, PianoChordPeaksWhereRecordingsDo) {
    const std::string path = TestMedia::Get().Write("chord.mid", MidiFile::PianoChord());
    const DecodedLevel level = DecodeLevel(path, GainMode::Album);
    ASSERT_TRUE(level.ok);
    std::printf("[ level ] piano chord, velocity 100: peak %.1f dBFS\n", level.PeakDb());
    EXPECT_GE(level.PeakDb(), -12.0);
    EXPECT_LE(level.PeakDb(), -3.0);
}

TEST(MidiLevelTest, BusyTuneDoesNotClip) {
    const std::string path = TestMedia::Get().Write("busy.mid", MidiFile::BusyTune());
    const DecodedLevel level = DecodeLevel(path, GainMode::Album);
    ASSERT_TRUE(level.ok);
    std::printf("[ level ] busy tune: peak %.2f dBFS\n", level.PeakDb());
    EXPECT_LT(level.Peak(), 1.0);
    // Limited, not merely quiet: it stands near the limiter's ceiling.
    EXPECT_GT(level.PeakDb(), -3.0);
}
}  // namespace
