#pragma once
// A simulated media device for transport-logic tests: the same rules and notifications
// as the real device, on files that "exist" by a table the test fills and a clock the
// test advances. Every command is logged ("Play 1", "Seek 1 5000", "Open a.mp3 -> 1").
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ChannelMediaDevice.h"

class SimChannel;

class SimMediaDevice : public ChannelMediaDevice {
  public:
    SimMediaDevice() = default;
    ~SimMediaDevice() override;

    // A file of lengthMs whose opened channel reports tags.
    void AddFile(const std::string& path, std::uint32_t lengthMs, TrackTags tags = {}) {
        files_[path] = {lengthMs, std::move(tags)};
    }
    void RemoveFile(const std::string& path) { files_.erase(path); }
    // Every running stream moves on by ms; those reaching their length end.
    void Advance(std::uint32_t ms);
    // Every open stream breaks, as on a decode error.
    void FailStreams();
    // While held, opens return with the open under way (MediaDevice::Opening) until
    // FinishOpens: then each opens as a file the table knows, or fails.
    void HoldOpens(bool held) { holdOpens_ = held; }
    void FinishOpens();
    // The volume last given to the stream of id (1000 when none was set), -1 for no stream.
    std::int32_t StreamVolume(std::uint16_t id) const;
    // The gain mode the stream of id plays at; nullopt for no stream.
    std::optional<GainMode> StreamGainMode(std::uint16_t id) const;

    // Whether files can be cued (on by default); off, every cue is refused.
    void SetCueing(bool on) { cueing_ = on; }

    const std::vector<std::string>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }

    std::uint16_t Open(const std::string& path, const std::string& deviceType) override;
    void Close(std::uint16_t id) override;
    void Play(std::uint16_t id) override;
    void Stop(std::uint16_t id) override;
    void Pause(std::uint16_t id) override;
    void Resume(std::uint16_t id) override;
    void Seek(std::uint16_t id, std::uint32_t ms) override;
    void SeekToStart(std::uint16_t id) override;
    void SetTimeFormat(std::uint16_t id, std::uint32_t format) override;
    void SetVolume(std::uint16_t id, std::int32_t value) override;
    void SetGainMode(GainMode mode) override;
    std::uint16_t Cue(std::uint16_t id, const std::string& path,
                      const std::string& deviceType) override;

  protected:
    std::unique_ptr<MediaChannel> CreateChannel(const std::string& path, std::int32_t volume,
                                                MediaChannel::EndSink sink) override;
    ChannelStart BeginChannel(const std::string& path, std::int32_t volume,
                              MediaChannel::EndSink sink, ChannelReady ready) override;

  private:
    std::unique_ptr<SimChannel> MakeChannel(const std::string& path, std::int32_t volume,
                                            MediaChannel::EndSink sink);

    struct File {
        std::uint32_t length = 0;
        TrackTags tags;
    };
    struct HeldOpen {
        std::string path;
        std::int32_t volume = 0;
        MediaChannel::EndSink sink;
        ChannelReady ready;
    };
    class HeldHandle;
    std::map<std::string, File> files_;
    bool holdOpens_ = false;
    std::map<std::uint64_t, HeldOpen> held_;  // by the order they began
    std::uint64_t nextHeld_ = 0;
    std::map<std::uint16_t, SimChannel*> byId_;  // filled once Open has its id
    std::vector<SimChannel*> channels_;
    SimChannel* opening_ = nullptr;
    std::vector<std::string> log_;
    bool cueing_ = true;
};
