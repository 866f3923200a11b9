// The configuration file: read once at start-up, written anew at close.
#include <cstdio>

#include "ConfigFormat.h"
#include "FormState.h"
#include "Registration.h"
#include "TFrmMain.h"
#include "TNWK_DLL.h"
#include "TSkinTrackBar.h"

// Saving collects the current state into one ConfigSettings and returns early; loading replays the
// actions read from the file onto the state and the controls.
void TFrmMain::LoadSaveConfig(const std::string& fileName, bool load) {
    if (!load) {
        // A folder never chosen is stored as the default one, and the state keeps that value too.
        if (State.LastAddFolder.empty()) State.LastAddFolder = DefaultFolder();
        if (State.LastListFolder.empty()) State.LastListFolder = DefaultFolder();
        ConfigSettings settings;
        settings.LastAddFolder = State.LastAddFolder;
        settings.LastListFolder = State.LastListFolder;
        settings.Volume = Volume->Position();
        settings.ShowHint = ShowHint();
        settings.MinToTray = State.MinToTray == 1;
        settings.ThemeIndex = State.ThemeIndex;
        // Nobody is left to see a box at close; the failure is told on standard error.
        if (!WriteConfigFile(fileName, settings, DefaultFolder()))
            std::fprintf(stderr, "tunewick: the configuration could not be saved to %s\n",
                         fileName.c_str());
        return;
    }

    std::vector<ConfigAction> actions;
    // With no file there is nothing to apply: the user is told, and the form keeps the values it
    // started with.
    if (ReadConfigFile(fileName, actions) == ConfigFileState::Missing) {
        DllMsg(CatalogueMessage::NoConfigurationFile);
        return;
    }
    QAction* themeItems[] = {CT_0, CT_1, CT_2, CT_3, CT_4};
    // Actions are applied in the order they were read, so a later one of the same kind overrides
    // an earlier one.
    for (const ConfigAction& action : actions) {
        switch (action.kind) {
            case ConfigAction::AddFolder:
                State.LastAddFolder = action.text;
                break;
            case ConfigAction::ListFolder:
                State.LastListFolder = action.text;
                break;
            case ConfigAction::Volume:
                Volume->SetPosition(action.value);
                break;
            case ConfigAction::Hint:
                SetShowHint(action.value != 0);
                PPop_SH->setChecked(ShowHint());
                break;
            case ConfigAction::Theme:
                State.ThemeIndex = static_cast<std::uint8_t>(action.value);
                // themeItems has five entries, 0 to 4; a higher index is kept in the state but
                // checks no menu item.
                if (State.ThemeIndex <= 4) {
                    themeItems[State.ThemeIndex]->setChecked(true);
                    justChecked_ = nullptr;
                }
                break;
            // This action only switches the option on; its value is not looked at.
            case ConfigAction::Tray:
                State.MinToTray = 1;
                PPop_MTT->setChecked(true);
                break;
            case ConfigAction::StartMsg:
                if (firstRunDone_) break;
                // Set before the first message, so a repeated StartMsg action cannot run the
                // first-run steps again.
                firstRunDone_ = true;
                DllMsg(CatalogueMessage::ReadTheHelpFirst);
                RegisterOggMci();
                // No program path is given, so the running program is registered for ".twk".
                RegisterFileType("twk");
                show();
                break;
        }
    }
}
