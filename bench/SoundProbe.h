#pragma once
// Listens to a sound server's monitor source through `parec` and tells when sound first
// comes out after a given moment: the time a listener waits, sound server included.
// Samples are read in 5 ms chunks on a thread of the probe's own; each loud frame's time
// is its chunk's arrival less the frames that followed it in the chunk.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SoundProbe {
  public:
    using Clock = std::chrono::steady_clock;
    // Peak sample (of 32767) that counts as sound: the bench tones peak near 13,000.
    static constexpr int kLoud = 4000;

    // source: the monitor of the sink the players use (for example "bench.monitor").
    explicit SoundProbe(std::string source);
    ~SoundProbe();
    SoundProbe(const SoundProbe&) = delete;
    SoundProbe& operator=(const SoundProbe&) = delete;

    // Starts parec and waits until its samples flow; false when it cannot.
    bool Start();
    // Milliseconds from `since` to the first frame at or above `loud` that arrives after
    // it, or a negative number when none comes within timeoutMs.
    double WaitSound(Clock::time_point since, int timeoutMs, int loud = kLoud);
    // Waits until quietMs pass with no frame at or above `loud`; false on timeout.
    bool WaitSilence(int quietMs, int timeoutMs, int loud = kLoud);

    // The monitor named by $TW_BENCH_MONITOR, or "" when benchmarks run without a server.
    static std::string MonitorFromEnvironment();

  private:
    struct Onset {
        Clock::time_point arrived;
        Clock::time_point at;
        int peak;
    };
    void Read();

    std::string source_;
    int pid_ = -1;
    int fd_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Every chunk's loudest frame and its time, newest last (bounded).
    std::vector<Onset> chunks_;
    bool flowing_ = false;
    bool ended_ = false;
};

// Runs argv in a child process (its output discarded) and returns the milliseconds from
// the exec to its first sound on probe, or a negative number; the child is then ended.
double TimeCommandToSound(SoundProbe& probe, const std::vector<std::string>& argv,
                          int timeoutMs = 5000);
