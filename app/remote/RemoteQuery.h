#pragma once
// The query protocol's texts: parsing a request and building the reply. Pure text work,
// no window or socket: the form carries both over the copy-data channel.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class QueryWord { TrackName, TrackPath, PlayerStatus };

struct QueryRequest {
    QueryWord word;
    std::string className;  // the reply window's class
    std::string title;      // the reply window's title
};

// A request ("REQUEST: <WORD>,<class> |<title>"), read up to its first NUL and never
// beyond data's size. nullopt for anything that is not one of the three requests.
std::optional<QueryRequest> ParseQueryRequest(std::string_view data);

// The longest reply: one copy-data message holds it with its closing NUL.
inline constexpr std::size_t kMaxQueryReplyBytes = 64 * 1024 - 1;

// The reply text for a word, at most kMaxQueryReplyBytes (a longer path is cut on a whole
// character). mode is the media device's mode (2 playing, 5 paused,
// 1 stopped, 6 open, anything else not open).
std::string QueryReplyText(QueryWord word, const std::string& name, const std::string& path,
                           uint8_t mode);
