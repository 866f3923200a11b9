/*
 * Forwards playback commands to a shared MediaDevice under the id that Open received, with 0
 * standing for none. A second id can be held for a cued file; TakeCue makes it the open one once
 * it is playing, so FileName and deviceId_ can change without an Open. Notifications come back
 * through a handler that captures this.
 */
#include "TMciPlayer.h"

#include <utility>

#include "GstMediaDevice.h"

namespace {
// The device-type name for each TMPDeviceTypes value; "" lets the extension decide.
const char* DeviceTypeName(TMPDeviceTypes type) {
    switch (type) {
        case dtOther:
            return "Other";
        case dtSequencer:
            return "Sequencer";
        case dtWaveAudio:
            return "WaveAudio";
        case dtCDAudio:
            return "CD";
        case dtAutoSelect:
            break;
    }
    return "";
}
}  // namespace

TMciPlayer::TMciPlayer(std::shared_ptr<MediaDevice> device)
    : device_(device ? std::move(device) : std::make_shared<GstMediaDevice>()) {
    // Runs on the UI thread (the device queues its notifications there).
    device_->SetNotifyHandler([this](std::uint16_t id, NotifyCode code) {
        // Both are stored before the call, since OnNotify gets only the player and reads them from
        // it.
        lastNotifyId_ = id;
        lastNotify_ = code;
        if (OnNotify) OnNotify(this);
    });
}

TMciPlayer::~TMciPlayer() {
    // Removed first, so the closes below cannot call back into an object being destroyed.
    device_->SetNotifyHandler(nullptr);
    DropCue();
    if (deviceId_ != 0) device_->Close(deviceId_);
}

void TMciPlayer::Open() {
    if (opened_) Close();
    deviceId_ = device_->Open(FileName, DeviceTypeName(DeviceType));
    opened_ = true;
}

void TMciPlayer::Close() {
    DropCue();
    if (deviceId_ != 0) device_->Close(deviceId_);
}

void TMciPlayer::Play() {
    // Position equal to length counts as the end, so playing starts over.
    if (Position() == Length()) Rewind();
    device_->Play(deviceId_);
}

void TMciPlayer::Stop() {
    device_->Stop(deviceId_);
}

void TMciPlayer::Pause() {
    device_->Pause(deviceId_);
}

void TMciPlayer::Resume() {
    device_->Resume(deviceId_);
    // Going through Play applies its end check too: a file paused at its very end is rewound.
    Play();
}

void TMciPlayer::PauseOrResume() {
    if (Mode() == ModePlaying) {
        Pause();
    } else if (Mode() == ModePaused) {
        Resume();
    }
}

void TMciPlayer::Seek(std::uint32_t to) {
    device_->Seek(deviceId_, to);
}

void TMciPlayer::Rewind() {
    device_->SeekToStart(deviceId_);
}

void TMciPlayer::SetTimeFormat(std::uint32_t format) {
    device_->SetTimeFormat(deviceId_, format);
}

std::uint32_t TMciPlayer::Length() {
    return device_->Length(deviceId_);
}

std::uint32_t TMciPlayer::TrackLength(std::uint32_t track) {
    return device_->TrackLength(deviceId_, track);
}

std::uint32_t TMciPlayer::Position() {
    return device_->Position(deviceId_);
}

DeviceMode TMciPlayer::Mode() {
    return static_cast<DeviceMode>(device_->Mode(deviceId_));
}

void TMciPlayer::SetVolume(std::int16_t value) {
    device_->SetVolume(deviceId_, value);
}

void TMciPlayer::SetGainMode(GainMode mode) {
    device_->SetGainMode(mode);
}

const TrackTags& TMciPlayer::Tags() const {
    return device_->Tags(deviceId_);
}

void TMciPlayer::Prepare() {
    device_->Prepare();
}

bool TMciPlayer::Cue(const std::string& path) {
    // The old cue goes even when the new one fails, so false means that none is left.
    DropCue();
    cueId_ = deviceId_ != 0 ? device_->Cue(deviceId_, path, DeviceTypeName(DeviceType)) : 0;
    if (cueId_ != 0) cueFileName_ = path;
    return cueId_ != 0;
}

void TMciPlayer::DropCue() {
    if (cueId_ != 0) device_->Close(cueId_);
    cueId_ = 0;
    cueFileName_.clear();
}

bool TMciPlayer::TakeCue() {
    if (cueId_ == 0 || device_->Mode(cueId_) != ModePlaying) return false;
    device_->Close(deviceId_);
    // The id lives on as deviceId_, so it is only zeroed here; DropCue would close the file now
    // playing.
    deviceId_ = std::exchange(cueId_, 0);
    FileName = std::move(cueFileName_);
    cueFileName_.clear();
    return true;
}
