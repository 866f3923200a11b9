// Playback on the real GStreamer device through the shown form: double-click to mode 2
// and to audible per type, fast-forward seeks, and the 100 ms display tick with the window
// shown and hidden. On a sound server ($TW_BENCH_MONITOR) audible is the first sound on its
// monitor, and every double-click is followed by a bare gst-play-1.0 on the same file;
// otherwise (fakesink) it is the position moving.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "BenchForm.h"
#include "BenchMedia.h"
#include "FormState.h"
#include "PlayList.h"
#include "SoundProbe.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"
#include "TSkinListBox.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr double kTrackSeconds = 30;
constexpr double kDeadlineSeconds = 5;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// One row per kind, in BenchMedia::Kinds() order; a kind whose encoder failed has "".
const std::vector<std::string>& Tracks() {
    static const std::vector<std::string> tracks = [] {
        BenchMedia media(BenchForm::Get().Folder("media"));
        std::vector<std::string> made;
        TFrmMain& form = BenchForm::Get().Form();
        for (const std::string& kind : BenchMedia::Kinds()) {
            made.push_back(media.Make(kind, kTrackSeconds));
            const std::string& path = made.back();
            form.AppendTrack(TrackDisplayName(path), path);
        }
        return made;
    }();
    return tracks;
}

// Per row, the file's own silence before its first audible sample (ms; -1 unknown).
const std::vector<double>& LeadingSilence() {
    static const std::vector<double> silence = [] {
        BenchMedia media(BenchForm::Get().Folder("media"));
        std::vector<double> ms;
        for (const std::string& path : Tracks())
            ms.push_back(path.empty() ? -1 : media.LeadingSilenceMs(path, SoundProbe::kLoud));
        return ms;
    }();
    return silence;
}

