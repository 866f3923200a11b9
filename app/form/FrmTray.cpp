// The tray icon and the popup-menu commands.
#include <QCursor>
#include <QImageReader>
#include <QPixmap>

#include "FormState.h"
#include "Registration.h"
#include "TFrmMain.h"

QIcon TFrmMain::ProgramIcon() {
    // The installed theme's icon, else the copy built into the program (a run from
    // the build tree has no installed icon).
    static const QIcon builtIn = [] {
        QIcon icon;
        // Read as PNG by name: a reader left to guess the format loads every image plugin.
        for (int size : {16, 22, 24, 32, 48, 64}) {
            QImageReader png(QStringLiteral(":/tunewick/%1x%1/apps/tunewick.png").arg(size), "png");
            png.setAutoDetectImageFormat(false);
            icon.addPixmap(QPixmap::fromImage(png.read()));
        }
        return icon;
    }();
    return QIcon::fromTheme(QStringLiteral("tunewick"), builtIn);
}

void TFrmMain::BtnMinimizeClick() {
    // Without a system tray, hiding the window would lose it: minimise instead.
    if (!State.MinToTray || !QSystemTrayIcon::isSystemTrayAvailable()) {
        showMinimized();
        return;
    }
    if (!trayIcon_) {
        trayIcon_ = new QSystemTrayIcon(this);
        trayIcon_->setIcon(ProgramIcon());
        // Queued: the icon's own mouse handler has returned before the menu runs or
        // Show/Exit hide the icon, so it is never torn down under that handler.
        connect(
            trayIcon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason r) { WMTrayIcon(r); }, Qt::QueuedConnection);
    }
    trayIcon_->setToolTip(State.ApplicationTitle.left(63));
    trayIcon_->show();
    hide();
    UpdateTitleForVisibility();
}

void TFrmMain::WMTrayIcon(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::DoubleClick) {
        if (trayIcon_) trayIcon_->hide();
        showNormal();
        activateWindow();
    } else if (reason == QSystemTrayIcon::Context) {
        activateWindow();
        SPop->exec(QCursor::pos());
    }
}

void TFrmMain::SPop_AllClick(QAction* sender) {
    if (!sender) return;
    const QString name = sender->objectName();
    if (name == "SPop_Play") {
        BtnPlayClick();
    } else if (name == "SPop_Stop") {
        BtnStopClick();
    } else if (name == "SPop_Prev") {
        BtnPrevClick();
    } else if (name == "SPop_Next") {
        BtnNextClick();
    } else if (name == "SPop_Show" || name == "SPop_Exit") {
        // After the menu's own loop and the item's trigger have unwound.
        const bool exit = name == "SPop_Exit";
        QMetaObject::invokeMethod(
            this,
            [this, exit] {
                if (trayIcon_) trayIcon_->hide();
                if (exit)
                    close();
                else
                    showNormal();
            },
            Qt::QueuedConnection);
    }
}

void TFrmMain::Act_AllClick(QAction* sender) {
    if (!sender) return;
    const QString name = sender->objectName();
    if (name == "Act_Add")
        BtnAddClick();
    else if (name == "Act_Rem")
        BtnRemClick();
    else if (name == "Act_Save")
        BtnSaveClick();
    else if (name == "Act_Load")
        BtnLoadClick();
}

void TFrmMain::PPop_AllClick(QAction* sender) {
    if (!sender) return;
    const QString name = sender->objectName();
    auto toggle = [this, sender](std::uint8_t& flag) {
        flag ^= 1;
        sender->setChecked(flag != 0);
        RefreshCue();
    };
    if (name == "PPop_Clear") {
        QueueKeyPress('c');
    } else if (name == "PPop_Rem") {
        BtnRemClick();
    } else if (name.startsWith("CT_") && name.size() == 4 && name[3] >= '0' && name[3] <= '4') {
        // A click on the item that was already checked does nothing.
        const bool wasChecked = justChecked_ != sender;
        justChecked_ = nullptr;
        if (wasChecked) return;
        sender->setChecked(true);
        QueueKeyPress(static_cast<char>(name[3].unicode()));
    } else if (name == "PPop_Repeat") {
        toggle(State.RepeatMode);
    } else if (name == "PPop_Shuf") {
        toggle(State.ShuffleMode);
        ApplyGainMode();
    } else if (name == "PPop_RT") {
        toggle(State.ReverseMode);
    } else if (name == "PPop_MTT") {
        toggle(State.MinToTray);
    } else if (name == "PPop_SH") {
        SetShowHint(!ShowHint());
        sender->setChecked(ShowHint());
    } else if (name == "PPop_About") {
        QueueKeyPress('h');
    } else if (name == "PPop_FAQ") {
        OpenHelpTopic("::/faq.htm");
    } else if (name == "PPop_Gen") {
        OpenHelpTopic("::/general.htm");
    } else if (name == "PPop_Quick") {
        OpenHelpTopic("::/quick_keys.htm");
    } else if (name == "PPop_Ext") {
        OpenHelpTopic("::/wm_appcommand.htm");
    } else if (name == "PPop_Changes") {
        OpenHelpTopic("::/latest.htm");
    }
}
