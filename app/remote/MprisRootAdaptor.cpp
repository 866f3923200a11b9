#include "MprisRootAdaptor.h"

#include <QTimer>

#include "MprisBackend.h"
#include "MprisService.h"

MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

QStringList MprisRootAdaptor::SupportedMimeTypes() const {
    return {"audio/mpeg", "audio/x-wav", "audio/x-ms-wma",
            "audio/midi", "audio/ogg",   "audio/x-vorbis+ogg"};
}

void MprisRootAdaptor::Raise() {
    service_->Backend().Raise();
}

// Quitting may destroy the service: leave the D-Bus call first, then close.
void MprisRootAdaptor::Quit() {
    QTimer::singleShot(0, service_, [service = service_] { service->Backend().Quit(); });
}
