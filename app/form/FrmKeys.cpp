// Single-key commands, media keys and Enter in the track list.
#include <QKeyEvent>

#include "AppCommand.h"
#include "FormState.h"
#include "Registration.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"
#include "TNWK_DLL.h"
#include "TSkinTrackBar.h"

namespace {
// Media keys as the app-command numbers the dispatcher knows; 0 for other keys.
int AppCommandForKey(int key) {
    switch (key) {
        case Qt::Key_HomePage:
            return kAppCommandBrowserHome;
        case Qt::Key_VolumeMute:
            return kAppCommandVolumeMute;
        case Qt::Key_VolumeDown:
            return kAppCommandVolumeDown;
        case Qt::Key_VolumeUp:
            return kAppCommandVolumeUp;
        case Qt::Key_MediaNext:
            return kAppCommandMediaNextTrack;
        case Qt::Key_MediaPrevious:
            return kAppCommandMediaPreviousTrack;
        case Qt::Key_MediaStop:
            return kAppCommandMediaStop;
        case Qt::Key_MediaTogglePlayPause:
            return kAppCommandMediaPlayPause;
        case Qt::Key_AudioForward:
            return kAppCommandMediaFastForward;
        case Qt::Key_AudioRewind:
            return kAppCommandMediaRewind;
        default:
            return 0;
    }
}
}  // namespace

void TFrmMain::FormKeyPress(char key) {
    auto toggle = [this](std::uint8_t& flag, QAction* item) {
        flag ^= 1;
        item->setChecked(flag != 0);
        RefreshCue();
    };
    switch (key) {
        case kKeyBackspace:
            BtnRemClick();
            break;
        case '-':
            BtnPrevClick();
            break;
        case '=':
            BtnNextClick();
            break;
        case '0':
        case '1':
        case '2':
        case '3':
        case '4': {
            const int k = key - '0';
            SelectTheme(static_cast<std::uint8_t>(k));
            QAction* items[] = {CT_0, CT_1, CT_2, CT_3, CT_4};
            items[k]->setChecked(true);
            justChecked_ = nullptr;  // checked by the program, not by a click
            break;
        }
        case 'a':
            BtnAddClick();
            break;
        case 'b':
            toggle(State.ReverseMode, PPop_RT);
            break;
        case 'c':
            ClearTrackList();
            break;
        case 'e':
            BtnExitClick();
            break;
        case 'h':
            DllMsg(CatalogueMessage::About);
            break;
        case 'l':
            BtnLoadClick();
            break;
        case 'm':
            BtnMinimizeClick();
            break;
        case 'n':
            toggle(State.RepeatMode, PPop_Repeat);
            break;
        case 'o':
            SetShowHint(!ShowHint());
            PPop_SH->setChecked(ShowHint());
            break;
        case 'p':
            OpenHelpFile();
            break;
        case 'r':
            toggle(State.ShuffleMode, PPop_Shuf);
            ApplyGainMode();
            break;
        case 's':
            BtnSaveClick();
            break;
        case 't':
            toggle(State.MinToTray, PPop_MTT);
            break;
        default:
            break;
    }
}

bool TFrmMain::wmAppCommand(int command) {
    if (command < kAppCommandFirst || command > kAppCommandLast) return false;
    switch (command) {
        case kAppCommandBrowserHome:
            OpenHelpFile();
            break;
        case kAppCommandVolumeMute:
            Volume->SetPosition(Volume->Position() == 10 ? 0 : 10);
            break;
        case kAppCommandVolumeDown:
            Volume->SetPosition(Volume->Position() + 1);
            break;
        case kAppCommandVolumeUp:
            Volume->SetPosition(Volume->Position() - 1);
            break;
        case kAppCommandMediaNextTrack:
            BtnNextClick();
            break;
        case kAppCommandMediaPreviousTrack:
            BtnPrevClick();
            break;
        case kAppCommandMediaStop:
            BtnStopClick();
            break;
        case kAppCommandMediaPlayPause:
            BtnPlayClick();
            break;
        case kAppCommandMediaFastForward:
            BtnFForwardClick();
            break;
        case kAppCommandMediaRewind:
            BtnRewindClick();
            break;
        default:
            break;
    }
    return true;
}

void TFrmMain::MP3_ListKeyDown(int key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == 13) MP3_ListDblClick();
}

void TFrmMain::QueueKeyPress(char key) {
    QMetaObject::invokeMethod(
        this, [this, key] { FormKeyPress(key); }, Qt::QueuedConnection);
}

void TFrmMain::keyPressEvent(QKeyEvent* event) {
    // Keys reach the form itself only when no control has the focus; the filter below
    // previews the controls' keys.
    eventFilter(this, event);
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || closed_) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // A key a control ignores travels on, the same event, to the control's parents:
    // preview it once. A hop of that delivery reaches an ancestor of the previous hop;
    // a new key starts again at the focused control (events may share an address and
    // a millisecond, so neither alone tells deliveries apart).
    auto* at = qobject_cast<QWidget*>(watched);
    const bool sameDelivery = key == lastPreviewedKey_ && at && lastPreviewedAt_ &&
                              at != lastPreviewedAt_ && at->isAncestorOf(lastPreviewedAt_);
    lastPreviewedKey_ = key;
    lastPreviewedAt_ = at;
    if (sameDelivery) return false;
    const bool playing = State.MediaPlayer && State.MediaPlayer->Mode() == ModePlaying;
    int command = AppCommandForKey(key->key());
    // Separate play and pause keys act only when they change something.
    if (key->key() == Qt::Key_MediaPlay && !playing) command = kAppCommandMediaPlayPause;
    if (key->key() == Qt::Key_MediaPause && playing) command = kAppCommandMediaPlayPause;
    if (command) {
        wmAppCommand(command);
        return true;
    }
    if (key->key() == Qt::Key_Menu ||
        (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)) {
        OpenListMenu();
        return true;
    }
    if (key->key() == Qt::Key_Backspace) {
        FormKeyPress(kKeyBackspace);
    } else if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) {
        // With Alt or Ctrl held a letter is a shortcut of the focused control, not a command.
    } else if (key->text().size() == 1 && key->text().at(0).unicode() < 0x80) {
        FormKeyPress(static_cast<char>(key->text().at(0).unicode()));
    }
    return false;  // the key still reaches the focused control
}
