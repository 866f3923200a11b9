/*
 * Tests the playlist writers, first as exact text from FormatTwk, FormatM3u and FormatPls, then as
 * files made by WritePlaylist. The written files are read back with ReadPlaylist, which ties the
 * two sides together: a change of format in one alone fails here. Input is a track list as the
 * program holds it, free records included.
 */
#include <gtest/gtest.h>

#include "PlaylistWriter.h"
#include "TempDir.h"

namespace {

// Two tracks in records 0 and 1, then free records, as the track list holds them.
std::vector<PlayList> TwoTracks() {
    // The two default records have empty names and must leave no trace in any format.
    return {MakeTrack(TrackDisplayName("/m/one.mp3"), "/m/one.mp3"),
            MakeTrack(TrackDisplayName("/m/a b/two.ogg"), "/m/a b/two.ogg"),
            {},
            {}};
}

}  // namespace

// Lines end in CR LF in all three formats. TWK numbers from 0 and has a blank before '=', PLS
// numbers from 1 and has none. The length is written as 000, and the blank before a title is the
// first character of the stored name.
TEST(PlaylistWriter, ExactLines) {
    const auto tracks = TwoTracks();
    EXPECT_EQ(FormatTwk(tracks), "File0 =/m/one.mp3\r\nFile1 =/m/a b/two.ogg\r\n");
    EXPECT_EQ(FormatM3u(tracks),
              "#EXTM3U\r\n"
              "#EXTINF:000, one.\r\n/m/one.mp3\r\n"
              "#EXTINF:000, two.\r\n/m/a b/two.ogg\r\n");
    EXPECT_EQ(FormatPls(tracks),
              "[playlist]\r\n"
              "File1=/m/one.mp3\r\nTitle1= one.\r\nLength1=000\r\n"
              "File2=/m/a b/two.ogg\r\nTitle2= two.\r\nLength2=000\r\n"
              "NumberOfEntries=2\r\nVersion=2\r\n");
}

TEST(PlaylistWriter, EmptyListsAndSkippedRecords) {
    EXPECT_EQ(FormatTwk({}), "");
    EXPECT_EQ(FormatM3u({}), "#EXTM3U\r\n");
    EXPECT_EQ(FormatPls({}), "[playlist]\r\nNumberOfEntries=0\r\nVersion=2\r\n");

    // TWK numbers are record indices; PLS numbers and NumberOfEntries count the written
    // entries (a record with a line break in its path is left out).
    const std::vector<PlayList> tracks = {{"", "/m/free-but-has-path.mp3"},
                                          {" a.", "/m/a.mp3"},
                                          {" bad", "/m/x\n#EXTINF\nhttp://y"},
                                          {" b.", "/m/b.mp3"}};
    // Record 0 is skipped because its name is empty, although it has a path. Records 1 and 3 keep
    // their indices in TWK but become File1 and File2 in PLS. Written out, the path of record 2
    // would have added an #EXTINF line and a URL of its own to the M3U.
    EXPECT_EQ(FormatTwk(tracks), "File1 =/m/a.mp3\r\nFile3 =/m/b.mp3\r\n");
    EXPECT_EQ(FormatPls(tracks),
              "[playlist]\r\nFile1=/m/a.mp3\r\nTitle1= a.\r\nLength1=000\r\n"
              "File2=/m/b.mp3\r\nTitle2= b.\r\nLength2=000\r\nNumberOfEntries=2\r\nVersion=2\r\n");
    EXPECT_EQ(FormatM3u(tracks),
              "#EXTM3U\r\n#EXTINF:000, a.\r\n/m/a.mp3\r\n#EXTINF:000, b.\r\n/m/b.mp3\r\n");
}

// Names survive even in TWK, which stores none, because the reader derives them from the path just
// as TwoTracks does. The paths are absolute, so no folder is put before them.
TEST(PlaylistWriter, RoundTripsThroughTheReaders) {
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const auto tracks = TwoTracks();
    for (const std::string name : {"list.twk", "list.TWKL", "list.M3U", "list.pls"}) {
        const std::string path = dir.Path() + name;
        ASSERT_TRUE(WritePlaylist(path, tracks)) << name;
        std::vector<PlayList> back;
        for (const auto& e : ReadPlaylist(path)) {
            EXPECT_EQ(e.message, -1) << name;
            back.push_back(e.track);
        }
        // Stops the test on a wrong count, as the loop below indexes both entries.
        ASSERT_EQ(back.size(), 2u) << name;
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(back[i].Name, tracks[i].Name) << name;
            EXPECT_EQ(back[i].Path, tracks[i].Path) << name;
        }
    }
}

// A save is refused for an unknown extension, an empty path or a missing folder. The refusal must
// create no file and leave a neighbouring playlist as it was.
TEST(PlaylistWriter, UnknownExtensionWritesNothing) {
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    EXPECT_FALSE(WritePlaylist(dir.Path() + "list.txt", TwoTracks()));
    EXPECT_FALSE(WritePlaylist("", TwoTracks()));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "list.txt"));
    const std::string old = dir.Write("keep.m3u", "old");
    EXPECT_FALSE(WritePlaylist(dir.Path() + "no-such-folder/list.m3u", TwoTracks()));
    EXPECT_EQ(TempDir::Read(old), "old");
}
