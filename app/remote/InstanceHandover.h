#pragma once
// One player at a time: a second start hands its playlist (or nothing, just "show
// yourself") to the running player over the player's copy-data channel, and exits.
#include <optional>
#include <string>
#include <string_view>

struct HandoverRequest {
    std::optional<std::string> playlist;  // an absolute path; none: only raise the window
};

// The message a second start sends; playlist is an absolute path (the running player
// has a working folder of its own).
std::string HandoverMessage(const std::optional<std::string>& playlist);

// nullopt for anything that is not a handover message (a query request, say).
std::optional<HandoverRequest> ParseHandoverMessage(std::string_view data);

enum class HandoverResult {
    Delivered,  // the running player has the request: this start can end
    NoPlayer,   // nothing is running: start a player
    NoAnswer,   // a player is there but did not take the request in time
};

// Sends the request to the running player, waiting at most timeoutMs.
HandoverResult HandToRunningPlayer(const std::optional<std::string>& playlist, int timeoutMs);
