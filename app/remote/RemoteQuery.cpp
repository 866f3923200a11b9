#include "RemoteQuery.h"

#include <string_view>

#include "PlayList.h"

namespace {

constexpr std::string_view kRequestPrefix = "REQUEST:";
constexpr std::string::size_type kClassCut = 255;  // characters deleted from before the "|"
constexpr std::string::size_type kTitleMax = 254;
constexpr std::string::size_type kNameReplyMax = 123;

// 1-based position of the first ch in s, 0 when absent.
std::size_t PosOf(char ch, const std::string& s) {
    const auto at = s.find(ch);
    return at == std::string::npos ? 0 : at + 1;
}

// Up to count characters of s from 1-based start; empty when start is past the end or
// count is below 1.
std::string Copy(const std::string& s, std::size_t start, long long count) {
    if (count < 1 || start < 1 || start > s.size()) return {};
    return s.substr(start - 1, std::size_t(count));
}

// Characters [first, first + word length) of s equal word (1-based first).
bool WordAt(const std::string& s, std::size_t first, std::string_view word) {
    return s.size() >= first - 1 + word.size() &&
           std::string_view(s).substr(first - 1, word.size()) == word;
}

}  // namespace

std::optional<QueryRequest> ParseQueryRequest(std::string_view data) {
    const auto nul = data.find('\0');
    const std::string r(nul == std::string_view::npos ? data : data.substr(0, nul));
    if (!WordAt(r, 1, kRequestPrefix)) return std::nullopt;

    QueryWord word;
    if (WordAt(r, 10, "TRACK_NAME")) {
        word = QueryWord::TrackName;
    } else if (WordAt(r, 10, "TRACK_PATH")) {
        word = QueryWord::TrackPath;
    } else if (WordAt(r, 10, "PLAYER_STATUS")) {
        word = QueryWord::PlayerStatus;
    } else {
        return std::nullopt;
    }

    const std::size_t c = PosOf(',', r);
    const std::size_t p = PosOf('|', r);
    // The class ends one character before the "|": 255 characters go from there on, so a
    // long title also shortens what is left after the class.
    std::string rPrime = r;
    if (p >= 2) {
        const std::size_t from = p - 1;
        if (kClassCut >= rPrime.size() - from + 1) {
            rPrime.resize(from - 1);
        } else {
            rPrime.erase(from - 1, kClassCut);
        }
    }
    QueryRequest request{word, Copy(rPrime, c + 1, (long long)p - 1),
                         Copy(r, p + 1, (long long)kTitleMax)};
    return request;
}

std::string QueryReplyText(QueryWord word, const std::string& name, const std::string& path,
                           uint8_t mode) {
    switch (word) {
        case QueryWord::TrackName:
            return std::string(
                WholeCharacterPrefix("REQUESTED::_TRACK_NAME " + name, kNameReplyMax));
        case QueryWord::TrackPath:
            return std::string(
                WholeCharacterPrefix("REQUESTED::_TRACK_PATH " + path, kMaxQueryReplyBytes));
        case QueryWord::PlayerStatus:
            break;
    }
    const char* status = "Not Open";
    switch (mode) {
        case 2:
            status = "Playing";
            break;
        case 5:
            status = "Paused";
            break;
        case 1:
            status = "Stopped";
            break;
        case 6:
            status = "Open";
            break;
        default:
            break;
    }
    return std::string("REQUESTED::_PLAYER_STATUS ") + status;
}
