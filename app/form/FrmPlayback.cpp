// The main form's transport logic: play/pause, stop, previous, next, rewind, fast
// forward, double-click, the end of a track, and the volume.
#include <QFileInfo>
#include <algorithm>
#include <random>

#include "Globals.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"
#include "TNWK_DLL.h"
#include "TSkinButton.h"
#include "TSkinListBox.h"
#include "TSkinProgressBar.h"
#include "TSkinTrackBar.h"

namespace {
constexpr int kSkipMs = 12000;

bool FileExists(const std::string& path) {
    return !path.empty() && QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).isFile();
}

int LengthPlusOne() {
    return static_cast<int>(MediaPlayer->Length()) + 1;
}
}  // namespace

void TFrmMain::StartSequence(int record) {
    MediaPlayer->FileName = TrackRecord(record).Path;
    MediaPlayer->Open();
    MediaPlayer->SetTimeFormat(0);
    MediaPlayer->Play();
}

void TFrmMain::StartAndMark(int record) {
    StartSequence(record);
    BtnPlay->SetCaption(QStringLiteral(";"));
    SPop_Play->setText(QStringLiteral("Pause"));
    VolumeChange();
    MP3_List->SelectItem(record, true);
    NotifyStateChanged();
}

void TFrmMain::BtnPlayClick() {
    const int index = MP3_List->ItemIndex();
    if (index < 0) return;

    const auto glyph = [this] { return BtnPlay->Caption(); };
    if (glyph() == "4" && MediaPlayer->Mode() == 5)
        MediaPlayer->Play();
    else if (glyph() == ";" && MediaPlayer->Mode() == 5)
        MediaPlayer->PauseOrResume();

    const auto mode = MediaPlayer->Mode();
    if (PlayingFlag == 0 && glyph() != ";" && mode != 4 && mode != 2) {
        CurrentTrack = index;
        StartSequence(CurrentTrack);
        Progress->SetMax(LengthPlusOne());
    } else if (FileExists(MediaPlayer->FileName)) {
        if (index > 0 && RowCount() > 0)
            MediaPlayer->FileName = TrackRecord(index).Path;
        else if (!TrackRecord(0).Path.empty())
            MediaPlayer->FileName = TrackRecord(0).Path;
        else
            MediaPlayer->FileName.clear();
    }

    if (glyph() == "4" && !MediaPlayer->FileName.empty()) {
        MediaPlayer->Play();
        BtnPlay->SetCaption(QStringLiteral(";"));
        PlayingFlag = 1;
        SPop_Play->setText(QStringLiteral("Pause"));
    } else if (!MediaPlayer->FileName.empty()) {
        MediaPlayer->PauseOrResume();
        BtnPlay->SetCaption(QStringLiteral("4"));
        PlayingFlag = 0;
        SPop_Play->setText(QStringLiteral("Play"));
    }
    VolumeChange();
    NotifyStateChanged();
}

void TFrmMain::BtnStopClick() {
    const auto mode = MediaPlayer->Mode();
    if (mode != 2 && mode != 4 && mode != 5) return;
    MediaPlayer->Stop();
    MediaPlayer->Close();
    PlayingFlag = 0;
    BtnPlay->SetCaption(QStringLiteral("4"));
    SPop_Play->setText(QStringLiteral("Play"));
    MarqueeX = 205;
    NotifyStateChanged();
}

void TFrmMain::BtnRewindClick() {
    if (MediaPlayer->Mode() != 2 || TrackRecord(CurrentTrack).Name.empty()) return;
    const int position = static_cast<int>(MediaPlayer->Position());
    if (position > kSkipMs) {
        MediaPlayer->Seek(position - kSkipMs);
        MediaPlayer->Play();
    }
}

void TFrmMain::BtnFForwardClick() {
    if (MediaPlayer->Mode() != 2 || TrackRecord(CurrentTrack).Name.empty()) return;
    const int position = static_cast<int>(MediaPlayer->Position());
    if (position + kSkipMs < static_cast<int>(MediaPlayer->TrackLength(1))) {
        MediaPlayer->Seek(position + kSkipMs);
        MediaPlayer->Play();
    }
}

