#pragma once
// Whole-file reads and crash-safe whole-file writes.
#include <string>
#include <string_view>

// Writes bytes to a temporary file in the target's folder, flushes it to disk and renames
// it over the target, so the target holds either its old or its new content, never a
// part. A symbolic link as the target is followed, not replaced. The new file gets the
// mode of a newly created file (0666 less the umask). On any failure the temporary file
// is removed, an existing target is left untouched, and the result is false.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// Reads a whole regular file into out; false (out emptied) for a missing or unreadable
// file, a directory or any other non-regular file.
bool ReadFileBytes(const std::string& path, std::string& out);
