// M3U playlists: any bytes parse without fault; written lists read back unchanged.
#include <cstddef>
#include <cstdint>

#include "PlaylistRoundTrip.h"
#include "PlaylistWriter.h"

// Parses the raw input as a playlist and checks its events, then draws tracks from the same bytes,
// writes them and compares what is read back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<PlaylistEvent> events = ParseM3u(bytes, kFuzzFolder);
    CheckEvents(events);
    for (const PlaylistEvent& e : events) {
        FUZZ_CHECK(e.message < 0 || e.message == kMsgUrlNotSupported);
        if (e.message < 0) FUZZ_CHECK(!e.track.Path.empty() && e.track.Path.front() == '/');
    }

    FuzzedDataProvider fdp(data, size);
    std::vector<PlayList> written, expected;
    for (PlayList& t : DrawTracks(fdp)) {
        const bool writable = !t.Name.empty() && !HoldsLineEnd(t.Name) && !HoldsLineEnd(t.Path);
        if (writable && t.Path.find("http://") != std::string::npos) continue;  // a URL entry
        if (writable) {
            PlayList read = AsRead(t);
            // A relative path comes back with the list's folder in front, while the name is still
            // built from the path as written.
            if (t.Path.empty() || t.Path.front() != '/') read.Path.insert(0, kFuzzFolder);
            expected.push_back(std::move(read));
        }
        // Tracks that can't be written are passed on too: the writer has to drop them, as expected
        // leaves them out.
        written.push_back(std::move(t));
    }
    CheckSameTracks(ParseM3u(FormatM3u(written), kFuzzFolder), expected);
    return 0;
}
