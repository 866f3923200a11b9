// The main form's transport logic: play/pause, stop, previous, next, rewind, fast
// forward, double-click, the end of a track, and the volume.
#include <algorithm>
#include <filesystem>
#include <random>

#include "FormState.h"
#include "Glyphs.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"
#include "TNWK_DLL.h"
#include "TSkinButton.h"
#include "TSkinListBox.h"
#include "TSkinProgressBar.h"
#include "TSkinTrackBar.h"

namespace {
constexpr int kSkipMs = 12000;

// The path's own bytes: names that are not UTF-8 exist too.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

int LengthPlusOne(TMciPlayer& player) {
    return static_cast<int>(player.Length()) + 1;
}
}  // namespace

void TFrmMain::StartSequence(int record) {
    State.MediaPlayer->FileName = State.TrackPath(record);
    State.MediaPlayer->Open();
    State.MediaPlayer->SetTimeFormat(0);
    State.MediaPlayer->Play();
}

bool TFrmMain::StartPlayable(int from, const NextRule& rule) {
    const int n = RowCount();
    std::vector<char> tried(static_cast<std::size_t>(std::max(n, 0)), 0);
    int c = rule(from, tried);
    if (c < 0) return false;
    // Bounded by the row count: every pass marks one more row as tried.
    for (; c >= 0 && c < n && !tried[std::size_t(c)]; c = rule(c, tried)) {
        tried[std::size_t(c)] = 1;
        State.MediaPlayer->Close();
        StartSequence(c);
        if (State.MediaPlayer->DeviceId() != 0) {
            State.CurrentTrack = c;
            BtnPlay->SetCaption(GlyphCaption(kGlyphPause));
            SPop_Play->setText(QStringLiteral("Pause"));
            VolumeChange();
            MP3_List->SelectItem(c, true);
            NotifyStateChanged();
            return true;
        }
    }
    State.MediaPlayer->Close();
    State.CurrentTrack = from;
    ShowIdle();
    if (from >= 0 && from < n) MP3_List->SelectItem(from, true);
    NotifyStateChanged();
    return false;
}

void TFrmMain::ShowIdle() {
    State.PlayingFlag = 0;
    BtnPlay->SetCaption(GlyphCaption(kGlyphPlay));
    SPop_Play->setText(QStringLiteral("Play"));
    State.MarqueeX = 205;
}

void TFrmMain::BtnPlayClick() {
    const int index = ChosenOrMarkedRow();
    if (index < 0) return;

    const auto glyph = [this] { return BtnPlay->Caption(); };
    if (glyph() == GlyphCaption(kGlyphPlay) && State.MediaPlayer->Mode() == ModePaused)
        State.MediaPlayer->Play();
    else if (glyph() == GlyphCaption(kGlyphPause) && State.MediaPlayer->Mode() == ModePaused)
        State.MediaPlayer->PauseOrResume();

    const auto mode = State.MediaPlayer->Mode();
    if (State.PlayingFlag == 0 && glyph() != GlyphCaption(kGlyphPause) && mode != ModeSeeking &&
        mode != ModePlaying) {
        State.CurrentTrack = index;
        StartSequence(State.CurrentTrack);
        Progress->SetMax(LengthPlusOne(*State.MediaPlayer));
    } else if (FileExists(State.MediaPlayer->FileName)) {
        if (index > 0 && RowCount() > 0)
            State.MediaPlayer->FileName = State.TrackPath(index);
        else if (!State.TrackPath(0).empty())
            State.MediaPlayer->FileName = State.TrackPath(0);
        else
            State.MediaPlayer->FileName.clear();
    }

    if (glyph() == GlyphCaption(kGlyphPlay) && !State.MediaPlayer->FileName.empty()) {
        State.MediaPlayer->Play();
        BtnPlay->SetCaption(GlyphCaption(kGlyphPause));
        State.PlayingFlag = 1;
        SPop_Play->setText(QStringLiteral("Pause"));
    } else if (!State.MediaPlayer->FileName.empty()) {
        State.MediaPlayer->PauseOrResume();
        BtnPlay->SetCaption(GlyphCaption(kGlyphPlay));
        State.PlayingFlag = 0;
        SPop_Play->setText(QStringLiteral("Play"));
    }
    VolumeChange();
    NotifyStateChanged();
}

void TFrmMain::BtnStopClick() {
    const auto mode = State.MediaPlayer->Mode();
    if (mode != ModePlaying && mode != ModeSeeking && mode != ModePaused) return;
    State.MediaPlayer->Stop();
    State.MediaPlayer->Close();
    ShowIdle();
    NotifyStateChanged();
}

void TFrmMain::BtnRewindClick() {
    if (State.MediaPlayer->Mode() != ModePlaying || State.TrackName(State.CurrentTrack).empty())
        return;
    const int position = static_cast<int>(State.MediaPlayer->Position());
    if (position > kSkipMs) {
        State.MediaPlayer->Seek(position - kSkipMs);
        State.MediaPlayer->Play();
    }
}

void TFrmMain::BtnFForwardClick() {
    if (State.MediaPlayer->Mode() != ModePlaying || State.TrackName(State.CurrentTrack).empty())
        return;
    const int position = static_cast<int>(State.MediaPlayer->Position());
    if (position + kSkipMs < static_cast<int>(State.MediaPlayer->TrackLength(1))) {
        State.MediaPlayer->Seek(position + kSkipMs);
        State.MediaPlayer->Play();
    }
}