// Polls while busy() holds, running the event loop between polls (a slow file finishes
// opening through it); false once the deadline since `since` has passed.
template <typename Busy>
bool PumpWhile(Busy busy, Clock::time_point since) {
    while (busy()) {
        if (Seconds(since) > kDeadlineSeconds) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// Waits until the device's position passes `past` ms.
bool WaitPositionPast(std::uint32_t past, Clock::time_point since) {
    return PumpWhile(
        [past] { return BenchForm::Get().Form().State.MediaPlayer->Position() <= past; }, since);
}

std::unique_ptr<SoundProbe>& ProbeSlot() {
    static std::unique_ptr<SoundProbe> probe;
    return probe;
}

// The monitor's listener, started on first use; null when the benchmarks run without a
// sound server.
SoundProbe* Probe() {
    std::unique_ptr<SoundProbe>& probe = ProbeSlot();
    if (!probe) {
        const std::string monitor = SoundProbe::MonitorFromEnvironment();
        if (monitor.empty()) return nullptr;
        auto started = std::make_unique<SoundProbe>(monitor);
        if (started->Start()) probe = std::move(started);
    }
    return probe.get();
}

// The listener wakes every 5 ms, and so does the server's monitor: benchmarks that do not
// listen run without that load beside the player.
void StopListening() {
    ProbeSlot().reset();
}

void ChooseRow(int row) {
    BenchForm::Get().Form().MP3_List->SetItemIndex(row);
    BenchForm::Get().Form().State.ListMouseY = 50;  // clear of the arrow strips
}

bool StartRow(int row) {
    ChooseRow(row);
    BenchForm::Get().Form().MP3_ListDblClick();
    const bool playing = WaitPositionPast(0, Clock::now());
    BenchForm::Pump(10);
    return playing;
}

void DoubleClick(benchmark::State& state) {
    const int row = int(state.range(0));
    state.SetLabel(BenchMedia::Kinds()[std::size_t(row)]);
    if (Tracks()[std::size_t(row)].empty()) {
        state.SkipWithError("the medium could not be generated");
        return;
    }
    TFrmMain& form = BenchForm::Get().Form();
    // The synthesiser's first notes are too soft and late to time on the monitor.
    SoundProbe* probe = BenchMedia::Kinds()[std::size_t(row)] == "mid" ? nullptr : Probe();
    if (!SoundProbe::MonitorFromEnvironment().empty() && !Probe()) {
        state.SkipWithError("the sound server's monitor cannot be recorded");
        return;
    }
    for (auto _ : state) {
        form.BtnStopClick();
        BenchForm::Pump(20);  // the stop's notification is handled outside the timing
        if (probe) probe->WaitSilence(100, 3000);
        ChooseRow(row);
        const auto start = Clock::now();
        form.MP3_ListDblClick();
        const double toMode2 = Seconds(start);
        // A slow file (the first WMA loads its decoder's libraries) finishes opening through
        // the event loop; the probe keeps every sound since the click meanwhile.
        PumpWhile([&form] { return form.State.MediaPlayer->Opening(); }, start);
        bool audible = form.State.MediaPlayer->Mode() == ModePlaying;
        if (probe) {
            const double ms = probe->WaitSound(start, int(kDeadlineSeconds * 1000));
            audible = audible && ms >= 0;
            state.SetIterationTime(std::max(ms, 0.0) / 1000);
            if (const double lead = LeadingSilence()[std::size_t(row)]; lead >= 0 && ms >= 0)
                state.counters["net_ms"] = ms - lead;
            form.BtnStopClick();
            BenchForm::Pump(20);
            probe->WaitSilence(100, 3000);
            state.counters["reference_ms"] = TimeCommandToSound(
                *probe, {"gst-play-1.0", "-q", "--no-interactive", Tracks()[std::size_t(row)]});
        } else {
            audible = audible && WaitPositionPast(0, start);
            state.SetIterationTime(Seconds(start));
        }
        state.counters["mode2_ms"] = toMode2 * 1000;
        if (!audible) state.SkipWithError("the track did not start playing");
    }
}

// The play button after the stop button, the same row chosen: the track opens anew.
void StopPlay(benchmark::State& state) {
    const int row = int(state.range(0));
    state.SetLabel(BenchMedia::Kinds()[std::size_t(row)]);
    SoundProbe* probe = Probe();
    if (!probe || Tracks()[std::size_t(row)].empty()) {
        state.SkipWithError("needs a sound server ($TW_BENCH_MONITOR) and the medium");
        return;
    }
    TFrmMain& form = BenchForm::Get().Form();
    if (!StartRow(row)) {
        state.SkipWithError("the track did not start playing");
        return;
    }
    for (auto _ : state) {
        form.BtnStopClick();
        BenchForm::Pump(20);
        probe->WaitSilence(100, 3000);
        ChooseRow(row);
        const auto start = Clock::now();
        form.BtnPlayClick();
        const double ms = probe->WaitSound(start, int(kDeadlineSeconds * 1000));
        state.SetIterationTime(std::max(ms, 0.0) / 1000);
        form.BtnStopClick();
        BenchForm::Pump(20);
        probe->WaitSilence(100, 3000);
        state.counters["reference_ms"] = TimeCommandToSound(
            *probe, {"gst-play-1.0", "-q", "--no-interactive", Tracks()[std::size_t(row)]});
        if (ms < 0) state.SkipWithError("no sound after the play button");
        if (!StartRow(row)) state.SkipWithError("the track did not start playing");
    }
}

// BtnFForwardClick (seek 12 s on and play) until the position moves past the new spot.
void FastForward(benchmark::State& state) {
    const int row = int(state.range(0));
    state.SetLabel(BenchMedia::Kinds()[std::size_t(row)]);
    if (Tracks()[std::size_t(row)].empty()) {
        state.SkipWithError("the medium could not be generated");
        return;
    }
    TFrmMain& form = BenchForm::Get().Form();
    StopListening();
    for (auto _ : state) {
        const std::uint32_t length = BenchForm::Get().Form().State.MediaPlayer->TrackLength(1);
        if (BenchForm::Get().Form().State.CurrentTrack != row ||
            BenchForm::Get().Form().State.MediaPlayer->Mode() != ModePlaying ||
            BenchForm::Get().Form().State.MediaPlayer->Position() + 13000 >= length) {
            if (!StartRow(row)) {
                state.SkipWithError("the track did not start playing");
                break;
            }
        }
        const std::uint32_t before = BenchForm::Get().Form().State.MediaPlayer->Position();
        const auto start = Clock::now();
        form.BtnFForwardClick();
        const bool moved = WaitPositionPast(before + 12000, start);
        state.SetIterationTime(Seconds(start));
        if (!moved) state.SkipWithError("the seek did not land");
        BenchForm::Pump(5);
    }
}

// One TimerTick while an mp3 plays; range(0) = 1 with the window minimised.
void DisplayTick(benchmark::State& state) {
    const bool hidden = state.range(0) == 1;
    TFrmMain& form = BenchForm::Get().Form();
    StopListening();
    Tracks();
    if (!StartRow(1)) {
        state.SkipWithError("the track did not start playing");
        return;
    }
    if (hidden) form.showMinimized();
    BenchForm::Pump(50);
    for (auto _ : state) {
        const auto start = Clock::now();
        form.TimerTick();
        state.SetIterationTime(Seconds(start));
    }
    if (hidden) form.showNormal();
    BenchForm::Pump(50);
}

void AllKinds(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < int(BenchMedia::Kinds().size()); ++i) b->Arg(i);
}

void SeekableKinds(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < int(BenchMedia::Kinds().size()); ++i)
        if (BenchMedia::Kinds()[std::size_t(i)] != "mid") b->Arg(i);
}

BENCHMARK(DoubleClick)
    ->Name("playback/double_click")
    ->Apply(AllKinds)
    ->Iterations(1)
    ->Repetitions(11)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StopPlay)
    ->Name("playback/stop_play")
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FastForward)
    ->Name("playback/fast_forward")
    ->Apply(SeekableKinds)
    ->Iterations(1)
    ->Repetitions(11)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DisplayTick)
    ->Name("playback/tick")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(100)
    ->Repetitions(7)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
}  // namespace
