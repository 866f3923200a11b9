// The program's own hint window, and the track list's hint naming the row under the mouse.
#include "FormState.h"
#include "TFrmMain.h"
#include "THintController.h"
#include "TSkinListBox.h"

void TFrmMain::InstallHintWindow() {
    delete hintController_;
    hintController_ = new THintController(this);
    hintController_->ShowHintEnabled = [this] { return ShowHint(); };
    // The hint's face follows the theme in force when it is shown.
    hintController_->Window()->FaceColor = [this] { return State.Theme.Face; };
}

void TFrmMain::MP3_ListMouseMove(Qt::KeyboardModifiers, int x, int y) {
    State.ListMouseX = x;
    State.ListMouseY = y;
    if (!ShowHint()) return;
    const int index = MP3_List->ItemAtPos(QPoint(State.ListMouseX, State.ListMouseY));
    if (index >= 0 && index <= MP3_List->Items().Count() - 1)
        MP3_List->SetHint(MP3_List->Items()[index]);
}
