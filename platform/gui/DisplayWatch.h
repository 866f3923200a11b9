#pragma once
// The window system's connection, seen from the program: a display that cannot be opened
// gives one clear line on standard error and exit status 1 instead of the platform
// plugin's abort; a connection lost while the program runs calls a handler (the program's
// normal close) and exits with status 0 instead of dying without it.
#include <functional>
#include <string>

namespace DisplayWatch {

// Call before the application object is made. Until Opened(), the platform's messages are
// held back; if the platform fails to open, one line naming program and display is
// printed and the process exits with exitCode.
void BeginOpening(const std::string& program, int exitCode);

// Call once the application object exists: the held messages are printed and the
// connection is watched. onLost runs on the UI thread when the connection breaks.
void Opened(std::function<void()> onLost);

// The line printed when no display can be opened, for the current environment.
std::string NoDisplayLine(const std::string& program);

}  // namespace DisplayWatch