// Previous and next move past rows whose file does not open, in their own direction.
void TFrmMain::BtnPrevClick() {
    const int n = RowCount();
    if (n <= 0) return;
    const auto previous = [this, n](int c, const std::vector<char>&) {
        if (c >= 1 && !State.TrackName(c - 1).empty()) return c - 1;
        if (c != 0) return c;
        return State.TrackName(0).empty() ? -1 : n - 1;
    };
    const int c = State.CurrentTrack;
    if (n <= 1) {
        if (previous(c, {}) >= 0) State.CurrentTrack = previous(c, {});
        return;
    }
    if (c >= 1 && !State.TrackName(c - 1).empty()) MP3_List->SelectItem(c, false);
    StartPlayable(c, previous);
}

void TFrmMain::BtnNextClick() {
    const int n = RowCount();
    if (n <= 0) return;
    const int highest = static_cast<int>(State.TrackList.size()) - 1;
    const auto next = [this, n, highest](int c, const std::vector<char>&) {
        if (c + 1 >= highest || c + 1 > n - 1) return State.TrackName(0).empty() ? -1 : 0;
        return State.TrackName(c + 1).empty() ? c : c + 1;
    };
    MP3_List->SelectItem(State.CurrentTrack, false);
    StartPlayable(State.CurrentTrack, next);
}

void TFrmMain::MP3_ListDblClick() {
    // Clicks on the arrow strips scroll; they never start a track.
    const int h = MP3_List->height();
    if ((State.ListMouseY > 0 && State.ListMouseY < 11) ||
        (State.ListMouseY > h - 11 && State.ListMouseY < h))
        return;

    const auto mode = State.MediaPlayer->Mode();
    if (mode == ModePlaying || mode == ModeSeeking) State.MediaPlayer->Stop();

    const int n = RowCount();
    const int index = ChosenOrMarkedRow();
    if (n == 0 || index < 0 || index > n - 1) return;

    // The chosen row's own record plays, whatever other records share its name.
    if (!FileExists(std::string(State.TrackPath(index)))) {
        DllMsg(3);
        BtnRemClick();
    } else {
        State.CurrentTrack = index;
        State.MediaPlayer->Close();
        StartSequence(index);
        Progress->SetMax(LengthPlusOne(*State.MediaPlayer));
        BtnPlay->SetCaption(GlyphCaption(kGlyphPause));
        SPop_Play->setText(QStringLiteral("Pause"));
        State.MarqueeX = 205;
    }
    VolumeChange();
    NotifyStateChanged();
}

void TFrmMain::TrackEndNotify() {
    if (State.MediaPlayer->Mode() != ModePlaying ||
        State.MediaPlayer->Position() < State.MediaPlayer->TrackLength(1))
        return;
    State.MediaPlayer->Stop();
    State.MediaPlayer->Close();
    BtnPlay->SetCaption(GlyphCaption(kGlyphPlay));
    SPop_Play->setText(QStringLiteral("Play"));
    const int c = State.CurrentTrack;
    MP3_List->SelectItem(c, false);

    const int n = RowCount();
    const int highest = static_cast<int>(State.TrackList.size()) - 1;
    // An emptied list has nothing to move on to.
    if (n <= 0) {
        NotifyStateChanged();
        return;
    }
    // The next row by repeat, shuffle and reverse; a row whose file does not open is
    // passed over by the same rule.
    NextRule rule;
    if (State.ShuffleMode && !State.RepeatMode) {
        // Any row but the one that ended, all equally likely; the ended row itself only
        // when it is the only row or every other one failed to open.
        rule = [this, n, ended = c](int, const std::vector<char>& tried) {
            std::vector<int> pool;
            for (int r = 0; r < n; ++r)
                if (r != ended && !tried[std::size_t(r)]) pool.push_back(r);
            if (pool.empty())
                return ended >= 0 && ended < n && !tried[std::size_t(ended)] ? ended : -1;
            std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
            return pool[pick(State.RandomGenerator)];
        };
    } else if (State.RepeatMode) {
        rule = [](int from, const std::vector<char>&) { return from; };
    } else if (State.ReverseMode) {
        rule = [this, n](int from, const std::vector<char>&) {
            return from >= 1 && !State.TrackName(from - 1).empty() ? from - 1 : n - 1;
        };
    } else {
        rule = [this, n, highest](int from, const std::vector<char>&) {
            if (from + 1 >= highest || from + 1 > n - 1) return State.TrackName(0).empty() ? -1 : 0;
            return State.TrackName(from + 1).empty() ? from : from + 1;
        };
    }
    if (!StartPlayable(c, rule)) NotifyStateChanged();
}

void TFrmMain::VolumeChange() {
    State.MediaPlayer->SetVolume(static_cast<std::int16_t>(1000 - 100 * Volume->Position()));
    SyncVolumeMenu();
    NotifyStateChanged();
}

void TFrmMain::SyncVolumeMenu() {
    const int p = Volume->Position();
    QAction* item = Vol_Mute;
    if (p >= 0 && p <= 3)
        item = Vol_High;
    else if (p >= 4 && p <= 7)
        item = Vol_Med;
    else if (p >= 8 && p <= 9)
        item = Vol_Low;
    item->setChecked(true);
}

void TFrmMain::Vol_AllClick(QAction* sender) {
    if (!sender) return;
    sender->setChecked(true);
    const QString name = sender->objectName();
    if (name == "Vol_High")
        Volume->SetPosition(0);
    else if (name == "Vol_Med")
        Volume->SetPosition(4);
    else if (name == "Vol_Low")
        Volume->SetPosition(8);
    else if (name == "Vol_Mute")
        Volume->SetPosition(10);
}
