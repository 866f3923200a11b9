// TWK playlists: any bytes parse without fault; written lists read back unchanged.
#include <cstddef>
#include <cstdint>

#include "PlaylistRoundTrip.h"
#include "PlaylistWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<PlaylistEvent> events = ParseTwk(bytes);
    CheckEvents(events);
    for (const PlaylistEvent& e : events) {
        FUZZ_CHECK(e.message < 0);  // TWK has no messages
        FUZZ_CHECK(e.track.Path.size() <= 32002);
    }

    FuzzedDataProvider fdp(data, size);
    std::vector<PlayList> written, expected;
    for (PlayList& t : DrawTracks(fdp)) {
        const bool writable = !t.Name.empty() && !HoldsLineEnd(t.Name) && !HoldsLineEnd(t.Path);
        // A relative path's display name is built from the whole TWK line.
        if (writable && (t.Path.empty() || t.Path.front() != '/')) continue;
        if (writable) expected.push_back(AsRead(t));
        written.push_back(std::move(t));
    }
    CheckSameTracks(ParseTwk(FormatTwk(written)), expected);
    return 0;
}