void TFrmMain::BtnPrevClick() {
    const int n = RowCount();
    if (n <= 0) return;
    int c = CurrentTrack;
    if (c >= 1 && !TrackRecord(c - 1).Name.empty()) {
        MP3_List->SelectItem(c, false);
        c = c - 1;
    } else if (c == 0) {
        if (TrackRecord(0).Name.empty()) return;
        c = n - 1;
    }
    CurrentTrack = c;
    if (n <= 1) return;
    MediaPlayer->Close();
    StartAndMark(c);
}

void TFrmMain::BtnNextClick() {
    const int n = RowCount();
    if (n <= 0) return;
    const int highest = static_cast<int>(TrackList.size()) - 1;
    int c = CurrentTrack;
    MP3_List->SelectItem(c, false);
    if (c + 1 >= highest || c + 1 > n - 1) {
        CurrentTrack = c = 0;
        if (TrackRecord(0).Name.empty()) return;
    } else if (!TrackRecord(c + 1).Name.empty()) {
        c = c + 1;
    }
    CurrentTrack = c;
    MediaPlayer->Close();
    StartAndMark(c);
}

void TFrmMain::MP3_ListDblClick() {
    // Clicks on the arrow strips scroll; they never start a track.
    const int h = MP3_List->height();
    if ((ListMouseY > 0 && ListMouseY < 11) || (ListMouseY > h - 11 && ListMouseY < h)) return;

    const auto mode = MediaPlayer->Mode();
    if (mode == 2 || mode == 4) MediaPlayer->Stop();

    const int n = RowCount();
    const int index = MP3_List->ItemIndex();
    if (n == 0 || index < 0 || index > n - 1) return;

    // The chosen row's own record plays, whatever other records share its name.
    if (!FileExists(TrackRecord(index).Path)) {
        DllMsg(3);
        BtnRemClick();
    } else {
        CurrentTrack = index;
        MediaPlayer->Close();
        StartSequence(index);
        Progress->SetMax(LengthPlusOne());
        BtnPlay->SetCaption(QStringLiteral(";"));
        SPop_Play->setText(QStringLiteral("Pause"));
        MarqueeX = 205;
    }
    VolumeChange();
    NotifyStateChanged();
}

void TFrmMain::TrackEndNotify() {
    if (MediaPlayer->Mode() != 2 || MediaPlayer->Position() < MediaPlayer->TrackLength(1)) return;
    MediaPlayer->Stop();
    MediaPlayer->Close();
    BtnPlay->SetCaption(QStringLiteral("4"));
    SPop_Play->setText(QStringLiteral("Play"));
    int c = CurrentTrack;
    MP3_List->SelectItem(c, false);

    const int n = RowCount();
    const int highest = static_cast<int>(TrackList.size()) - 1;
    // An emptied list has nothing to move on to.
    if (n <= 0) {
        NotifyStateChanged();
        return;
    }
    if (ShuffleMode && !RepeatMode) {
        std::uniform_int_distribution<int> pick(0, std::max(0, n - 2));
        c = pick(RandomGenerator);
    } else if (RepeatMode) {
        // the same track again
    } else if (ReverseMode) {
        if (c >= 1 && !TrackRecord(c - 1).Name.empty())
            c = c - 1;
        else
            c = n - 1;
    } else if (c + 1 >= highest || c + 1 > n - 1) {
        c = 0;
        if (TrackRecord(0).Name.empty()) {
            CurrentTrack = c;
            NotifyStateChanged();
            return;
        }
    } else if (!TrackRecord(c + 1).Name.empty()) {
        c = c + 1;
    }
    CurrentTrack = c;
    StartAndMark(c);
}

void TFrmMain::VolumeChange() {
    MediaPlayer->SetVolume(static_cast<std::int16_t>(1000 - 100 * Volume->Position()));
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
