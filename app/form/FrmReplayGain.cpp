// ReplayGain: which of a track's gains the device plays it at.
#include "FormState.h"
#include "PlayerSettings.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"

namespace {
GainMode EffectiveGainMode(ReplayGainSetting setting, bool shuffled) {
    switch (setting) {
        case ReplayGainSetting::Track:
            return GainMode::Track;
        case ReplayGainSetting::Album:
            return GainMode::Album;
        case ReplayGainSetting::Off:
            return GainMode::Off;
        case ReplayGainSetting::Auto:
            break;
    }
    // An album heard in its order keeps its own dynamics; shuffled tracks of different
    // albums are each brought to the same loudness.
    return shuffled ? GainMode::Track : GainMode::Album;
}
}  // namespace

void TFrmMain::ApplyGainMode() {
    if (!State.MediaPlayer) return;
    State.MediaPlayer->SetGainMode(EffectiveGainMode(State.ReplayGain, State.ShuffleMode != 0));
}

void TFrmMain::LoadPlayerSettings() {
    State.ReplayGain = ReadPlayerSettings(PlayerSettingsPath()).replayGain;
    ApplyGainMode();
}
