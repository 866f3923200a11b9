#pragma once
// The media device behind TMciPlayer: one file per device id, times in milliseconds.
//
// Rules every implementation keeps:
// - ids count up from 1 per successful Open; a failed Open gives 0; commands on 0 or on a
//   closed id do nothing, and status queries on them answer mode 0 and 0 ms;
// - after Open, Stop and Seek the mode is 1 (stopped); playing 2; paused 5;
// - a play that reaches the end stays in mode 2 with Position == Length until stopped or
//   closed, and only then is its completion notification posted;
// - every Play ends in exactly one notification: Successful at the end, Superseded by a
//   new Play, Aborted by Stop, Seek or Close, Failure when the stream breaks. Pause keeps it
//   pending; Resume carries it on;
// - Open never keeps its caller waiting for a slow file: when the file is not ready within
//   a moment, Open returns its id with the open still under way (Opening). Meanwhile Length
//   and Position are 0 and the commands are kept (a Play starts once the file is ready; Stop
//   and Close abandon nothing but the play, or the open). When it is done, Opened is
//   posted for the id; when the file turns out unplayable, Failure is posted (ending a
//   pending play), and the id stays open, stopped, but plays no more.
// Notifications are queued to the thread that created the device (the UI thread), so the
// handler never runs inside a command.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "GainMode.h"
#include "TrackTags.h"

enum class NotifyCode : std::uint8_t {
    Successful = 1,
    Superseded = 2,
    Aborted = 4,
    Failure = 8,
    Opened = 16,  // an open that was under way when Open returned is done
};

enum DeviceMode : std::uint8_t {
    ModeNotReady = 0,
    ModeStopped = 1,
    ModePlaying = 2,
    ModeRecording = 3,
    ModeSeeking = 4,
    ModePaused = 5,
    ModeOpen = 6,
};

class QObject;

class MediaDevice {
  public:
    using NotifyHandler = std::function<void(std::uint16_t id, NotifyCode code)>;

    MediaDevice();
    virtual ~MediaDevice();
    MediaDevice(const MediaDevice&) = delete;
    MediaDevice& operator=(const MediaDevice&) = delete;

    // deviceType: "" chooses by the file's extension (MciExtensions); otherwise one of the
    // media types "MPEGVideo", "WaveAudio", "Sequencer". Returns 0 when the file cannot be
    // opened. Unless Opening(id) holds afterwards, Length is known when it returns.
    virtual std::uint16_t Open(const std::string& path, const std::string& deviceType) = 0;
    // The open of id is still under way (see the rules above).
    virtual bool Opening(std::uint16_t) { return false; }
    virtual void Close(std::uint16_t id) = 0;
    virtual void Play(std::uint16_t id) = 0;
    virtual void Stop(std::uint16_t id) = 0;
    virtual void Pause(std::uint16_t id) = 0;
    virtual void Resume(std::uint16_t id) = 0;
    virtual void Seek(std::uint16_t id, std::uint32_t ms) = 0;
    virtual void SeekToStart(std::uint16_t id) = 0;
    // Only 0 (milliseconds) is supported; other formats are ignored.
    virtual void SetTimeFormat(std::uint16_t id, std::uint32_t format) = 0;
    virtual std::uint32_t Length(std::uint16_t id) = 0;
    // Files have one track: track 1 is Length, any other track 0.
    virtual std::uint32_t TrackLength(std::uint16_t id, std::uint32_t track) = 0;
    virtual std::uint32_t Position(std::uint16_t id) = 0;
    virtual std::uint8_t Mode(std::uint16_t id) = 0;
    // 0 silent .. 1000 full, on a cubic (perceptual) scale; out-of-range values are clamped.
    virtual void SetVolume(std::uint16_t id, std::int32_t value) = 0;
    // Which of their ReplayGain tags the open streams and those opened later play at
    // (Album until told otherwise).
    virtual void SetGainMode(GainMode mode) = 0;
    // The tags of the open file of id, as read while it opened (nothing is read from the file
    // here); empty for 0 or a closed id. Valid until id closes.
    virtual const TrackTags& Tags(std::uint16_t id) = 0;

    // Cues path (deviceType as for Open) to go on from id's end in the same stream, with no
    // gap: returns the cued file's id, or 0 when it cannot be cued (id is not open, has
    // failed or has ended; the file does not open; the device joins no files). A new cue of
    // id replaces the one before; closing id closes its cue. Until the join the cued id
    // stands stopped at 0 ms and takes no command but Close and the status queries. At the
    // join id's play ends as at any end (Successful once id is heard to its end) and the
    // cued id is playing, with its play pending, as after Play.
    virtual std::uint16_t Cue(std::uint16_t id, const std::string& path,
                              const std::string& deviceType) {
        (void)id, (void)path, (void)deviceType;
        return 0;
    }

    // Readies the device for a play that may come soon (loading what playing needs, off
    // the calling thread where it can); changes nothing that a command sees.
    virtual void Prepare() {}

    void SetNotifyHandler(NotifyHandler handler) { handler_ = std::move(handler); }

  protected:
    // Queues the handler call onto the device's thread; dropped if the device dies first.
    void PostNotify(std::uint16_t id, NotifyCode code);
    // The object that owns queued calls; lives on the thread that created the device.
    QObject* Receiver() const { return receiver_.get(); }

  private:
    NotifyHandler handler_;
    std::unique_ptr<QObject> receiver_;
};
