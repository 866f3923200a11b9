#include "MediaDevice.h"

#include <QMetaObject>
#include <QObject>

MediaDevice::MediaDevice() : receiver_(std::make_unique<QObject>()) {}

MediaDevice::~MediaDevice() = default;

void MediaDevice::PostNotify(std::uint16_t id, NotifyCode code) {
    // Runs on the device's thread when the queue is drained, between commands.
    QMetaObject::invokeMethod(
        receiver_.get(),
        [this, id, code] {
            // A copy, so a handler that replaces itself stays alive for this call.
            if (NotifyHandler h = handler_) h(id, code);
        },
        Qt::QueuedConnection);
}
