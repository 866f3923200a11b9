// The query protocol: any request parses without reading past its bytes; a well-formed
// request gives back its reply window; replies keep their bounds.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "RemoteQuery.h"

namespace {

// The order must match the numeric values of QueryWord, because the parsed word is cast to int and
// compared with the index drawn from this table.
constexpr const char* kWords[] = {"TRACK_NAME", "TRACK_PATH", "PLAYER_STATUS"};

std::string Without(std::string s, std::string_view chars) {
    std::erase_if(s, [&](char c) { return chars.find(c) != chars.npos; });
    return s;
}

}  // namespace

// The same input is used twice: first raw, as an arbitrary request, then as a source of fields for
// a request that must parse and give those fields back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A heap block of exactly size bytes, so any read past it is caught.
    const std::unique_ptr<char[]> block(new char[size]);
    // An empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size) std::memcpy(block.get(), data, size);
    const std::optional<QueryRequest> request = ParseQueryRequest({block.get(), size});
    if (request) {
        FUZZ_CHECK(size >= 8 && std::memcmp(block.get(), "REQUEST:", 8) == 0);
        FUZZ_CHECK(request->title.size() <= 254);
        FUZZ_CHECK(request->className.size() <= size);
    }

    FuzzedDataProvider fdp(data, size);
    const int word = fdp.ConsumeIntegralInRange(0, 2);
    const auto mode = fdp.ConsumeIntegral<std::uint8_t>();
    // Text glued to the word must not change which word is recognised. The explicit length 3 keeps
    // the NUL in the set of removed characters.
    const std::string suffix =
        Without(fdp.ConsumeRandomLengthString(20), std::string_view(",|\0", 3));
    // Commas may stay: the class name runs up to the " |", and only a bar or NUL would break the
    // round trip.
    const std::string cls = Without(fdp.ConsumeRandomLengthString(300), std::string_view("|\0", 2));
    // At most 253 bytes stays within the 254 checked above, so the title must return whole.
    const std::string title =
        Without(fdp.ConsumeRandomLengthString(253), std::string_view("\0", 1));
    const std::string name = fdp.ConsumeRandomLengthString(200);
    const std::string path = fdp.ConsumeRemainingBytesAsString();

    const std::string text =
        std::string("REQUEST: ") + kWords[word] + suffix + "," + cls + " |" + title;
    const std::optional<QueryRequest> parsed = ParseQueryRequest(text);
    FUZZ_CHECK(parsed.has_value());
    FUZZ_CHECK(int(parsed->word) == word);
    FUZZ_CHECK(parsed->className == cls);
    FUZZ_CHECK(parsed->title == title);

    const std::string reply = QueryReplyText(parsed->word, name, path, mode);
    switch (parsed->word) {
        case QueryWord::TrackName:
            // The prefix takes 23 bytes, which leaves at most 100 for a name that can be 200 long.
            FUZZ_CHECK(reply.size() <= 123);
            FUZZ_CHECK(reply.starts_with("REQUESTED::_TRACK_NAME "));
            break;
        case QueryWord::TrackPath:
            FUZZ_CHECK(reply == "REQUESTED::_TRACK_PATH " + path);
            break;
        case QueryWord::PlayerStatus:
            FUZZ_CHECK(reply.starts_with("REQUESTED::_PLAYER_STATUS "));
            break;
    }
    return 0;
}
