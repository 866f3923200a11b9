/*
 * Checks TrackRecords by applying edits and comparing the whole list afterwards, not just the
 * touched record. Dump flattens the list into one string, so an edit that disturbs a neighbour's
 * name, path or position shows up as a mismatch. The other tests cover unusual bytes and exact
 * path comparison.
 */
#include <gtest/gtest.h>

#include <string>

#include "TrackRecords.h"

namespace {

// Every record, as "name|path;" in order.
std::string Dump(const TrackRecords& records) {
    std::string out;
    for (std::size_t i = 0; i < records.size(); ++i)
        out.append(records.Name(i)).append("|").append(records.Path(i)).append(";");
    return out;
}

}  // namespace

TEST(TrackRecords, SetAndEraseKeepEveryOtherRecord) {
    TrackRecords r;
    r.Reset(4);
    r.Set(0, " a.", "/m/a.mp3");
    r.Set(1, " b.", "/m/b.mp3");
    r.AddFree();
    // The four records from Reset plus the one from AddFree make five.
    EXPECT_EQ(Dump(r), " a.|/m/a.mp3; b.|/m/b.mp3;|;|;|;");

    r.Set(0, " longer name.", "/m/some/folder/a.mp3");  // grows in the middle
    r.Set(1, "", "");                                   // shrinks to free
    r.Set(3, " d.", "/d.ogg");                          // after a free record
    EXPECT_EQ(Dump(r), " longer name.|/m/some/folder/a.mp3;|;|; d.|/d.ogg;|;");

    // Erasing moves later records down: " d." goes from index 3 to 2 here, then to 1.
    r.Erase(1);
    EXPECT_EQ(Dump(r), " longer name.|/m/some/folder/a.mp3;|; d.|/d.ogg;|;");
    r.Erase(0);
    EXPECT_EQ(r[1].Name, " d.");
    EXPECT_EQ(r[1].Path, "/d.ogg");
    EXPECT_EQ(Dump(r), "|; d.|/d.ogg;|;");

    r.Reset(10);
    EXPECT_EQ(r.size(), 10u);
    EXPECT_EQ(r.Path(9), "");
}

TEST(TrackRecords, PathsWithZeroBytesAndNoName) {
    // The explicit length keeps the bytes behind the embedded zero, where a plain C string would
    // end.
    const std::string odd("/m/\0x\xff.mp3", 11);
    TrackRecords r{{"", odd}, {" n.", ""}};
    EXPECT_EQ(r.Path(0), odd);
    EXPECT_EQ(r.Name(0), "");
    EXPECT_EQ(r.Name(1), " n.");
    EXPECT_EQ(r.Path(1), "");
}

TEST(TrackRecords, HasPathComparesExactly) {
    const TrackRecords tracks{{" a.", "/m/a.mp3"}, {"", ""}};
    EXPECT_TRUE(tracks.HasPath("/m/a.mp3"));
    EXPECT_FALSE(tracks.HasPath("/m/A.mp3"));
    EXPECT_FALSE(tracks.HasPath("/m//a.mp3"));
    EXPECT_FALSE(tracks.HasPath("/m/a.mp3x"));
    EXPECT_TRUE(tracks.HasPath(""));  // the free record's empty path
}
