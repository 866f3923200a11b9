/*
 * Checks the text helpers around a track record: the display name taken from a path, the stored
 * name cut to 100 bytes, the folder and extension of a path, the absolute path, and the playlist
 * format chosen by extension. TrackDisplayName feeds MakeTrack, so the cutting tests run both.
 * Only the absolute path test depends on its surroundings, namely the current folder; the others
 * are fixed text in and out.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "PlayList.h"
#include "PlaylistReader.h"
#include "PlaylistWriter.h"

// The name is a blank plus the text after the last '/', less three characters, whatever the
// extension's length: "song.flac" gives " song.f". The key in "File0 =/m/one.wav" vanishes only
// because it stands before the last '/'.
TEST(PlayList, DisplayName) {
    struct Case {
        std::string path, name;
    } cases[] = {
        {"/music/song.mp3", " song."},  // three characters dropped, the dot stays
        {"/music/song.flac", " song.f"},
        {"song.mp3", " song."},  // no folder
        {"/music/abc", " "},     // three characters or fewer: the blank alone
        {"/music/ab", " "},
        {"/music/", " "},
        {"", " "},
        {"/a/b:c/x:track.ogg", " x:track."},  // ':' is an ordinary character
        {"/m/12:30 song.wav", " 12:30 song."},
        {"C:song.mp3", " C:song."},
        {"File0 =/m/one.wav", " one."},
    };
    for (const auto& c : cases) EXPECT_EQ(TrackDisplayName(c.path), c.name) << c.path;
}

// The blank and 103 letters less three make 101 bytes, so one letter falls to the cut. The path is
// stored whole.
TEST(PlayList, StoredNameIsCutTo100) {
    const std::string file(103, 'n');
    const PlayList t = MakeTrack(TrackDisplayName("/m/" + file), "/m/" + file);
    EXPECT_EQ(t.Name, " " + std::string(99, 'n'));
    EXPECT_EQ(t.Path, "/m/" + file);
    // The limit is inclusive: a name of exactly 100 bytes is kept whole.
    EXPECT_EQ(MakeTrack(std::string(100, 'x'), "p").Name.size(), 100u);
    EXPECT_EQ(MakeTrack("short", "p").Name, "short");
}

// A cut never splits a UTF-8 character; bytes of other encodings are characters of their
// own.
TEST(PlayList, StoredNameEndsOnAWholeCharacter) {
    // Byte 100 is the last that fits. After 99 letters a two-byte character would need byte 101,
    // so it is dropped entirely and 99 bytes stay.
    const std::string a99(99, 'a');
    const struct {
        std::string name;
        std::size_t kept;
    } cases[] = {
        {a99 + "\xc3\xa9", 99},                           // é across the cut
        {std::string(98, 'a') + "\xe2\x82\xac", 98},      // € across the cut
        {std::string(97, 'a') + "\xf0\x9f\x8e\xb5", 97},  // a 4-byte character
        {std::string(98, 'a') + "\xc3\xa9x", 100},        // é ends at the cut
        {a99 + "\xe9\xe9", 100},                          // Latin-1
        {a99 + "\xc3x", 100},                             // a lead byte with nothing after
        {a99 + "\xa9\xa9\xa9\xa9", 100},                  // stray continuation bytes
        {std::string(96, 'a') + "\xa9\xa9\xa9\xa9\xa9", 100},
        {a99 + "\xe2\x82", 100},  // a sequence cut short by the end
    };
    for (const auto& c : cases) {
        const PlayList t = MakeTrack(c.name, "p");
        EXPECT_EQ(t.Name, c.name.substr(0, c.kept)) << c.name;
    }
    // The display name starts with a blank, so 99 bytes are left for two-byte characters: 49 of
    // them fill 98, and the 50th would be split.
    std::string accents;
    for (int i = 0; i < 75; ++i) accents += "\xc3\xa9";
    const PlayList t = MakeTrack(TrackDisplayName("/m/" + accents + ".mp3"), "p");
    EXPECT_EQ(t.Name, " " + accents.substr(0, 98));
}

TEST(PlayList, PathParts) {
    EXPECT_EQ(ExtensionOf("/a.b/song.MP3"), ".MP3");
    EXPECT_EQ(ExtensionOf("/a.b/song"), "");  // a dot in a folder is not an extension
    EXPECT_EQ(ExtensionOf("/x/list.twkl"), ".twkl");
    EXPECT_EQ(FolderOf("/x/y/list.pls"), "/x/y/");
    EXPECT_EQ(FolderOf("list.pls"), "");
    // Only ASCII letters are folded; the byte C9 passes through unchanged.
    EXPECT_EQ(LowerAscii("AbC\xC9"), "abc\xC9");
    EXPECT_EQ(ExtensionOf("/m/a.b:c"), ".b:c");
}

TEST(PlayList, AbsolutePathJoinsTheCurrentFolder) {
    const std::string cwd = std::filesystem::current_path().string();
    // The root folder already ends in '/', so adding another would expect "//list.m3u".
    const std::string base = cwd == "/" ? cwd : cwd + "/";
    EXPECT_EQ(AbsolutePath("/abs/list.m3u"), "/abs/list.m3u");
    EXPECT_EQ(AbsolutePath("list.m3u"), base + "list.m3u");
    EXPECT_EQ(AbsolutePath("./sub/list.m3u"), base + "sub/list.m3u");
    // A leading "./" is dropped but ".." is kept as written, and an empty path stays empty instead
    // of becoming the current folder.
    EXPECT_EQ(AbsolutePath("../list.m3u"), base + "../list.m3u");
    EXPECT_EQ(AbsolutePath(""), "");
}

// The whole extension must match, in any case: ".twklx" is refused though it begins with ".twkl".
// A name without a dot, or a dot in the folder alone, gives None.
TEST(PlayList, FormatByExtension) {
    struct Case {
        std::string path;
        PlaylistFormat load, save;
    } cases[] = {
        {"/l/a.twk", PlaylistFormat::Twk, PlaylistFormat::Twk},
        {"/l/a.TWKL", PlaylistFormat::Twk, PlaylistFormat::Twk},
        {"/l/a.M3U", PlaylistFormat::M3u, PlaylistFormat::M3u},
        {"/l/a.Pls", PlaylistFormat::Pls, PlaylistFormat::Pls},
        {"/l/a.twklx", PlaylistFormat::None, PlaylistFormat::None},
        {"/l/a.mp3", PlaylistFormat::None, PlaylistFormat::None},
        {"/l/pls", PlaylistFormat::None, PlaylistFormat::None},
        {"/l.pls/a", PlaylistFormat::None, PlaylistFormat::None},
        {"", PlaylistFormat::None, PlaylistFormat::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlaylistFormatForLoad(c.path), c.load) << c.path;
        EXPECT_EQ(PlaylistFormatForSave(c.path), c.save) << c.path;
    }
}
