/*
 * Records a monitor source through a parec child and times the first loud sample after a given
 * moment. Start spawns the child and a reader thread; Read turns each block from the pipe into one
 * entry of chunks_ and wakes the waiters, which test the entries under mutex_. Start has to
 * succeed before WaitSound or WaitSilence has anything to look at.
 */
#include "SoundProbe.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {
constexpr int kRate = 44100;
constexpr int kFrameBytes = 4;             // s16le stereo
constexpr std::size_t kKeptChunks = 4000;  // 20 s of 5 ms chunks

// Returns the child's pid, or -1 when it could not be started. argv must hold at least the program
// name, which is looked up in PATH; a negative stdoutFd discards the child's output.
int Spawn(const std::vector<std::string>& argv, int stdoutFd) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Polls up to 200 times, 10 ms apart, so a child has about 2 s to obey SIGTERM before SIGKILL.
// Either way waitpid reaps it and no zombie stays behind.
void End(int pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}
}  // namespace

SoundProbe::SoundProbe(std::string source) : source_(std::move(source)) {}

SoundProbe::~SoundProbe() {
    // The order matters: ending parec closes the pipe's last write end, which makes read return 0
    // and lets the reader thread finish. Joining first would block, and the descriptor must stay
    // open while the thread reads it.
    End(pid_);
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) close(fd_);
}

std::string SoundProbe::MonitorFromEnvironment() {
    const char* monitor = std::getenv("TW_BENCH_MONITOR");
    return monitor ? monitor : "";
}

bool SoundProbe::Start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    // 5 ms of latency: the server hands over samples about every 5 ms.
    pid_ = Spawn({"parec", "--raw", "--device=" + source_, "--format=s16le", "--channels=2",
                  "--rate=" + std::to_string(kRate), "--latency-msec=5", "--process-time-msec=5"},
                 fds[1]);
    // With our copy of the write end still open, read would never report the end of the stream
    // after parec exits.
    close(fds[1]);
    fd_ = fds[0];
    if (pid_ < 0) return false;
    reader_ = std::thread([this] { Read(); });
    std::unique_lock lock(mutex_);
    // Waiting for ended_ as well lets a parec that exits at once fail here without using up the 5
    // s.
    return changed_.wait_for(lock, std::chrono::seconds(5), [this] {
        return flowing_ || ended_;
    }) && flowing_;
}

void SoundProbe::Read() {
    // Runs on the probe's reader thread until parec ends.
    std::vector<char> buffer(kRate / 200 * kFrameBytes * 4);
    std::size_t carried = 0;  // bytes of a partial frame from the previous read
    for (;;) {
        const ssize_t n = read(fd_, buffer.data() + carried, buffer.size() - carried);
        // Taken before the samples are examined, so that work does not count as delay.
        const Clock::time_point arrived = Clock::now();
        if (n <= 0) break;
        const std::size_t bytes = carried + std::size_t(n);
        const std::size_t frames = bytes / kFrameBytes;
        // The chunk's peak, and its first frame at half that: a tone's onset.
        std::vector<int> levels(frames);
        int peak = 0;
        for (std::size_t f = 0; f < frames; ++f) {
            std::int16_t s[2];
            std::memcpy(s, buffer.data() + f * kFrameBytes, sizeof s);
            levels[f] = std::max(std::abs(int(s[0])), std::abs(int(s[1])));
            peak = std::max(peak, levels[f]);
        }
        std::size_t loudFrame = 0;
        while (loudFrame < frames && levels[loudFrame] * 2 < peak) ++loudFrame;
        // A read may stop inside a frame: 1003 bytes make 250 frames and leave 3 bytes, which move
        // to the front for the next read to complete.
        carried = bytes - frames * kFrameBytes;
        std::memmove(buffer.data(), buffer.data() + frames * kFrameBytes, carried);
        // Time from the onset to the end of the chunk: with 220 frames and the onset at frame 100,
        // 120 frames follow, so the onset lies 120 / 44100 s, about 2.7 ms, before the arrival.
        const auto after = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(double(frames - std::min(loudFrame, frames)) / kRate));
        std::lock_guard lock(mutex_);
        flowing_ = true;
        chunks_.push_back({arrived, arrived - after, peak});
        // Dropping 1000 entries at once keeps the costly shift of the vector rare.
        if (chunks_.size() > kKeptChunks) chunks_.erase(chunks_.begin(), chunks_.begin() + 1000);
        changed_.notify_all();
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
}

double SoundProbe::WaitSound(Clock::time_point since, int timeoutMs, int loud) {
    std::unique_lock lock(mutex_);
    double found = -1;
    // The deadline counts from since, not from this call. Chunks already stored are tested first,
    // oldest to newest; when the stream has ended without a match the wait stops early and found
    // stays -1.
    changed_.wait_until(lock, since + std::chrono::milliseconds(timeoutMs), [&] {
        for (const Onset& c : chunks_) {
            if (c.arrived <= since || c.peak < loud) continue;
            // A chunk that arrives after since may have its onset before it; the result is then 0,
            // as a negative number means no sound.
            found = std::max(0.0, std::chrono::duration<double, std::milli>(c.at - since).count());
            return true;
        }
        return ended_;
    });
    return found;
}

bool SoundProbe::WaitSilence(int quietMs, int timeoutMs, int loud) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, deadline, [&] {
        const Clock::time_point now = Clock::now();
        // Silence can be claimed only after listening for the whole period, so the oldest kept
        // chunk must be at least quietMs old.
        if (chunks_.empty() || now - chunks_.front().arrived < std::chrono::milliseconds(quietMs))
            return false;
        for (auto it = chunks_.rbegin(); it != chunks_.rend(); ++it) {
            if (now - it->arrived > std::chrono::milliseconds(quietMs)) break;
            if (it->peak >= loud) return false;
        }
        return true;
    });
}

double TimeCommandToSound(SoundProbe& probe, const std::vector<std::string>& argv, int timeoutMs) {
    const SoundProbe::Clock::time_point start = SoundProbe::Clock::now();
    const int pid = Spawn(argv, -1);
    if (pid < 0) return -1;
    const double ms = probe.WaitSound(start, timeoutMs);
    End(pid);
    return ms;
}
