/*
 * Keeps a table of media files under 16-bit ids and turns channel callbacks into modes, positions
 * and notifications. Open stores an entry that has its channel at once or waits for OnOpened to
 * deliver it; Play, Stop and Seek work on the entry in both cases. A play stays pending until
 * EndPending answers it with one code. Cue links a second entry behind a host, and FindActive
 * hides it from the transport calls until OnJoin cuts the link. Callbacks carry an id and a
 * generation, so a late one for a closed entry changes nothing.
 */
#include "ChannelMediaDevice.h"

#include <algorithm>

#include "MciExtensions.h"

std::uint16_t ChannelMediaDevice::Open(const std::string& path, const std::string& deviceType) {
    const std::string type =
        deviceType.empty() ? MciExtensions::Instance().TypeFor(path) : deviceType;
    // Returning 0 means failure, which is unambiguous because NextId skips 0.
    if (!MciExtensions::IsMediaType(type)) return 0;

    const std::uint16_t id = NextId();
    // Ids come round again after 65535, so the generation tells a new entry from an old one with
    // the same id.
    const std::uint64_t generation = nextGeneration_++;
    auto sink = [this, id, generation](std::uint32_t serial, bool failed) {
        OnEnd(id, generation, serial, failed);
    };
    auto ready = [this, id, generation](std::unique_ptr<MediaChannel> channel) {
        OnOpened(id, generation, std::move(channel));
    };
    ChannelStart start = BeginChannel(path, volume_, sink, ready);
    if (!start.channel && !start.pending) return 0;

    Entry e;
    e.generation = generation;
    if (start.channel) {
        e.length = start.channel->Length();
        e.channel = std::move(start.channel);
        e.channel->SetGainMode(gainMode_);
        // An empty file begins at its end: a play then succeeds without starting the channel.
        e.atEnd = e.length == 0;
    } else {
        e.opening = std::move(start.pending);
    }
    entries_.emplace(id, std::move(e));
    lastId_ = id;
    return id;
}

// This implementation creates the channel before it returns and ignores the ready callback, so its
// result has no pending part.
ChannelMediaDevice::ChannelStart ChannelMediaDevice::BeginChannel(const std::string& path,
                                                                  std::int32_t volume,
                                                                  MediaChannel::EndSink sink,
                                                                  ChannelReady) {
    return {CreateChannel(path, volume, std::move(sink)), nullptr};
}

bool ChannelMediaDevice::Opening(std::uint16_t id) {
    const Entry* e = Find(id);
    return e && e->opening;
}

void ChannelMediaDevice::OnOpened(std::uint16_t id, std::uint64_t generation,
                                  std::unique_ptr<MediaChannel> channel) {
    Entry* e = Find(id);
    if (!e || e->generation != generation || !e->opening) return;
    e->opening.reset();
    // OnEnd may have marked the entry failed before the channel arrived; the delivered channel is
    // then discarded.
    if (!channel || e->failed) {
        e->failed = true;
        e->mode = ModeStopped;
        e->cached = 0;
        if (e->pending)
            EndPending(id, *e, NotifyCode::Failure);
        else
            PostNotify(id, NotifyCode::Failure);
        return;
    }
    e->length = channel->Length();
    e->channel = std::move(channel);
    // SetVolume only stores the value while there is no channel, so the volume given at the start
    // of the open may be outdated.
    e->channel->SetVolume(volume_);
    e->channel->SetGainMode(gainMode_);
    // A seek made while the file opened lands now.
    const std::uint32_t target = std::min(e->cached, e->length);
    if (target > 0) e->channel->SeekTo(target);
    e->cached = target;
    // A seek to 5000 in a file of 3000 gives target 3000 and atEnd, so a waiting play completes in
    // Settle without a Start.
    e->atEnd = target >= e->length;
    if (e->mode == ModePlaying && !e->atEnd) e->channel->Start();
    PostNotify(id, NotifyCode::Opened);
    Settle(id, *e);
}

std::uint16_t ChannelMediaDevice::NextId() const {
    std::uint16_t id = lastId_;
    do {
        ++id;
    } while (id == 0 || entries_.count(id) != 0);
    return id;
}

