/*
 * Decides whether this start becomes the player or passes its files to the one already running.
 * ClaimOrHandOver alternates between trying the lock and sending the first message until one works
 * or the time is up. On the sending side HandoverMessages cuts the paths into numbered pieces; on
 * the receiving side ParseHandoverMessage reads each message and HandoverAssembler joins the
 * pieces, with Split turning the joined bytes back into paths.
 */
#include "InstanceHandover.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <thread>

#include "CopyDataChannel.h"

namespace {
constexpr std::string_view kFilesPrefix = "TUNEWICK_FILES:";
constexpr std::string_view kRaise = "TUNEWICK_RAISE";
// How often a start that found the lock taken looks for the holder's socket.
constexpr auto kListenPoll = std::chrono::milliseconds(50);

// The next ':'-ended field of rest, taken off its front.
std::optional<std::string_view> Field(std::string_view& rest) {
    const auto colon = rest.find(':');
    // Without a colon rest stays as it was, since only a found field is taken off.
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view field = rest.substr(0, colon);
    rest.remove_prefix(colon + 1);
    return field;
}

std::optional<std::size_t> Number(std::string_view text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits: "12x" stops early, a sign or blank is not accepted, and a
    // value too big for size_t sets error.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::string BatchId() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    // The process id keeps starts running at the same time apart, and the clock value tells apart
    // batches from a reused id. Neither brings in a ':', which would end the field early.
    return std::to_string(::getpid()) + "-" + std::to_string(now);
}

HandoverRequest Split(std::string_view bytes) {
    HandoverRequest request;
    while (!bytes.empty()) {
        const auto end = bytes.find('\0');
        if (end == std::string_view::npos) break;  // a path is always NUL-ended
        // Two NULs in a row give an empty name, which is skipped.
        if (end > 0) request.files.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
    }
    return request;
}
}  // namespace

std::vector<std::string> HandoverMessages(const std::vector<std::string>& files,
                                          std::string_view batch, std::size_t maxMessage) {
    if (files.empty()) return {std::string(kRaise)};
    std::string bytes;
    for (const std::string& file : files) {
        bytes += file;
        bytes += '\0';
    }
    std::vector<std::string> messages;
    std::size_t from = 0;
    for (std::size_t index = 0; from < bytes.size() || index == 0; ++index) {
        // Built anew for each piece, because the index gains digits and leaves less room for
        // bytes.
        std::string head =
            std::string(kFilesPrefix) + std::string(batch) + ":" + std::to_string(index) + ":";
        // The flag's one character is part of the head, whichever it is.
        const std::size_t room = maxMessage > head.size() + 2 ? maxMessage - head.size() - 2 : 1;
        // With batch "7-9" and index 0 the head is 21 characters; a maxMessage of 33 less the head
        // and the two for flag and colon leaves room for 10. Paths of 25 bytes then go out as 10,
        // 10 and 5, flagged 0, 0 and 1. A cut may fall inside a path, as the pieces are joined
        // before they are split at NULs.
        const std::size_t take = std::min(room, bytes.size() - from);
        const bool last = from + take == bytes.size();
        messages.push_back(head + (last ? "1:" : "0:") + bytes.substr(from, take));
        from += take;
    }
    return messages;
}

std::optional<HandoverPiece> ParseHandoverMessage(std::string_view data) {
    if (data == kRaise) return HandoverPiece{};
    if (!data.starts_with(kFilesPrefix)) return std::nullopt;
    std::string_view rest = data.substr(kFilesPrefix.size());
    const auto batch = Field(rest);
    const auto index = Field(rest);
    const auto last = Field(rest);
    // An empty batch is refused here because HandoverPiece uses it to mean a raise.
    if (!batch || batch->empty() || !index || !last || (*last != "0" && *last != "1"))
        return std::nullopt;
    const auto n = Number(*index);
    if (!n) return std::nullopt;
    // Only three fields were taken off the front, so colons inside the paths stay in rest
    // untouched.
    return HandoverPiece{std::string(*batch), *n, *last == "1", std::string(rest)};
}

std::optional<HandoverRequest> HandoverAssembler::Add(HandoverPiece piece) {
    // A raise is complete by itself and leaves the open batches alone.
    if (piece.batch.empty()) return HandoverRequest{};
    auto it = std::find_if(open_.begin(), open_.end(),
                           [&](const Open& o) { return o.batch == piece.batch; });
    if (it == open_.end()) {
        if (piece.index != 0) return std::nullopt;  // the batch's start was dropped
        if (piece.last) return Split(piece.bytes);
        // New batches go to the back, so the front is the one begun longest ago.
        if (open_.size() >= kMaxOpenBatches) open_.pop_front();
        open_.push_back(Open{piece.batch, 0, {}});
        it = std::prev(open_.end());
    }
    // With next at 2, a repeated piece 1 and an early piece 3 both end the batch. Its later pieces
    // then find no open entry and, not being index 0, are ignored. The size is checked before
    // appending, so the stored bytes never pass the limit.
    if (piece.index != it->next || it->bytes.size() + piece.bytes.size() > kMaxBatchBytes) {
        open_.erase(it);
        return std::nullopt;
    }
    it->bytes += piece.bytes;
    ++it->next;
    if (!piece.last) return std::nullopt;
    HandoverRequest request = Split(it->bytes);
    open_.erase(it);
    return request;
}

PlayerLock::~PlayerLock() {
    // Closing the descriptor releases the lock. The file itself stays, since deleting it could let
    // two starts lock two different files of the same name.
    if (fd_ >= 0) ::close(fd_);
}

bool PlayerLock::TryTake() {
    if (fd_ >= 0) return true;
    const QString endpoint = CopyDataEndpoint(kPlayerWindowClass, kPlayerWindowTitle);
    if (endpoint.isEmpty()) return true;
    const QByteArray path = endpoint.toLocal8Bit() + ".lock";
    // O_CLOEXEC keeps a program started by the player from inheriting the descriptor and holding
    // the lock after the player ends.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;  // nothing to decide by: run
    int result;
    do {
        // LOCK_NB makes a taken lock fail at once instead of waiting, so the caller can go on to
        // contact the holder.
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

StartRole ClaimOrHandOver(PlayerLock& lock, const std::vector<std::string>& files, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers the retries and all pieces together, not each send separately.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto remainingMs = [&] {
        return int(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                   .count()));
    };
    // Built once before the loop, so each retry sends the same batch id.
    const std::vector<std::string> messages = HandoverMessages(files, BatchId(), kMaxCopyData);
    for (;;) {
        if (lock.TryTake()) return StartRole::First;
        const bool first =
            SendCopyDataBlocking(kPlayerWindowClass, kPlayerWindowTitle,
                                 QByteArray::fromStdString(messages.front()), remainingMs());
        // Only the first message is retried. Once it is accepted a holder is listening, so a later
        // piece that fails ends the attempt.
        if (first) {
            for (std::size_t i = 1; i < messages.size(); ++i)
                if (!SendCopyDataBlocking(kPlayerWindowClass, kPlayerWindowTitle,
                                          QByteArray::fromStdString(messages[i]), remainingMs()))
                    return StartRole::NoAnswer;
            return StartRole::HandedOver;
        }
        // Found but silent until the deadline, or never listening: no answer.
        if (remainingMs() == 0) return StartRole::NoAnswer;
        // The holder is still starting (not listening yet): look again shortly.
        std::this_thread::sleep_for(kListenPoll);
    }
}
