// Playlists through the shown form: load (a dropped M3U taken by BtnLoadClick, until the
// list has painted), save (the save command's write of TrackList), adding 1,000 files at
// once through the drop handler with its duplicate check, and the list at 100,000 rows.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QWheelEvent>
#include <chrono>
#include <map>

#include "BenchForm.h"
#include "BenchMedia.h"
#include "FormState.h"
#include "PlaylistWriter.h"
#include "TFrmMain.h"
#include "TSkinListBox.h"

namespace {
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Writes the n-entry list on first request and keeps its path for later ones. References into a
// std::map survive later insertions, so a caller may hold the result while other sizes are added.
const std::string& M3uOf(int n) {
    static std::map<int, std::string> lists;
    auto it = lists.find(n);
    if (it == lists.end()) {
        BenchMedia media(BenchForm::Get().Folder("lists"));
        it = lists.emplace(n, media.MakeM3u(n, "/srv/music/bench")).first;
    }
    return it->second;
}

// Leaves the form holding the n-entry list, loaded outside any timing.
bool HoldList(int n) {
    TFrmMain& form = BenchForm::Get().Form();
    // The row count alone decides whether the list is already held, which lets repetitions of one
    // size skip the reload.
    if (form.RowCount() == n) return true;
    BenchForm::Get().Form().State.DroppedListPath = M3uOf(n);
    form.BtnLoadClick();
    QCoreApplication::processEvents();
    return form.RowCount() == n;
}

// The list file is made before the loop and its path is set before the clock starts, so only the
// load and the paint are timed.
void LoadM3u(benchmark::State& state) {
    const int n = int(state.range(0));
    TFrmMain& form = BenchForm::Get().Form();
    const std::string& list = M3uOf(n);
    for (auto _ : state) {
        BenchForm::Get().Form().State.DroppedListPath = list;
        const auto start = Clock::now();
        form.BtnLoadClick();
        QCoreApplication::processEvents();  // the invalidated list paints
        state.SetIterationTime(Seconds(start));
        // Checked after the time is taken, so the check costs the figure nothing; a partly loaded
        // list turns the run into an error instead of a fast result.
        if (form.RowCount() != n) state.SkipWithError("the list did not load whole");
    }
    state.counters["rows"] = n;
}

// Times the write alone. Every pass writes the same target path, so from the second one on the
// file is usually there already.
void SaveM3u(benchmark::State& state) {
    const int n = int(state.range(0));
    if (!HoldList(n)) {
        state.SkipWithError("the list did not load whole");
        return;
    }
    const TFrmMain& form = BenchForm::Get().Form();
    const std::string target = BenchForm::Get().Folder("saved") + "/saved.m3u";
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool written = WritePlaylist(target, form.State.TrackList);
        state.SetIterationTime(Seconds(start));
        if (!written) state.SkipWithError("the playlist was not written");
    }
}

// 1,000 new files dropped at once onto a list that already holds `range(0)` rows; every
// file is checked against every record for a duplicate.
void DropFiles(benchmark::State& state) {
    const int held = int(state.range(0));
    TFrmMain& form = BenchForm::Get().Form();
    // Built once, outside the timing. The folder differs from that of the held lists, so none of
    // these paths repeats a held row.
    const std::vector<std::string> dropped =
        BenchMedia::Paths(1000, "/srv/music/dropped", "dropped_");
    for (auto _ : state) {
        // Takes away the rows of an earlier pass, which would otherwise be the same paths again.
        // The emptied list also makes HoldList load its rows anew; with `held` at 0 it simply
        // stays empty.
        form.ClearTrackList();
        if (held > 0 && !HoldList(held)) {
            state.SkipWithError("the list did not load whole");
            break;
        }
        // Lets the paint of the freshly held list happen before the clock starts.
        QCoreApplication::processEvents();
        const auto start = Clock::now();
        form.WMDropFiles(dropped);
        QCoreApplication::processEvents();
        state.SetIterationTime(Seconds(start));
        if (form.RowCount() != held + 1000) state.SkipWithError("not every file was added");
        if (BenchForm::Get().BoxesShown() != 0) state.SkipWithError("a message box was shown");
    }
}

