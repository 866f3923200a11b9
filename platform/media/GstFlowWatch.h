#pragma once
// Counts the audio buffers that reach a pipeline's output (platform/ sources only), so a
// stream that has stopped yielding sound (a parser lost in a long run of bytes that hold
// no frame) can be told from one that plays.
#include <cstdint>
#include <memory>

#include "GstRef.h"

class GstFlowWatch {
  public:
    // Watches output's "sink" pad (a sink's own, or a bin's ghost pad).
    explicit GstFlowWatch(GstElement* output);
    ~GstFlowWatch();
    GstFlowWatch(const GstFlowWatch&) = delete;
    GstFlowWatch& operator=(const GstFlowWatch&) = delete;

    // Whether the output had a pad to watch; without one nothing is ever counted.
    bool Watching() const { return probe_ != 0; }
    // Buffers that arrived so far; any thread.
    std::uint64_t Buffers() const;
    // The end of the stream arrived and no flush (a seek) has come since.
    bool Ended() const;

  private:
    struct Counts;
    std::shared_ptr<Counts> counts_;
    PadRef pad_;
    gulong probe_ = 0;
};
