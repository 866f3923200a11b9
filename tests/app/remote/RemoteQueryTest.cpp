/*
 * Checks the query and handover messages as plain strings, without starting a process or opening a
 * channel. Query requests are parsed into word, class and title, and reply texts are built from
 * word, name, path and mode; both are driven by tables of cases. The handover test chains three
 * steps: HandoverMessages splits a file list into size-limited messages, ParseHandoverMessage
 * reads each one back, and HandoverAssembler collects the pieces. The assembler carries state from
 * call to call, so Add returns nothing until the last missing piece of a batch is in.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "RemoteQuery.h"

namespace {

// A running alphabet rather than one repeated letter, so that text cut or shifted by a few
// positions compares unequal. The pattern repeats after 26 letters, so a shift by exactly 26 shows
// only in the length.
std::string Alphabet(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += char('a' + i % 26);
    return s;
}

struct ParseCase {
    const char* what;
    // A std::string, so that a case written with the s suffix can carry NUL bytes inside its data;
    // a plain literal would end at the first one.
    std::string data;
    std::optional<QueryWord> word;  // nullopt: the request is ignored
    std::string className;
    std::string title;
};

class ParseQueryRequestTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseQueryRequestTest, Parses) {
    const ParseCase& c = GetParam();
    const auto request = ParseQueryRequest(c.data);
    // For an ignored request the className and title of the case are not compared, which is why
    // those cases leave them empty.
    if (!c.word) {
        EXPECT_FALSE(request.has_value());
        return;
    }
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->word, *c.word);
    EXPECT_EQ(request->className, c.className);
    EXPECT_EQ(request->title, c.title);
}

using std::string_literals::operator""s;
// Long enough for the overflow case. The 255 characters removed there are the space, the bar and
// the first 253 of the title, so what follows "Q" in the class starts at index 253. The title
// keeps indexes 0 to 253, so the letter at 253 turns up in both. With a title of 253 the removal
// uses up everything and nothing spills.
const std::string kTitle300 = Alphabet(300);

// Positions count from 1: "REQUEST:" fills 1 to 8, position 9 may hold any character, and the word
// starts at 10. The class runs from after the comma to two places before the bar, since the
// character in front of the bar is dropped unseen: "Cls |Title" gives "Cls", but "Cls|T" gives
// "Cl".
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseQueryRequestTest,
    ::testing::Values(
        ParseCase{"name", "REQUEST: TRACK_NAME,TunewickQuery |tunewick-query-42\0"s,
                  QueryWord::TrackName, "TunewickQuery", "tunewick-query-42"},
        ParseCase{"path", "REQUEST: TRACK_PATH,Cls |Title", QueryWord::TrackPath, "Cls", "Title"},
        ParseCase{"status", "REQUEST: PLAYER_STATUS,Cls |Title", QueryWord::PlayerStatus, "Cls",
                  "Title"},
        ParseCase{"separator not examined", "REQUEST:_TRACK_PATH,C |T", QueryWord::TrackPath, "C",
                  "T"},
        ParseCase{"word followed by letters", "REQUEST: TRACK_NAMEXYZ,C |T", QueryWord::TrackName,
                  "C", "T"},
        ParseCase{"class directly before bar loses its last letter", "REQUEST: TRACK_NAME,Cls|T",
                  QueryWord::TrackName, "Cl", "T"},
        ParseCase{"read up to the first NUL", "REQUEST: TRACK_NAME,C |T\0|more"s,
                  QueryWord::TrackName, "C", "T"},
        ParseCase{"no comma: class from position 1", "REQUEST: TRACK_NAME C |T",
                  QueryWord::TrackName, "REQUEST: TRACK_NAME C", "T"},
        ParseCase{"no bar: empty class, title from position 1", "REQUEST: TRACK_NAME,C T",
                  QueryWord::TrackName, "", "REQUEST: TRACK_NAME,C T"},
        ParseCase{"title of 253 kept whole", "REQUEST: TRACK_NAME,Q |" + Alphabet(253),
                  QueryWord::TrackName, "Q", Alphabet(253)},
        // 255 characters go from before the bar; the rest of a long title moves up
        // behind the class.
        ParseCase{"title over 254 cut, its tail spills into the class",
                  "REQUEST: TRACK_NAME,Q |" + kTitle300, QueryWord::TrackName,
                  "Q" + kTitle300.substr(253, 21), kTitle300.substr(0, 254)},
        ParseCase{"lower-case prefix", "request: TRACK_NAME,C |T", std::nullopt, "", ""},
        ParseCase{"lower-case word", "REQUEST: track_name,C |T", std::nullopt, "", ""},
        ParseCase{"word not at position 10", "REQUEST:TRACK_NAME,C |T", std::nullopt, "", ""},
        ParseCase{"unknown word", "REQUEST: TRACK_SIZE,C |T", std::nullopt, "", ""},
        ParseCase{"word cut short", "REQUEST: PLAYER_STATU", std::nullopt, "", ""},
        ParseCase{"prefix only", "REQUEST:", std::nullopt, "", ""},
        ParseCase{"NUL inside the prefix", "REQ\0UEST: TRACK_NAME,C |T"s, std::nullopt, "", ""},
        ParseCase{"empty", "", std::nullopt, "", ""}),
    [](const ::testing::TestParamInfo<ParseCase>& param) {
        // GoogleTest wants unique names made of letters, digits and underscores, so two labels
        // that differ only in punctuation would clash. "no comma: class from position 1" becomes
        // "no_comma__class_from_position_1".
        std::string name;
        for (const char* p = param.param.what; *p; ++p) name += std::isalnum(*p) ? *p : '_';
        return name;
    });

TEST(ParseQueryRequest, NeverReadsBeyondTheGivenSize) {
    const std::string buffer = "REQUEST: TRACK_NAME,C |TitleBEYOND";
    // Drops the 6 letters of "BEYOND". The view then ends without a NUL, and a parser that looked
    // for one would return "TitleBEYOND".
    const auto request = ParseQueryRequest(std::string_view(buffer).substr(0, buffer.size() - 6));
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->title, "Title");
}

struct ReplyCase {
    QueryWord word;
    std::string name;
    std::string path;
    uint8_t mode;
    std::string expected;
};

TEST(QueryReplyText, TextPerWordAndMode) {
    const std::string path300 = "/" + Alphabet(299);
    // A path longer than one message holds: cut to fit, on a whole character.
    std::string accents, fitting;
    // 100,000 bytes, which must stay above kMaxQueryReplyBytes for the case to be cut at all.
    for (int i = 0; i < 50000; ++i) accents += "\xc3\xa9";
    const std::string head = "REQUESTED::_TRACK_PATH /";
    // Dividing by 2 and multiplying again rounds the room left down to whole two-byte characters.
    // With a limit of 101, the 24 bytes of head would leave 77, of which 76 are used.
    fitting = head + accents.substr(0, (kMaxQueryReplyBytes - head.size()) / 2 * 2);
    // A name is limited to 100 bytes, not characters: 99 letters plus a two-byte character make
    // 101, so the whole character goes and 99 remain. Modes 2, 5, 1 and 6 have their own status
    // text; the other values tried, 255 among them, give "Not Open".
    const ReplyCase cases[] = {
        {QueryWord::TrackName, " Song", "/x.mp3", 2, "REQUESTED::_TRACK_NAME  Song"},
        {QueryWord::TrackName, "", "", 2, "REQUESTED::_TRACK_NAME "},
        {QueryWord::TrackName, Alphabet(100), "", 0, "REQUESTED::_TRACK_NAME " + Alphabet(100)},
        {QueryWord::TrackName, Alphabet(150), "", 0, "REQUESTED::_TRACK_NAME " + Alphabet(100)},
        // never a lone lead byte at the end
        {QueryWord::TrackName, Alphabet(99) + "\xc3\xa9", "", 0,
         "REQUESTED::_TRACK_NAME " + Alphabet(99)},
        {QueryWord::TrackPath, "n", path300, 5, "REQUESTED::_TRACK_PATH " + path300},
        {QueryWord::TrackPath, "", "", 0, "REQUESTED::_TRACK_PATH "},
        {QueryWord::TrackPath, "n", "/" + accents, 2, fitting},
        {QueryWord::PlayerStatus, "n", "p", 2, "REQUESTED::_PLAYER_STATUS Playing"},
        {QueryWord::PlayerStatus, "n", "p", 5, "REQUESTED::_PLAYER_STATUS Paused"},
        {QueryWord::PlayerStatus, "n", "p", 1, "REQUESTED::_PLAYER_STATUS Stopped"},
        {QueryWord::PlayerStatus, "n", "p", 6, "REQUESTED::_PLAYER_STATUS Open"},
        {QueryWord::PlayerStatus, "n", "p", 0, "REQUESTED::_PLAYER_STATUS Not Open"},
        {QueryWord::PlayerStatus, "n", "p", 3, "REQUESTED::_PLAYER_STATUS Not Open"},
        {QueryWord::PlayerStatus, "n", "p", 4, "REQUESTED::_PLAYER_STATUS Not Open"},
        {QueryWord::PlayerStatus, "n", "p", 255, "REQUESTED::_PLAYER_STATUS Not Open"},
    };
    for (const ReplyCase& c : cases) {
        // The casts print numbers; a uint8_t would be streamed as a character.
        EXPECT_EQ(QueryReplyText(c.word, c.name, c.path, c.mode), c.expected)
            << "word " << int(c.word) << " mode " << int(c.mode) << " name " << c.name.size();
    }
}

}  // namespace

#include "InstanceHandover.h"

namespace {

TEST(InstanceHandover, BatchesCrossInPiecesAndComeBackWhole) {
    const std::string longPath = "/music/" + std::string(100 * 1024, 'x') + ".mp3";
    // The first path holds a byte that is not valid UTF-8, and "/b:c.ogg" holds the colon that
    // also separates the fields of a message, so paths must pass through as raw bytes. longPath is
    // 102,411 bytes, more than the 65,536 allowed per message.
    const std::vector<std::vector<std::string>> batches{
        {"/music/a b/\xff list.m3u"},
        {"/a.mp3", "/b:c.ogg", "/d.wav"},
        {longPath, "/after.mp3"},
    };
    for (const auto& files : batches) {
        SCOPED_TRACE(files.size());
        const auto messages = HandoverMessages(files, "7-1", 64 * 1024);
        for (const auto& m : messages) EXPECT_LE(m.size(), 64u * 1024);
        EXPECT_EQ(messages.size() > 1, files.front() == longPath);
        HandoverAssembler assembler;
        std::optional<HandoverRequest> request;
        for (const auto& m : messages) {
            // Looked at before each Add, so it fails if an earlier piece already produced a
            // request.
            EXPECT_FALSE(request.has_value()) << "whole before its last piece";
            const auto piece = ParseHandoverMessage(m);
            ASSERT_TRUE(piece.has_value());
            request = assembler.Add(*piece);
        }
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->files, files);
    }

    // Raise: no files.
    EXPECT_EQ(HandoverMessages({}, "1", 100), std::vector<std::string>{"TUNEWICK_RAISE"});
    // Shared by the raise and both interleaved batches below, so their pieces must be kept apart
    // by batch id.
    HandoverAssembler assembler;
    const auto raise = assembler.Add(*ParseHandoverMessage("TUNEWICK_RAISE"));
    ASSERT_TRUE(raise.has_value());
    EXPECT_TRUE(raise->files.empty());

    // Two batches in flight at once; one that loses a piece is never delivered in part.
    const auto one = HandoverMessages({"/1/" + std::string(300, 'a')}, "one", 100);
    const auto two = HandoverMessages({"/2/" + std::string(300, 'b')}, "two", 100);
    // The last part of the loop needs pieces after the missing one. A path of 303 bytes at 100 per
    // message takes at least 4.
    ASSERT_GE(one.size(), 4u);
    // The loop uses one index for both batches. Ids and paths of equal length make the piece
    // counts match.
    ASSERT_EQ(one.size(), two.size());
    EXPECT_FALSE(assembler.Add(*ParseHandoverMessage(one[0])).has_value());
    for (std::size_t i = 0; i < two.size(); ++i) {
        SCOPED_TRACE(i);
        const auto got = assembler.Add(*ParseHandoverMessage(two[i]));
        EXPECT_EQ(got.has_value(), i + 1 == two.size());
        if (got) {
            EXPECT_EQ(got->files, std::vector<std::string>{"/2/" + std::string(300, 'b')});
        }
        // Pieces 2 onwards of "one" arrive between those of "two". Even its last piece must yield
        // nothing, because piece 1 is still absent.
        if (i >= 2) {  // one's piece 1 never comes
            EXPECT_FALSE(assembler.Add(*ParseHandoverMessage(one[i])).has_value());
        }
    }

    // Refused while parsing, before an assembler is involved. The explicit length 15 takes in the
    // NUL after the 14 letters of TUNEWICK_RAISE, so the match has to be exact to the byte.
    for (std::string_view other :
         {std::string_view("REQUEST: TRACK_NAME,Cls |Title"), std::string_view("TUNEWICK_FILES:"),
          std::string_view("TUNEWICK_FILES:b:x:1:/a"), std::string_view("TUNEWICK_FILES:b:0:2:/a"),
          std::string_view("TUNEWICK_FILES::0:1:/a"), std::string_view("TUNEWICK_RAISE\0", 15),
          std::string_view("tunewick_raise")})
        EXPECT_FALSE(ParseHandoverMessage(other).has_value()) << other;
}

}  // namespace
