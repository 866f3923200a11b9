#pragma once
// The media-device wrapper: one device opened on one file at a time, all times in ms.
// Command results are never read: a command that cannot act has no effect. OnNotify runs
// on the UI thread for every notification (successful, superseded, aborted, failure),
// between commands, never inside one.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "MediaDevice.h"
#include "TrackTags.h"

enum TMPDeviceTypes : std::uint8_t {
    dtAutoSelect = 0,
    dtOther = 1,
    dtSequencer = 2,
    dtWaveAudio = 3,
    dtCDAudio = 4,
};

class TMciPlayer {
  public:
    // A null device means the GStreamer device. One player per device: the player owns
    // the device's notification handler while it lives.
    explicit TMciPlayer(std::shared_ptr<MediaDevice> device = nullptr);
    ~TMciPlayer();
    TMciPlayer(const TMciPlayer&) = delete;
    TMciPlayer& operator=(const TMciPlayer&) = delete;

    std::string FileName;
    TMPDeviceTypes DeviceType = dtAutoSelect;
    std::function<void(TMciPlayer*)> OnNotify;

    std::uint16_t DeviceId() const { return deviceId_; }
    bool Opened() const { return opened_; }
    // The notification OnNotify reports: its code and the device id it came for.
    NotifyCode LastNotify() const { return lastNotify_; }
    std::uint16_t LastNotifyId() const { return lastNotifyId_; }
    // The file's open is still under way (see MediaDevice::Open).
    bool Opening() const { return deviceId_ != 0 && device_->Opening(deviceId_); }

    void Open();
    void Close();
    void Play();
    void Stop();
    void Pause();
    void Resume();
    void PauseOrResume();
    void Seek(std::uint32_t to);
    void Rewind();
    void SetTimeFormat(std::uint32_t format);
    std::uint32_t Length();
    std::uint32_t TrackLength(std::uint32_t track);
    std::uint32_t Position();
    DeviceMode Mode();
    void SetVolume(std::int16_t value);
    // Which ReplayGain the open track and the tracks opened later play at.
    void SetGainMode(GainMode mode);
    // The open file's tags, read while it opened; empty when no file is open.
    const TrackTags& Tags() const;
    // Lets the device load what playing needs before the first play (see MediaDevice).
    void Prepare();

    // The file cued to play on from the open one's end without a gap (MediaDevice::Cue):
    // its id (0 when none) and path. Close drops it.
    std::uint16_t CueId() const { return cueId_; }
    const std::string& CueFileName() const { return cueFileName_; }
    // Cues path behind the open file in place of any cue before; false when it cannot be.
    bool Cue(const std::string& path);
    void DropCue();
    // Once the cued file plays on from the open one's end, it becomes the open file (the
    // ended one is closed) and true is returned; otherwise nothing changes.
    bool TakeCue();

    MediaDevice& Device() { return *device_; }

  private:
    std::shared_ptr<MediaDevice> device_;
    std::uint16_t deviceId_ = 0;
    bool opened_ = false;
    NotifyCode lastNotify_ = NotifyCode::Successful;
    std::uint16_t lastNotifyId_ = 0;
    std::uint16_t cueId_ = 0;
    std::string cueFileName_;
};