// Times single wheel notches (an angle delta of 120) sent to the middle of the list, each up to
// the end of its repaint.
void ScrollStep100k(benchmark::State& state) {
    if (!HoldList(100000)) {
        state.SkipWithError("the list did not load whole");
        return;
    }
    TSkinListBox& list = *BenchForm::Get().Form().MP3_List;
    const QPointF at(list.width() / 2.0, list.height() / 2.0);
    bool down = true;
    for (auto _ : state) {
        // Kept to prove that the notch moved the list; a step that scrolls nothing would be a
        // meaningless time.
        const int top = list.TopIndex();
        QWheelEvent wheel(at, list.mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        const auto start = Clock::now();
        QCoreApplication::sendEvent(&list, &wheel);
        QCoreApplication::processEvents();
        state.SetIterationTime(Seconds(start));
        if (list.TopIndex() == top) state.SkipWithError("the wheel did not scroll the list");
        // Walk down into the list, then back, so every step moves it.
        if (list.TopIndex() > 500) down = false;
        // At the top an upward notch could not move the list and would fail the check above, so
        // the walk turns round.
        if (list.TopIndex() == 0) down = true;
    }
}

// repaint() paints at once instead of queuing an event, so the event loop need not run inside the
// timing.
void Repaint100k(benchmark::State& state) {
    if (!HoldList(100000)) {
        state.SkipWithError("the list did not load whole");
        return;
    }
    TSkinListBox& list = *BenchForm::Get().Form().MP3_List;
    for (auto _ : state) {
        const auto start = Clock::now();
        list.repaint();
        state.SetIterationTime(Seconds(start));
    }
}

constexpr auto kMs = benchmark::kMillisecond;

// One iteration per repetition makes each load a sample of its own, 15 for the median. With manual
// time only what SetIterationTime reports counts, not the preparation around it.
BENCHMARK(LoadM3u)
    ->Name("playlist/load_m3u")
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Repetitions(15)
    ->UseManualTime()
    ->Unit(kMs);
// The same name registered again, so that the largest size can run with fewer repetitions.
BENCHMARK(LoadM3u)
    ->Name("playlist/load_m3u")
    ->Arg(100000)
    ->Iterations(1)
    ->Repetitions(7)
    ->UseManualTime()
    ->Unit(kMs);
BENCHMARK(SaveM3u)
    ->Name("playlist/save_m3u")
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Repetitions(15)
    ->UseManualTime()
    ->Unit(kMs);
BENCHMARK(SaveM3u)
    ->Name("playlist/save_m3u")
    ->Arg(100000)
    ->Iterations(1)
    ->Repetitions(7)
    ->UseManualTime()
    ->Unit(kMs);
// Both sizes add the same 1,000 files, so the difference between them is the cost of the rows
// already held.
BENCHMARK(DropFiles)
    ->Name("playlist/drop_1000")
    ->Arg(0)
    ->Arg(10000)
    ->Iterations(1)
    ->Repetitions(15)
    ->UseManualTime()
    ->Unit(kMs);
// Each repetition reports the mean over its 20 steps, so the spread shown is between means, not
// between single notches.
BENCHMARK(ScrollStep100k)
    ->Name("playlist/scroll_step_100000")
    ->Iterations(20)
    ->Repetitions(9)
    ->UseManualTime()
    ->Unit(kMs);
// In the order of registration the list still has its 100,000 rows from the scroll benchmark, and
// HoldList returns at once.
BENCHMARK(Repaint100k)
    ->Name("playlist/repaint_100000")
    ->Iterations(20)
    ->Repetitions(9)
    ->UseManualTime()
    ->Unit(kMs);
}  // namespace
