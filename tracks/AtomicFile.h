#pragma once
// Whole-file reads and crash-safe whole-file writes.
#include <cstdint>
#include <string>
#include <string_view>

// Writes bytes to a temporary file in the target's folder, flushes it to disk and renames
// it over the target, so the target holds either its old or its new content, never a
// part. A symbolic link as the target is followed, not replaced; what it leads to must be
// a regular file or nothing: any other existing target (a device, FIFO, socket or folder)
// is never replaced, and the write fails. A replaced file keeps its mode (and, for root,
// its owner and group); a new one gets 0666 less the umask.
// Temporaries are named "." + the target's name + kTemporaryTag + six characters; those of
// the same target that a killed write left behind are removed by the next write. On any
// failure the temporary file is removed, an existing target is left untouched, and the
// result is false.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

inline constexpr std::string_view kTemporaryTag = ".tunewick-save.";

// Reads a whole regular file of at most maxBytes bytes into out; false (out emptied) for a
// missing or unreadable file, a larger one, a folder or any other non-regular file.
bool ReadFileBytes(const std::string& path, std::string& out, std::uint64_t maxBytes);
