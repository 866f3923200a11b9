// Playlists read from a file a chunk at a time: any bytes, any chunk size, give the same
// lines as the text held whole, again after a rewind, and the same events in each format.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FileLineReader.h"
#include "PlaylistRoundTrip.h"
#include "TextLines.h"

namespace {

// Compares reading in chunks from an in-memory file with handling the same text whole. The first
// input byte picks the chunk size and the rest is the text. Lines are compared first, over two
// passes, then the events of the three playlist parsers.
void CheckSameEvents(const std::vector<PlaylistEvent>& a, const std::vector<PlaylistEvent>& b) {
    FUZZ_CHECK(a.size() == b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        FUZZ_CHECK(a[i].message == b[i].message);
        FUZZ_CHECK(a[i].track.Name == b[i].track.Name);
        FUZZ_CHECK(a[i].track.Path == b[i].track.Path);
    }
}

// Opens the file by path for each parse, so each starts at the first byte. Failed() is asked only
// after parsing, when a read error would have shown.
std::vector<PlaylistEvent> FromFile(const std::string& path, std::size_t chunk,
                                    void (*parse)(LineReader&, const PlaylistSink&)) {
    std::vector<PlaylistEvent> events;
    FileLineReader lines(path, kMaxPlaylistBytes, chunk);
    FUZZ_CHECK(lines.IsOpen());
    parse(lines, [&](PlaylistEvent&& e) { events.push_back(std::move(e)); });
    FUZZ_CHECK(!lines.Failed());
    return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // 1 to 16 bytes, so that lines often straddle chunks: a first byte of 35 gives 1 + 35 % 16 =
    // 4.
    const std::size_t chunk = 1 + data[0] % 16;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    const int fd = memfd_create("fuzz-lines", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(write(fd, text.data(), text.size()) == ssize_t(text.size()));
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    const std::vector<std::string_view> whole = SplitLines(text);
    {
        FileLineReader reader(path, text.size(), chunk);
        FUZZ_CHECK(reader.IsOpen());
        // The second pass shows that Rewind brings back every line.
        for (int pass = 0; pass < 2; ++pass) {
            std::size_t i = 0;
            for (std::string_view line; reader.Next(line); ++i) {
                FUZZ_CHECK(i < whole.size());
                FUZZ_CHECK(line == whole[i]);
            }
            FUZZ_CHECK(i == whole.size());
            FUZZ_CHECK(!reader.Failed());
            FUZZ_CHECK(reader.Rewind());
        }
    }
    // A limit one byte short must refuse the file. Empty text is left out because size() - 1 would
    // wrap around.
    if (!text.empty()) FUZZ_CHECK(!FileLineReader(path, text.size() - 1, chunk).IsOpen());

    CheckSameEvents(
        FromFile(path, chunk, [](LineReader& l, const PlaylistSink& s) { ParseTwk(l, s); }),
        ParseTwk(text));
    CheckSameEvents(
        FromFile(path, chunk,
                 [](LineReader& l, const PlaylistSink& s) { ParseM3u(l, kFuzzFolder, s); }),
        ParseM3u(text, kFuzzFolder));
    CheckSameEvents(
        FromFile(path, chunk,
                 [](LineReader& l, const PlaylistSink& s) { ParsePls(l, kFuzzFolder, s); }),
        ParsePls(text, kFuzzFolder));
    // The path names this descriptor, so it has to stay open until the last parse.
    close(fd);
    return 0;
}
