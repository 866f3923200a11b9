// The configuration file: read once at start-up, written anew at close.
#include "ConfigFormat.h"
#include "Globals.h"
#include "Registration.h"
#include "TFrmMain.h"
#include "TNWK_DLL.h"
#include "TSkinTrackBar.h"

void TFrmMain::LoadSaveConfig(const std::string& fileName, bool load) {
    if (!load) {
        if (LastAddFolder.empty()) LastAddFolder = DefaultFolder();
        if (LastListFolder.empty()) LastListFolder = DefaultFolder();
        ConfigSettings settings;
        settings.LastAddFolder = LastAddFolder;
        settings.LastListFolder = LastListFolder;
        settings.Volume = Volume->Position();
        settings.ShowHint = ShowHint();
        settings.MinToTray = MinToTray == 1;
        settings.ThemeIndex = ThemeIndex;
        WriteConfigFile(fileName, settings, DefaultFolder());
        return;
    }

    std::vector<ConfigAction> actions;
    if (ReadConfigFile(fileName, actions) == ConfigFileState::Missing) {
        DllMsg(4);
        return;
    }
    QAction* themeItems[] = {CT_0, CT_1, CT_2, CT_3, CT_4};
    for (const ConfigAction& action : actions) {
        switch (action.kind) {
            case ConfigAction::AddFolder:
                LastAddFolder = action.text;
                break;
            case ConfigAction::ListFolder:
                LastListFolder = action.text;
                break;
            case ConfigAction::Volume:
                Volume->SetPosition(action.value);
                break;
            case ConfigAction::Hint:
                SetShowHint(action.value != 0);
                PPop_SH->setChecked(ShowHint());
                break;
            case ConfigAction::Theme:
                ThemeIndex = static_cast<std::uint8_t>(action.value);
                if (ThemeIndex <= 4) {
                    themeItems[ThemeIndex]->setChecked(true);
                    justChecked_ = nullptr;
                }
                break;
            case ConfigAction::Tray:
                MinToTray = 1;
                PPop_MTT->setChecked(true);
                break;
            case ConfigAction::StartMsg:
                DllMsg(5);
                RegisterOggMci();
                RegisterFileType("twk");
                show();
                break;
        }
    }
}
