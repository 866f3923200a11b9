#pragma once
// Shared by the playlist fuzz targets: invariants every parsed event keeps, and a list of
// tracks drawn from the fuzz input for the writer-then-reader round trip.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "PlayList.h"
#include "PlaylistReader.h"

inline constexpr std::string_view kFuzzFolder = "/music/lists/";

// Every event is a known message or a track whose name is a stored display name.
inline void CheckEvents(const std::vector<PlaylistEvent>& events) {
    for (const PlaylistEvent& e : events) {
        if (e.message >= 0) {
            FUZZ_CHECK(e.message == kMsgUrlNotSupported || e.message == kMsgInvalidPls);
            continue;
        }
        FUZZ_CHECK(e.track.Name.size() <= kMaxTrackNameLength);
        FUZZ_CHECK(!e.track.Name.empty() && e.track.Name.front() == ' ');
    }
}

inline bool HoldsLineEnd(std::string_view s) {
    return s.find_first_of("\r\n") != s.npos;
}

// Tracks with arbitrary bytes. Most paths are absolute, as the player stores them.
inline std::vector<PlayList> DrawTracks(FuzzedDataProvider& fdp) {
    std::vector<PlayList> tracks;
    while (fdp.remaining_bytes() > 0 && tracks.size() < 64) {
        PlayList t;
        t.Name = fdp.ConsumeRandomLengthString(160);
        t.Path = fdp.ConsumeRandomLengthString(400);
        if (fdp.ConsumeBool()) t.Path.insert(0, "/");
        tracks.push_back(std::move(t));
    }
    return tracks;
}

// The reader's view of a written track: the path as written, the name rebuilt from it.
inline PlayList AsRead(const PlayList& written) {
    return MakeTrack(TrackDisplayName(written.Path), written.Path);
}

// Compares the tracks of events with expected, in order; no message may appear.
inline void CheckSameTracks(const std::vector<PlaylistEvent>& events,
                            const std::vector<PlayList>& expected) {
    FUZZ_CHECK(events.size() == expected.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        FUZZ_CHECK(events[i].message < 0);
        FUZZ_CHECK(events[i].track.Name == expected[i].Name);
        FUZZ_CHECK(events[i].track.Path == expected[i].Path);
    }
}