// The host must be active, so a cue cannot get a cue of its own before it has joined.
std::uint16_t ChannelMediaDevice::Cue(std::uint16_t id, const std::string& path,
                                      const std::string& deviceType) {
    Entry* host = FindActive(id);
    if (!host || !host->channel || host->failed || host->atEnd) return 0;
    // A host has one cue at most. The old one is closed even if the new one then cannot be made.
    if (host->cue != 0) {
        Close(host->cue);
        host = Find(id);
    }
    const std::string type =
        deviceType.empty() ? MciExtensions::Instance().TypeFor(path) : deviceType;
    if (!MciExtensions::IsMediaType(type)) return 0;

    const std::uint16_t cueId = NextId();
    const std::uint64_t generation = nextGeneration_++;
    auto sink = [this, cueId, generation](std::uint32_t serial, bool failed) {
        OnEnd(cueId, generation, serial, failed);
    };
    auto started = [this, cueId, generation] { OnJoin(cueId, generation); };
    std::unique_ptr<MediaChannel> channel =
        host->channel->Cue(path, volume_, sink, started, CueWait());
    if (!channel) return 0;

    Entry e;
    e.length = channel->Length();
    e.channel = std::move(channel);
    e.channel->SetGainMode(gainMode_);
    e.generation = generation;
    e.atEnd = e.length == 0;
    e.cuedAfter = id;
    entries_.emplace(cueId, std::move(e));
    // Both links are needed: cue lets Close take the follower along, cuedAfter keeps the follower
    // out of FindActive.
    Find(id)->cue = cueId;
    lastId_ = cueId;
    return cueId;
}

void ChannelMediaDevice::OnJoin(std::uint16_t id, std::uint64_t generation) {
    Entry* e = Find(id);
    if (!e || e->generation != generation || e->cuedAfter == 0) return;
    // With the host's link cleared, closing the host no longer closes this file.
    if (Entry* host = Find(e->cuedAfter); host && host->cue == id) host->cue = 0;
    e->cuedAfter = 0;
    if (e->failed) return;
    // The play that reached the join goes on in this file.
    e->mode = ModePlaying;
    // The file gets a pending play under its own id; the host's play is answered separately.
    e->pending = true;
    Settle(id, *e);
}

void ChannelMediaDevice::Close(std::uint16_t id) {
    Entry* e = Find(id);
    if (!e) return;
    // A cue is closed first: it never sounds after the file it follows was closed.
    if (e->cue != 0) {
        Close(e->cue);
        e = Find(id);
    }
    if (e->cuedAfter != 0) {
        if (Entry* host = Find(e->cuedAfter); host && host->cue == id) host->cue = 0;
    }
    // The waiting play is answered while the entry still exists.
    EndPending(id, *e, NotifyCode::Aborted);
    entries_.erase(id);
}

void ChannelMediaDevice::CloseAll() {
    while (!entries_.empty()) Close(entries_.begin()->first);
}

void ChannelMediaDevice::Play(std::uint16_t id) {
    Entry* e = FindActive(id);
    if (!e) return;
    if (e->failed) {
        PostNotify(id, NotifyCode::Failure);
        return;
    }
    // Playing again while playing answers the earlier play with Superseded and does not start the
    // channel twice.
    EndPending(id, *e, NotifyCode::Superseded);
    e->pending = true;
    // At the end the stream stays held; the play completes at once.
    if (e->mode != ModePlaying && !e->atEnd && e->channel) e->channel->Start();
    e->mode = ModePlaying;
    Settle(id, *e);
}

void ChannelMediaDevice::Stop(std::uint16_t id) {
    Entry* e = FindActive(id);
    if (!e) return;
    EndPending(id, *e, NotifyCode::Aborted);
    if (e->mode == ModePlaying) {
        // The position must be read before the mode changes, because CurrentPosition asks the
        // channel only in ModePlaying.
        e->cached = CurrentPosition(*e);
        if (!e->atEnd && e->channel) e->channel->Halt();
    }
    e->mode = ModeStopped;
}

// Unlike Stop, this leaves the pending play unanswered, so it can still succeed after Resume.
void ChannelMediaDevice::Pause(std::uint16_t id) {
    Entry* e = FindActive(id);
    if (!e || e->mode != ModePlaying) return;
    e->cached = CurrentPosition(*e);
    if (!e->atEnd && e->channel) e->channel->Halt();
    e->mode = ModePaused;
}

void ChannelMediaDevice::Resume(std::uint16_t id) {
    Entry* e = FindActive(id);
    if (!e || e->mode != ModePaused) return;
    if (!e->atEnd && e->channel) e->channel->Start();
    e->mode = ModePlaying;
    Settle(id, *e);
}

