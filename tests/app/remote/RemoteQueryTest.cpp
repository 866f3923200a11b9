#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "RemoteQuery.h"

namespace {

std::string Alphabet(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += char('a' + i % 26);
    return s;
}

struct ParseCase {
    const char* what;
    std::string data;
    std::optional<QueryWord> word;  // nullopt: the request is ignored
    std::string className;
    std::string title;
};

class ParseQueryRequestTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseQueryRequestTest, Parses) {
    const ParseCase& c = GetParam();
    const auto request = ParseQueryRequest(c.data);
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
const std::string kTitle300 = Alphabet(300);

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
        std::string name;
        for (const char* p = param.param.what; *p; ++p) name += std::isalnum(*p) ? *p : '_';
        return name;
    });

TEST(ParseQueryRequest, NeverReadsBeyondTheGivenSize) {
    const std::string buffer = "REQUEST: TRACK_NAME,C |TitleBEYOND";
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
        EXPECT_EQ(QueryReplyText(c.word, c.name, c.path, c.mode), c.expected)
            << "word " << int(c.word) << " mode " << int(c.mode) << " name " << c.name.size();
    }
}

}  // namespace

#include "InstanceHandover.h"

namespace {

TEST(InstanceHandover, MessagesRoundTripAndOthersAreNotHandovers) {
    EXPECT_EQ(HandoverMessage(std::nullopt), "TUNEWICK_RAISE");
    const auto raise = ParseHandoverMessage("TUNEWICK_RAISE");
    ASSERT_TRUE(raise.has_value());
    EXPECT_FALSE(raise->playlist.has_value());

    const std::string path = "/music/a b/\xff list.m3u";
    const auto open = ParseHandoverMessage(HandoverMessage(path));
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(open->playlist, path);

    for (std::string_view other :
         {std::string_view("REQUEST: TRACK_NAME,Cls |Title"), std::string_view("TUNEWICK_OPEN:"),
          std::string_view("TUNEWICK_OPEN:/a\0b", 18), std::string_view("TUNEWICK_RAISE\0", 15),
          std::string_view("tunewick_raise")})
        EXPECT_FALSE(ParseHandoverMessage(other).has_value()) << other;
}

}  // namespace
