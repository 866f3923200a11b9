// The query protocol (other programs ask for the current track and the status) and the
// desktop's media-player interface.
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include "CopyDataChannel.h"
#include "FormState.h"
#include "FrmMprisBackend.h"
#include "InstanceHandover.h"
#include "MprisService.h"
#include "RemoteQuery.h"
#include "TAccessibleLabel.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"
#include "TNWK_DLL.h"
#include "WindowSystem.h"

namespace {
constexpr int kReplyTimeoutMs = 2000;
// The extra byte is the closing NUL that SendCopyDataReply appends to the text.
static_assert(kMaxQueryReplyBytes + 1 <= std::size_t(kMaxCopyData), "a reply fits one message");

bool SessionBusLikely() {
    // Without an address or the standard socket, looking for a bus could autolaunch one.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Tested for empty first: an unset variable would otherwise make this look for /bus at the
    // root of the file system.
    return !runtime.isEmpty() && QFileInfo::exists(runtime + "/bus");
}
}  // namespace

// Makes a server only when AdoptCopyDataServer has not already put one in place.
void TFrmMain::StartRemoteServices() {
    if (!copyDataServer_) {
        copyDataServer_ = std::make_unique<CopyDataServer>(kPlayerWindowClass, kPlayerWindowTitle);
        copyDataServer_->OnCopyData = [this](const QByteArray& message) { WMCopyData(message); };
        copyDataServer_->Listen();
    }

    if (SessionBusLikely()) {
        // The backend comes first because the service is given a reference to it. When Start fails
        // the service is dropped, and NotifyStateChanged then skips it.
        mprisBackend_ = std::make_unique<FrmMprisBackend>(*this);
        mpris_ = std::make_unique<MprisService>(*mprisBackend_);
        if (!mpris_->Start()) mpris_.reset();
    }
}

// Points the callback at this form, whatever it was bound to before. After a null pointer there is
// no server, and StartRemoteServices makes one.
void TFrmMain::AdoptCopyDataServer(std::unique_ptr<CopyDataServer> server) {
    copyDataServer_ = std::move(server);
    if (copyDataServer_)
        copyDataServer_->OnCopyData = [this](const QByteArray& message) { WMCopyData(message); };
}

void TFrmMain::NotifyStateChanged() {
    // Whatever changed may change which track follows the current one.
    RefreshCue();
    if (mpris_) mpris_->NotifyChanged();
    if (TitleLabel) TitleLabel->TextChanged();
}

// Handover pieces and queries arrive on the same channel. A piece goes to the assembler, which
// outlives the call, until Add returns a whole request; a message that is neither kind is dropped
// without a reply.
void TFrmMain::WMCopyData(const QByteArray& message) {
    const std::string_view bytes(message.constData(), std::size_t(message.size()));
    if (auto piece = ParseHandoverMessage(bytes)) {
        if (!handoverAssembler_) handoverAssembler_ = std::make_unique<HandoverAssembler>();
        if (auto request = handoverAssembler_->Add(std::move(*piece)))
            TakeHandover(std::move(request->files));
        return;
    }
    const auto request = ParseQueryRequest(bytes);
    if (!request) return;
    // Stays 0 for a query about anything but the status, and once FormClose has released the
    // player.
    const std::uint8_t mode = request->word == QueryWord::PlayerStatus && State.MediaPlayer
                                  ? State.MediaPlayer->Mode()
                                  : 0;
    const std::string reply =
        QueryReplyText(request->word, std::string(State.TrackName(State.CurrentTrack)),
                       std::string(State.TrackPath(State.CurrentTrack)), mode);
    SendCopyDataReply(reply, request->className, request->title);
}

bool TFrmMain::SendCopyDataReply(const std::string& reply, const std::string& className,
                                 const std::string& title) {
    QByteArray block = QByteArray::fromStdString(reply);
    block.append('\0');
    bool found = false;
    SendCopyData(className, title, block, kReplyTimeoutMs, &found);
    // The box runs events, so more replies can fail while it is up; the flag keeps them from
    // stacking further boxes.
    if (!found && !notFoundBoxUp_) {
        notFoundBoxUp_ = true;
        const QPointer<TFrmMain> self(this);  // the box runs events: the form may go
        DllMsg(CatalogueMessage::ReceiverNotFound);
        if (self) notFoundBoxUp_ = false;
    }
    return found;
}

void TFrmMain::RaiseWindow() {
    if (trayIcon_) trayIcon_->hide();
    // Done even where the program may not activate its own window: only the raising and activating
    // below are skipped then.
    if (isHidden() || isMinimized()) showNormal();
    if (!CanActivateOwnWindow()) return;
    raise();
    activateWindow();
}
