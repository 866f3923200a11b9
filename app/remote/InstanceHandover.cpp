#include "InstanceHandover.h"

#include <QByteArray>

#include "CopyDataChannel.h"

namespace {
constexpr std::string_view kOpenPrefix = "TUNEWICK_OPEN:";
constexpr std::string_view kRaise = "TUNEWICK_RAISE";
}  // namespace

std::string HandoverMessage(const std::optional<std::string>& playlist) {
    return playlist ? std::string(kOpenPrefix) + *playlist : std::string(kRaise);
}

std::optional<HandoverRequest> ParseHandoverMessage(std::string_view data) {
    if (data == kRaise) return HandoverRequest{};
    if (!data.starts_with(kOpenPrefix)) return std::nullopt;
    const std::string_view path = data.substr(kOpenPrefix.size());
    // A path holds no NUL byte; an empty one names nothing.
    if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
    return HandoverRequest{std::string(path)};
}

HandoverResult HandToRunningPlayer(const std::optional<std::string>& playlist, int timeoutMs) {
    const std::string message = HandoverMessage(playlist);
    bool found = false;
    const bool delivered = SendCopyData(kPlayerWindowClass, kPlayerWindowTitle,
                                        QByteArray::fromStdString(message), timeoutMs, &found);
    if (delivered) return HandoverResult::Delivered;
    return found ? HandoverResult::NoAnswer : HandoverResult::NoPlayer;
}
