// Linked into tests and benchmarks: the media device uses GStreamer directly instead of
// loading the module.
#include "GstBackend.h"
#include "GstOpen.h"

namespace {
const bool linked = (GstBackend::Link(&OpenGstChannel, &WarmUpGst), true);
}  // namespace
