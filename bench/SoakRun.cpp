/*
 * Drives the form through a long series of track changes and judges whether each one plays and
 * whether memory stays level. Prepare makes one short track per kind and appends them to the list,
 * then Run starts the first row and moves on by the next button or by letting a track end.
 * WaitPlaying confirms each change and Error counts those that fail without ending the run.
 * Resident memory is compared between the end of a warm-up and the end of the run.
 */
#include "SoakRun.h"

#include <chrono>

#include "BenchForm.h"
#include "BenchMedia.h"
#include "FormState.h"
#include "PlayList.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"
#include "TSkinListBox.h"

namespace {
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double Mb(long kb) {
    return double(kb) / 1024.0;
}
}  // namespace

// Appends to `tracks_` and to the form in step, so with an initially empty list an index into
// `tracks_` is also the row number. The first kind that cannot be made ends the preparation.
bool SoakRun::Prepare() {
    BenchMedia media(BenchForm::Get().Folder("soak"));
    TFrmMain& form = BenchForm::Get().Form();
    const std::vector<std::string>& kinds =
        options_.kinds.empty() ? BenchMedia::Kinds() : options_.kinds;
    for (const std::string& kind : kinds) {
        const std::string path = media.Make(kind, options_.trackSeconds, "short");
        if (path.empty()) {
            std::printf("soak: could not generate the %s track\n", kind.c_str());
            return false;
        }
        tracks_.push_back(path);
        form.AppendTrack(TrackDisplayName(path), path);
    }
    return true;
}

// Wraps at the end: with three tracks row 2 is followed by row 0. Needs at least one track, or the
// remainder would divide by zero.
int SoakRun::NextRow(int row) const {
    return (row + 1) % int(tracks_.size());
}

// The row, the mode and a position above zero must all hold at one poll: the mode alone would not
// show that playback has advanced.
bool SoakRun::WaitPlaying(int row, double deadlineSeconds) {
    const auto start = Clock::now();
    while (Seconds(start) < deadlineSeconds) {
        if (BenchForm::Get().Form().State.CurrentTrack == row &&
            BenchForm::Get().Form().State.MediaPlayer->Mode() == ModePlaying &&
            BenchForm::Get().Form().State.MediaPlayer->Position() > 0)
            return true;
        BenchForm::Pump(5);
    }
    return false;
}

// Flushed at once, so the message is out even if the run later hangs or dies.
void SoakRun::Error(int change, const std::string& what) {
    ++errors_;
    std::printf("soak: change %d: %s\n", change, what.c_str());
    std::fflush(stdout);
}

int SoakRun::Run() {
    BenchForm& bench = BenchForm::Get();
    TFrmMain& form = bench.Form();
    // 2 tells a run that could not be set up from one that failed, which returns 1.
    if (!Prepare()) return 2;
    BenchForm::Pump(200);
    const long startKb = BenchForm::ResidentKb();
    std::printf("soak: %d changes over %zu tracks of %.2f s; memory at start %.1f MB\n",
                options_.changes, tracks_.size(), options_.trackSeconds, Mb(startKb));

    form.MP3_List->SetItemIndex(0);
    BenchForm::Get().Form().State.ListMouseY = 50;
    form.MP3_ListDblClick();
    if (!WaitPlaying(0, 10)) Error(0, "the first track did not start");

    // Every type has been opened a few times by then: later growth is what a leak shows.
    const int warm = std::min(options_.changes, 50);
    // Stands only when there are no changes; otherwise the reading at change `warm` replaces it.
    long warmKb = BenchForm::ResidentKb();
    const auto begun = Clock::now();
    for (int change = 1; change <= options_.changes; ++change) {
        // Worked out before the click, which changes CurrentTrack.
        const int expected = NextRow(BenchForm::Get().Form().State.CurrentTrack);
        // With a value of 10, changes 10, 20, 30 and so on come from a track ending by itself.
        // Zero turns this off and keeps the remainder from dividing by zero.
        const bool natural = options_.naturalEvery > 0 && change % options_.naturalEvery == 0;
        if (!natural) form.BtnNextClick();
        // A natural change needs the whole track to play out first, so its length is added to the
        // 10 seconds: a 3 second track gets 13.
        const double deadline = natural ? options_.trackSeconds + 10 : 10;
        if (!WaitPlaying(expected, deadline)) {
            Error(change, std::string(natural ? "end of track" : "next") + " did not play row " +
                              std::to_string(expected) + " (" + tracks_[std::size_t(expected)] +
                              "); now row " +
                              std::to_string(BenchForm::Get().Form().State.CurrentTrack) +
                              ", mode " +
                              std::to_string(BenchForm::Get().Form().State.MediaPlayer->Mode()));
            // Start the expected row afresh so the run goes on.
            form.MP3_List->SetItemIndex(expected);
            form.MP3_ListDblClick();
            // The result is not counted, since this change already has its error.
            WaitPlaying(expected, 10);
        }
        // A run shorter than 50 changes takes this reading at its last change, so the growth then
        // covers little more than the final stop.
        if (change == warm) warmKb = BenchForm::ResidentKb();
        if (change % 100 == 0) {
            std::printf("soak: %4d changes, %.0f s, memory %.1f MB\n", change, Seconds(begun),
                        Mb(BenchForm::ResidentKb()));
            std::fflush(stdout);
        }
    }
    form.BtnStopClick();
    BenchForm::Pump(200);
    const long endKb = BenchForm::ResidentKb();
    const int boxes = bench.BoxesShown();
    // A leak of 4 kB per change shows as 4 MB over 1,000 changes.
    const double growth = Mb(endKb - warmKb);
    // Counted from the warm-up, not from the start, and memory that shrank gives a negative
    // growth, which is flat too.
    const bool flat = growth <= 4.0;
    std::printf(
        "soak: memory at start %.1f MB, after %d changes %.1f MB, at the end %.1f MB "
        "(growth after warm-up %.1f MB: %s)\n",
        Mb(startKb), warm, Mb(warmKb), Mb(endKb), growth, flat ? "flat" : "NOT FLAT");
    std::printf("soak: %d error(s), %d message box(es), %.0f s\n", errors_, boxes, Seconds(begun));
    // Success needs all three: no errors, no message boxes and flat memory.
    return errors_ == 0 && boxes == 0 && flat ? 0 : 1;
}
