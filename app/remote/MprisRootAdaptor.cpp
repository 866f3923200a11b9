/*
 * Lists the audio types the player accepts and forwards the desktop's raise and quit requests to
 * the backend.
 */
#include "MprisRootAdaptor.h"

#include <QTimer>

#include "AudioFileTypes.h"
#include "MprisBackend.h"
#include "MprisService.h"

MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

QStringList MprisRootAdaptor::SupportedMimeTypes() const {
    QStringList types;
    for (std::string_view type : AudioMimeTypes())
        types << QString::fromLatin1(type.data(), qsizetype(type.size()));
    return types;
}

void MprisRootAdaptor::Raise() {
    service_->Backend().Raise();
}

// Quitting may destroy the service: leave the D-Bus call first, then close.
void MprisRootAdaptor::Quit() {
    // With service_ as the timer's context, the call is dropped if the service is destroyed first.
    QTimer::singleShot(0, service_, [service = service_] { service->Backend().Quit(); });
}
