// The module's exports (GstBackend::kOpenerExport, GstBackend::kWarmUpExport).
#include "GstOpen.h"

// C linkage keeps the name unmangled, and default visibility exports it even from a build that
// hides symbols. The caller owns the returned channel, which may be null.
extern "C" __attribute__((visibility("default"))) MediaChannel* TwOpenGstChannel(
    const std::string& path, const std::string& sinkDescription, std::int32_t volume,
    QObject* receiver, MediaChannel::EndSink sink, const std::atomic<bool>* cancelled) {
    return OpenGstChannel(path, sinkDescription, volume, receiver, std::move(sink), cancelled);
}

extern "C" __attribute__((visibility("default"))) void TwWarmUpGst() {
    WarmUpGst();
}
