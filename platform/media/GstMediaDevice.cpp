#include "GstMediaDevice.h"

#include "GstBackend.h"

// GStreamer is loaded and started by the first open, so the window appears without it.
GstMediaDevice::GstMediaDevice() = default;

void GstMediaDevice::Prepare() {
    GstBackend::WarmUpInBackground();
}

GstMediaDevice::~GstMediaDevice() {
    CloseAll();
    GstBackend::WaitForWarmUp();
}

std::unique_ptr<MediaChannel> GstMediaDevice::CreateChannel(const std::string& path,
                                                            std::int32_t volume,
                                                            MediaChannel::EndSink sink) {
    const GstChannelOpener open = GstBackend::Opener();
    if (!open) return nullptr;
    return std::unique_ptr<MediaChannel>(open(path, sink_, volume, Receiver(), std::move(sink)));
}
