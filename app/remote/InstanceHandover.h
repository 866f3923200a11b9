#pragma once
// One player per user. The first start takes a lock before anything else and its player
// listens on the copy-data channel before it shows any box; a later start hands its files
// (or nothing: "show yourself") to that player and exits.
//
// Messages: "TUNEWICK_RAISE", or the files as one batch of pieces
//   "TUNEWICK_FILES:<batch>:<piece>:<last>:" + bytes
// where the batch's bytes are the absolute paths, each ended by a NUL, cut into pieces
// that each fit one copy-data message; <piece> counts from 0 and <last> is 1 on the final
// piece. A path of any length therefore crosses, in as many pieces as it needs.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct HandoverRequest {
    std::vector<std::string> files;  // absolute paths in command-line order; none: raise only
};

// One message of a hand-over, as read off the channel.
struct HandoverPiece {
    std::string batch;  // empty for a raise
    std::size_t index = 0;
    bool last = true;
    std::string bytes;
};

// The messages a start sends for files (none: the one raise message), each at most
// maxMessage bytes.
std::vector<std::string> HandoverMessages(const std::vector<std::string>& files,
                                          std::string_view batch, std::size_t maxMessage);

// nullopt for anything that is not a hand-over message (a query request, say).
std::optional<HandoverPiece> ParseHandoverMessage(std::string_view data);

// Puts batches back together. Pieces of a batch come in order (each is acknowledged
// before the next is sent); a batch that skips a piece, grows past kMaxBatchBytes or is
// pushed out by kMaxOpenBatches newer ones is dropped whole, never delivered in part.
class HandoverAssembler {
  public:
    static constexpr std::size_t kMaxBatchBytes = 32u << 20;
    static constexpr std::size_t kMaxOpenBatches = 8;

    // The request once its last piece came.
    std::optional<HandoverRequest> Add(HandoverPiece piece);

  private:
    struct Open {
        std::string batch;
        std::size_t next = 0;
        std::string bytes;
    };
    std::deque<Open> open_;
};

// The lock that decides which start runs the player: a file beside the player's socket,
// locked with flock for the life of the process (the kernel lets go when it ends).
class PlayerLock {
  public:
    PlayerLock() = default;
    ~PlayerLock();
    PlayerLock(const PlayerLock&) = delete;
    PlayerLock& operator=(const PlayerLock&) = delete;

    // True when this process holds the lock now, or no lock can be made here at all (no
    // private runtime folder): then nothing can tell players apart and this one runs.
    bool TryTake();
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

enum class StartRole {
    First,       // this start runs the player (it holds the lock)
    HandedOver,  // the running player has the files: this start can end
    NoAnswer,    // a player holds the lock but did not take the files in time
};

// Takes the lock, or hands the files to the player that holds it, waiting while that
// player is still starting (it listens moments after it took the lock). A holder that
// ends meanwhile leaves the lock to this start.
StartRole ClaimOrHandOver(PlayerLock& lock, const std::vector<std::string>& files, int timeoutMs);
