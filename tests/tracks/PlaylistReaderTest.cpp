/*
 * Tests reading playlists at three levels: splitting text into lines, reading a file's lines in
 * chunks, and turning lines into events that are either a track or a message number. The ParseTwk,
 * ParseM3u and ParsePls cases take bytes in memory, and the latter two also a folder, "/pl/", to
 * put before relative paths. ReadPlaylist is tested on real files in a TempDir, both returning a
 * list of events and handing them to a callback. Show turns events into text so that expected
 * results can stand in a table.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "FileLineReader.h"
#include "PlaylistReader.h"
#include "TempDir.h"
#include "TextLines.h"

namespace {

// Events as text: "msg N" or "name|path", so a case reads as one table row.
std::vector<std::string> Show(const std::vector<PlaylistEvent>& events) {
    // A track event carries message -1, so 0 and above means a message and the track is not shown.
    std::vector<std::string> out;
    for (const auto& e : events)
        out.push_back(e.message >= 0 ? "msg " + std::to_string(e.message)
                                     : e.track.Name + "|" + e.track.Path);
    return out;
}

using Lines = std::vector<std::string>;

struct ReadCase {
    const char* what;
    std::string bytes;
    Lines events;
};

}  // namespace

// CR LF counts as one line end, while LF CR counts as two and so yields two empty lines. A line
// end at the very end of the text adds no empty line after it.
TEST(TextLines, SplitsOnEveryLineEnd) {
    const auto split = [](std::string_view t) {
        Lines out;
        for (auto l : SplitLines(t)) out.emplace_back(l);
        return out;
    };
    EXPECT_EQ(split("a\r\nb\rc\n\nd"), (Lines{"a", "b", "c", "", "d"}));
    EXPECT_EQ(split("a\n"), (Lines{"a"}));
    EXPECT_EQ(split("\r\n\r\n"), (Lines{"", ""}));
    EXPECT_EQ(split("\n\r"), (Lines{"", ""}));
    EXPECT_EQ(split(""), Lines{});
    // The length is given because a string built from the bare literal would stop at the zero
    // byte.
    EXPECT_EQ(split(std::string("x\0y", 3)), (Lines{std::string("x\0y", 3)}));
}

// Files read a chunk at a time split into the same lines as text held whole, whatever
// the chunk size (a CR LF may straddle two chunks), and read again after a rewind.
TEST(FileLineReader, GivesTheLinesOfTheWholeText) {
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string texts[] = {
        "",
        "a\r\nb\rc\n\nd",
        "a\r",
        "\r\n\r\n",
        "\n\r",
        "no line end",
        std::string("x\0y\r\n", 5),
        "ab\rcd\r\nef\n\rgh\r\r\n" + std::string(300, 'L') + "\r\nend\r",
        "1\r2\r3\r\r4\n5\r6\n\n7\r" + std::string(20, 'C') + "\n",  // CR lines ahead of an LF
    };
    for (const std::string& text : texts) {
        const std::string path = dir.Write("t.m3u", text);
        Lines expected;
        for (auto l : SplitLines(text)) expected.emplace_back(l);
        // With a chunk of 1 each CR LF pair is split between two reads; the other sizes move the
        // boundary to different places in the text.
        for (std::size_t chunk : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7),
                                  FileLineReader::kDefaultChunk}) {
            SCOPED_TRACE(::testing::Message() << "chunk " << chunk << " text " << text.size());
            FileLineReader reader(path, 1000, chunk);
            ASSERT_TRUE(reader.IsOpen());
            // The second pass shows that Rewind restores the start fully, with no line or pending
            // CR left over from the first.
            for (int pass = 0; pass < 2; ++pass) {
                Lines got;
                for (std::string_view l; reader.Next(l);) got.emplace_back(l);
                EXPECT_EQ(got, expected);
                EXPECT_FALSE(reader.Failed());
                ASSERT_TRUE(reader.Rewind());
            }
        }
    }
    // The size limit is inclusive: 1001 bytes are refused at a limit of 1000 and accepted at 1001.
    const std::string big = dir.Write("big.m3u", std::string(1001, 'x'));
    EXPECT_FALSE(FileLineReader(big, 1000).IsOpen());
    EXPECT_TRUE(FileLineReader(big, 1001).IsOpen());
}

// Huge playlists (holes in a sparse file: no disk used) are taken as unreadable at once,
// and a long list streams through in file order.
TEST(PlaylistReader, HugeFilesAreUnreadableAndLongListsStream) {
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    for (const char* name : {"huge.m3u", "huge.pls", "huge.twk"}) {
        const std::string path = dir.Write(name, "#EXTM3U\r\n");
        // Stretches the file to 100 GiB. The cast matters, as shifting a plain int 100 by 30 would
        // overflow.
        ASSERT_EQ(truncate(path.c_str(), off_t(100) << 30), 0);
        int events = 0;
        EXPECT_FALSE(ReadPlaylist(path, [&](PlaylistEvent&&) { ++events; })) << name;
        EXPECT_EQ(events, 0) << name;
    }
    std::string bytes = "#EXTM3U\r\n";
    for (int i = 0; i < 50000; ++i) bytes += "#EXTINF:1,t\r\n/m/" + std::to_string(i) + ".mp3\r\n";
    const std::string path = dir.Write("long.m3u", bytes);
    int n = 0;
    std::size_t bound = 0;
    // The second callback is given the entry bound and must run before the first event, so a
    // caller can reserve room. The counter in the expected path also proves that tracks arrive in
    // file order.
    EXPECT_TRUE(ReadPlaylist(
        path,
        [&](PlaylistEvent&& e) {
            EXPECT_EQ(bound, 50000u);  // told before the first track
            EXPECT_EQ(e.track.Path, "/m/" + std::to_string(n++) + ".mp3");
        },
        [&](std::size_t entries) { bound = entries; }));
    EXPECT_EQ(n, 50000);

    // The bound covers every track of each format.
    const std::pair<const char*, std::string> small[] = {
        {"b.twk", "File0 =/a\r\nfile1 =/b\r\nTitle=/c\r\n"},
        {"b.pls", "[playlist]\nFile1=/a\nTitle1=x\nfi=/b\nNumberOfEntries=2\n"},
        {"b.m3u", "#EXTM3U\n#EXTINF\n/a\n#extinf:1\nhttp://x\n#EXTINF\n"},
    };
    // The bound may exceed the number of tracks but never fall below it. The M3U sample has three
    // #EXTINF lines, one of which leads to a URL and gives a message, so two tracks are counted
    // against a bound of at most three.
    for (const auto& [name, text] : small) {
        std::size_t tracks = 0;
        bound = 0;
        // A message event adds 0 here, since only tracks have a negative message.
        ReadPlaylist(
            dir.Write(name, text), [&](PlaylistEvent&& e) { tracks += e.message < 0; },
            [&](std::size_t entries) { bound = entries; });
        EXPECT_GE(bound, tracks) << name;
        EXPECT_LE(bound, 3u) << name;
        EXPECT_GE(tracks, 2u) << name;
    }
}

// A line counts when it starts with "File" in any case, and its path is what follows the first
// '='. The name is worked out from the whole line, so "File0 =song.mp3", having no '/', keeps the
// key in its name.
TEST(PlaylistReader, Twk) {
    const ReadCase cases[] = {
        {"any case of File, other lines skipped",
         "File0 =/m/a.mp3\r\nfile1 =/m/b.ogg\r\n# note\r\nTitle=/m/x.mp3\r\nFILE2 =/m/c.wav\r\n",
         {" a.|/m/a.mp3", " b.|/m/b.ogg", " c.|/m/c.wav"}},
        {"the first '=' ends the key", "File7 =/m/a=b.mp3", {" a=b.|/m/a=b.mp3"}},
        {"no folder: the name comes from the whole line",
         "File0 =song.mp3",
         {" File0 =song.|song.mp3"}},
        {"no '=': the path is the whole line", "File/m/x.mp3", {" x.|File/m/x.mp3"}},
        {"CR-only line ends, no final line end",
         "File0 =/a/1.mp3\rFile1 =/a/2.mp3",
         {" 1.|/a/1.mp3", " 2.|/a/2.mp3"}},
        {"too short for the key", "Fil\r\n", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(ParseTwk(c.bytes)), c.events) << c.what;

    // A line is read up to character 32002. The key "File0 =" takes 7 of these, which leaves 31995
    // for the path.
    const std::string longPath = "/" + std::string(40000, 'p');
    const auto events = ParseTwk("File0 =" + longPath);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].track.Path, longPath.substr(0, 32002 - 7));  // to character 32002
    EXPECT_EQ(events[0].track.Name.size(), 100u);
}

TEST(PlaylistReader, M3u) {
    const ReadCase cases[] = {
        {"absolute and relative entries",
         "#EXTM3U\r\n#EXTINF:12,Title A\r\n/abs/a.mp3\r\n#EXTINF:3,B\r\nsub/b.ogg\r\n",
         {" a.|/abs/a.mp3", " b.|/pl/sub/b.ogg"}},
        {"a URL between two files",
         "#EXTINF\n/a/1.mp3\n#extinf:0,radio\nftp+http://radio/s\n#EXTINF\n/a/2.mp3\n",
         {" 1.|/a/1.mp3", "msg 1", " 2.|/a/2.mp3"}},
        {"URL test is case-sensitive", "#EXTINF\nHTTP://x/s.mp3", {" s.|/pl/HTTP://x/s.mp3"}},
        {"#EXTINF as the last line: the folder and a blank name", "#EXTINF:1,x\r\n", {" |/pl/"}},
        {"bare paths without #EXTINF load nothing", "/a/1.mp3\n/a/2.mp3\n", {}},
        {"the path line is never taken as #EXTINF",
         "#EXTINF\n#EXTINF\n/a/3.mp3",
         {" #EXT|/pl/#EXTINF"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(ParseM3u(c.bytes, "/pl/")), c.events) << c.what;
}

// With NumberOfEntries present the search starts at File1; without it message 2 comes first and
// the search starts at File0, so a list beginning at File1 yields no track. The number is no cap:
// NumberOfEntries=1 still loads two entries. The search only moves forward, which is why a File2
// standing before File1 is lost. After a URL the next line is taken unchecked as the following
// entry, whatever its key or content.
TEST(PlaylistReader, Pls) {
    const std::string x300(300, 'x');
    const ReadCase cases[] = {
        {"a URL at File2",
         "[playlist]\nFile1=/m/1.mp3\nTitle1=one\nFile2=http://radio\nFile3=/m/3.mp3\n"
         "NumberOfEntries=3\nVersion=2\n",
         {" 1.|/m/1.mp3", "msg 1", " 3.|/m/3.mp3"}},
        {"no NumberOfEntries, entries from File1", "File1=/m/1.mp3\nFile2=/m/2.mp3\n", {"msg 2"}},
        {"no NumberOfEntries, entries from File0",
         "file0=/m/0.mp3\nFILE1=/m/1.mp3\n",
         {"msg 2", " 0.|/m/0.mp3", " 1.|/m/1.mp3"}},
        {"File10 is not entry 1",
         "File10=/m/10.mp3\nFile1=/m/1.mp3\nNumberOfEntries=2",
         {" 1.|/m/1.mp3"}},
        {"an entry before a lower-numbered one is never reached",
         "NumberOfEntries=2\nFile2=/m/2.mp3\nFile1=/m/1.mp3\n",
         {" 1.|/m/1.mp3"}},
        {"a bare file name: folder, name less two characters",
         "NumberOfEntries=1\nFile1=song.mp3",
         {" song.m|/pl/song.mp3"}},
        {"a relative path with a folder",
         "NumberOfEntries=1\nFile1=sub/song.mp3",
         {" song.|/pl/sub/song.mp3"}},
        {"a prefix of the key counts as the entry",
         "NumberOfEntries=1\nFi=/m/a.mp3\nFile2=/m/b.mp3",
         {" a.|/m/a.mp3", " b.|/m/b.mp3"}},
        {"without '=' only the exact key", "NumberOfEntries=1\nFile\nfile1\n", {" fil|/pl/file1"}},
        {"the line after a URL line is taken in its place",
         "NumberOfEntries=1\nFile1=/m/1.mp3\nTitle1=http://radio\nFile2=/m/2.mp3\n",
         {" 1.|/m/1.mp3", "msg 1", " 2.|/m/2.mp3"}},
        {"the line read after a URL is not tested for a URL",
         "NumberOfEntries=1\nFile1=http://a\nFile2=http://b/s.mp3\n",
         {"msg 1", " s.|/pl/http://b/s.mp3"}},
        {"a URL on the last line", "NumberOfEntries=1\nFile1=http://a", {"msg 1"}},
        {"a long relative path is read whole",
         "NumberOfEntries=1\nFile1=" + x300,
         {" " + std::string(99, 'x') + "|/pl/" + x300}},
        {"a long absolute path is read whole",
         "NumberOfEntries=1\nFile1=/" + x300,
         {" " + std::string(99, 'x') + "|/" + x300}},
        {"empty file", "", {"msg 2"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(ParsePls(c.bytes, "/pl/")), c.events) << c.what;
}

TEST(PlaylistReader, ReadsFilesByExtension) {
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    // The entry is joined to the playlist's own folder. A bare name in a PLS loses two characters
    // instead of three, so "a.mp3" gives " a.m".
    const std::string pls =
        dir.Write("LIST.PLS", "[playlist]\r\nFile1=a.mp3\r\nNumberOfEntries=1\r\n");
    EXPECT_EQ(Show(ReadPlaylist(pls)), (Lines{" a.m|" + dir.Path() + "a.mp3"}));
    const std::string m3u = dir.Write("l.M3u", "#EXTINF:1,a\r\nb/c.mp3\r\n");
    EXPECT_EQ(Show(ReadPlaylist(m3u)), (Lines{" c.|" + dir.Path() + "b/c.mp3"}));
    const std::string twkl = dir.Write("l.twkl", "File0 =/m/a.mp3\r\n");
    EXPECT_EQ(Show(ReadPlaylist(twkl)), (Lines{" a.|/m/a.mp3"}));
    // The content would be valid TWK, but the extension alone selects the parser.
    const std::string other = dir.Write("l.txt", "File0 =/m/a.mp3\r\n");
    EXPECT_TRUE(ReadPlaylist(other).empty());
}

TEST(PlaylistReader, MissingUnreadableAndOddFilesGiveNothing) {
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    // An empty PLS gives message 2, so an empty result here tells a file that could not be read
    // from one that was read and found invalid.
    EXPECT_TRUE(ReadPlaylist(dir.Path() + "missing.pls").empty());  // no "not valid" message
    ASSERT_EQ(mkdir((dir.Path() + "folder.m3u").c_str(), 0755), 0);
    EXPECT_TRUE(ReadPlaylist(dir.Path() + "folder.m3u").empty());
    // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would wait
    // forever and hang the test.
    ASSERT_EQ(mkfifo((dir.Path() + "fifo.pls").c_str(), 0644), 0);
    EXPECT_TRUE(ReadPlaylist(dir.Path() + "fifo.pls").empty());  // and does not block
    EXPECT_TRUE(ReadPlaylist("").empty());
}

TEST(PlaylistReader, SurvivesGarbageAndHugeLines) {
    // The seed is fixed, so each run parses the same bytes and a failure can be repeated.
    std::mt19937 rng(1234);
    std::string garbage(1 << 20, '\0');
    for (char& c : garbage) c = char(rng());
    // Sprinkle in keys so the entry paths are reached as well.
    const std::string inserts[] = {"\nFile0=/a\n#EXTINF\n", "\nNumberOfEntries=\n", "\nfile1=b\n",
                                   "\nhttp://\n"};
    // Every 997 bytes one of the four inserts overwrites as many bytes as it is long, so the size
    // stays 1 MiB. The margin of 20 leaves room for the longest insert, which is 18 bytes.
    for (std::size_t at = 0, k = 0; at + 20 < garbage.size(); at += 997, ++k)
        garbage.replace(at, inserts[k % 4].size(), inserts[k % 4]);
    for (const auto& events :
         {ParseTwk(garbage), ParseM3u(garbage, "/pl/"), ParsePls(garbage, "/pl/")}) {
        EXPECT_FALSE(events.empty());
        for (const auto& e : events) {
            // The only values allowed are -1 for a track, 1 for a URL and 2 for a PLS without
            // NumberOfEntries.
            EXPECT_TRUE(e.message == -1 || e.message == 1 || e.message == 2);
            EXPECT_LE(e.track.Name.size(), 100u);
        }
    }

    // One 10 MiB line goes to each parser. TWK cuts it at its line limit, whereas M3U keeps it
    // whole, with 4 more bytes for "/pl/", and still finds the entry after it.
    const std::string huge(10 << 20, 'y');
    auto twk = ParseTwk("File0 =/" + huge);
    ASSERT_EQ(twk.size(), 1u);
    EXPECT_EQ(twk[0].track.Path.size(), 32002u - 7);
    auto m3u = ParseM3u("#EXTINF\n" + huge + "\n#EXTINF\n/a/b.mp3", "/pl/");
    ASSERT_EQ(m3u.size(), 2u);
    EXPECT_EQ(m3u[0].track.Path.size(), huge.size() + 4);
    EXPECT_EQ(m3u[1].track.Path, "/a/b.mp3");
    // The URL mark stands at the very end of the line, so the message proves that the whole path
    // is searched, not just its start.
    auto pls = ParsePls("NumberOfEntries=1\nFile1=" + huge + "http://", "/pl/");
    EXPECT_EQ(Show(pls), Lines{"msg 1"});
}

// Parses a long list held in memory; with numbering from 0, the last of 100000 tracks must be
// 99999.
TEST(PlaylistReader, LargeM3u) {
    std::string bytes = "#EXTM3U\n";
    for (int i = 0; i < 100000; ++i) bytes += "#EXTINF:1,t\n/m/" + std::to_string(i) + ".mp3\n";
    const auto events = ParseM3u(bytes, "/pl/");
    ASSERT_EQ(events.size(), 100000u);
    EXPECT_EQ(events.back().track.Path, "/m/99999.mp3");
}