void ChannelMediaDevice::Seek(std::uint16_t id, std::uint32_t ms) {
    Entry* e = FindActive(id);
    if (!e || e->failed) return;
    EndPending(id, *e, NotifyCode::Aborted);
    // The length is not known yet, so ms is stored unclamped and OnOpened limits it.
    if (!e->channel) {
        e->cached = ms;
        e->mode = ModeStopped;
        return;
    }
    if (e->mode == ModePlaying && !e->atEnd) e->channel->Halt();
    const std::uint32_t target = std::min(ms, e->length);
    e->channel->SeekTo(target);
    e->cached = target;
    e->atEnd = target >= e->length;
    e->mode = ModeStopped;
}

void ChannelMediaDevice::SetTimeFormat(std::uint16_t, std::uint32_t) {
    // Milliseconds is the only format; others are not supported and change nothing.
}

std::uint32_t ChannelMediaDevice::Length(std::uint16_t id) {
    const Entry* e = Find(id);
    return e ? e->length : 0;
}

std::uint32_t ChannelMediaDevice::TrackLength(std::uint16_t id, std::uint32_t track) {
    return track == 1 ? Length(id) : 0;
}

std::uint32_t ChannelMediaDevice::Position(std::uint16_t id) {
    Entry* e = Find(id);
    return e ? CurrentPosition(*e) : 0;
}

std::uint8_t ChannelMediaDevice::Mode(std::uint16_t id) {
    const Entry* e = Find(id);
    return e ? e->mode : std::uint8_t(ModeNotReady);
}

void ChannelMediaDevice::SetVolume(std::uint16_t id, std::int32_t value) {
    Entry* e = FindActive(id);
    if (!e) return;
    // The clamped value (1500 becomes 1000) is kept for later opens and cues, but only this id's
    // channel changes now.
    volume_ = std::clamp<std::int32_t>(value, 0, 1000);
    if (e->channel) e->channel->SetVolume(volume_);
}

void ChannelMediaDevice::SetGainMode(GainMode mode) {
    gainMode_ = mode;
    for (auto& [id, e] : entries_)
        if (e.channel) e.channel->SetGainMode(mode);
}

const TrackTags& ChannelMediaDevice::Tags(std::uint16_t id) {
    static const TrackTags none;
    const Entry* e = Find(id);
    return e && e->channel ? e->channel->Tags() : none;
}

ChannelMediaDevice::Entry* ChannelMediaDevice::Find(std::uint16_t id) {
    const auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : &it->second;
}

ChannelMediaDevice::Entry* ChannelMediaDevice::FindActive(std::uint16_t id) {
    Entry* e = Find(id);
    return e && e->cuedAfter == 0 ? e : nullptr;
}

// While playing, the result stays below the length: 3010 in a file of 3000 gives 2999. The
// subtraction cannot wrap, since an entry with a channel and length 0 is atEnd and returns
// earlier.
std::uint32_t ChannelMediaDevice::CurrentPosition(Entry& e) {
    if (e.atEnd) return e.length;
    if (e.mode != ModePlaying || e.failed || !e.channel) return e.cached;
    std::uint32_t ms = 0;
    if (!e.channel->Position(ms)) return e.cached;
    // Only a play that has ended stands at the length.
    return std::min(ms, e.length - 1);
}

void ChannelMediaDevice::Settle(std::uint16_t id, Entry& e) {
    if (e.mode == ModePlaying && e.atEnd) EndPending(id, e, NotifyCode::Successful);
}

void ChannelMediaDevice::EndPending(std::uint16_t id, Entry& e, NotifyCode code) {
    if (!e.pending) return;
    // Cleared before posting, so a play gets one answer.
    e.pending = false;
    PostNotify(id, code);
}

void ChannelMediaDevice::OnEnd(std::uint16_t id, std::uint64_t generation, std::uint32_t serial,
                               bool failed) {
    Entry* e = Find(id);
    if (!e || e->generation != generation) return;
    if (!e->channel) {
        // Reported before the open was handed over: the open fails.
        if (failed) e->failed = true;
        return;
    }
    if (serial != e->channel->Serial()) return;
    if (failed && e->cuedAfter != 0) {
        // A cue that breaks before its join is let go: the file it follows then ends as if
        // none was cued.
        Close(id);
        return;
    }
    if (failed) {
        if (e->failed) return;
        // Read before failed is set, as CurrentPosition returns the old cached value for a failed
        // entry.
        e->cached = CurrentPosition(*e);
        e->failed = true;
        e->mode = ModeStopped;
        EndPending(id, *e, NotifyCode::Failure);
        return;
    }
    // The mode stays as it is; if the file is paused, Resume settles the play later.
    e->atEnd = true;
    Settle(id, *e);
}
