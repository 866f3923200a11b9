// The extension table: built-in entries, and the user's file read lazily and re-read
// when it changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "MciExtensions.h"
#include "Registry.h"

namespace {

// The table is a single shared instance and the user file sits at one fixed path, so the file is
// removed before and after each test. Otherwise the entries of one test would show up in the
// lookups of the next.
class MciExtensionsTest : public ::testing::Test {
  protected:
    void SetUp() override { Remove(); }
    void TearDown() override { Remove(); }
    static void Remove() {
        // With the error code overload a file that is not there is no failure, which is the usual
        // case in SetUp.
        std::error_code ec;
        std::filesystem::remove(MciExtensions::UserFile(), ec);
    }
    static void WriteTable(const std::string& text) {
        std::filesystem::create_directories(MciExtensions::UserFile().parent_path());
        // Binary mode keeps the CR LF of a test text as written. The temporary stream closes at
        // the end of the statement, so the text is in the file before the next lookup.
        std::ofstream(MciExtensions::UserFile(), std::ios::binary) << text;
    }
    MciExtensions& table_ = MciExtensions::Instance();
};

TEST_F(MciExtensionsTest, BuiltInTableByExtension) {
    // Case does not matter, and what counts is the text after the last dot of the file name:
    // "x.mp3.txt" is a txt, and the dot in the directory of "/a.mp3/noext" gives no type.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"/a/b.mp3", "MPEGVideo"},
        {"/a/B.MP2", "MPEGVideo"},
        {"x.Wma", "MPEGVideo"},
        {"x.ogg", "MPEGVideo"},
        {"x.wav", "WaveAudio"},
        {"x.mid", "Sequencer"},
        {"x.flac", "MPEGVideo"},
        {"x.OPUS", "MPEGVideo"},
        {"x.oga", "MPEGVideo"},
        {"x.m4a", "MPEGVideo"},
        {"x.aac", "MPEGVideo"},
        {"x.ape", ""},
        {"noext", ""},
        {"/a.mp3/noext", ""},
        {"x.", ""},
        {"x.mp3.txt", ""},
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(table_.TypeFor(path), type) << path;
}

TEST_F(MciExtensionsTest, UserFileExtendsAndOverridesAndIsReReadWhenChanged) {
    EXPECT_EQ(table_.TypeFor("x.ape"), "");
    // The good lines carry a CR, spaces around both parts and a key in capitals. The two malformed
    // lines must not spoil the entries around them, nor the built-in wav.
    WriteTable("ape=MPEGVideo\r\n MP3 = Sequencer\nnot a line\n=WaveAudio\n");
    EXPECT_EQ(table_.TypeFor("x.ape"), "MPEGVideo");
    EXPECT_EQ(table_.TypeFor("x.mp3"), "Sequencer");
    EXPECT_EQ(table_.TypeFor("x.wav"), "WaveAudio");

    // The new text replaces the old one as a whole: ape is unknown again and mp3 falls back to its
    // built-in type.
    WriteTable("wv=MPEGVideo\n");
    EXPECT_EQ(table_.TypeFor("x.wv"), "MPEGVideo");
    EXPECT_EQ(table_.TypeFor("x.ape"), "");
    EXPECT_EQ(table_.TypeFor("x.mp3"), "MPEGVideo");

    Remove();
    EXPECT_EQ(table_.TypeFor("x.wv"), "");
}

TEST_F(MciExtensionsTest, RegistryEntriesReachTheTable) {
    ASSERT_TRUE(
        RegistrySetValue(RegistryRoot::LocalMachine, kMciExtensionsKey, "xyz", "WaveAudio"));
    EXPECT_EQ(table_.TypeFor("/a/tone.XYZ"), "WaveAudio");
}

}  // namespace
