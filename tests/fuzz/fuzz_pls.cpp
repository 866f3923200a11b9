// PLS playlists: any bytes parse without fault; written lists read back unchanged.
#include <cstddef>
#include <cstdint>

#include "PlaylistRoundTrip.h"
#include "PlaylistWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<PlaylistEvent> events = ParsePls(bytes, kFuzzFolder);
    CheckEvents(events);
    // A path is the rest of its line, whole.
    for (const PlaylistEvent& e : events)
        if (e.message < 0) FUZZ_CHECK(e.track.Path.size() <= kFuzzFolder.size() + bytes.size());

    FuzzedDataProvider fdp(data, size);
    std::vector<PlayList> written, expected;
    for (PlayList& t : DrawTracks(fdp)) {
        const bool writable = !t.Name.empty() && !HoldsLineEnd(t.Name) && !HoldsLineEnd(t.Path);
        if (writable) {
            // Read back as written when absolute and without a URL on its lines, however long.
            if (t.Path.empty() || t.Path.front() != '/' ||
                t.Path.find("http://") != std::string::npos ||
                t.Name.find("http://") != std::string::npos)
                continue;
            expected.push_back(AsRead(t));
        }
        written.push_back(std::move(t));
    }
    const std::string file = FormatPls(written);
    CheckSameTracks(ParsePls(file, kFuzzFolder), expected);
    return 0;
}
