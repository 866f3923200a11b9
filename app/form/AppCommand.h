#pragma once
// The app-command numbers that media keys and the desktop's media-player interface send
// to the form (wmAppCommand). Numbers outside [kAppCommandFirst, kAppCommandLast] are not
// the form's; numbers inside it without a name are taken and ignored.
enum AppCommand : int {
    kAppCommandFirst = 7,
    kAppCommandBrowserHome = 7,
    kAppCommandVolumeMute = 8,
    kAppCommandVolumeDown = 9,
    kAppCommandVolumeUp = 10,
    kAppCommandMediaNextTrack = 11,
    kAppCommandMediaPreviousTrack = 12,
    kAppCommandMediaStop = 13,
    kAppCommandMediaPlayPause = 14,
    kAppCommandMediaFastForward = 49,
    kAppCommandMediaRewind = 50,
    kAppCommandLast = 50,
};

// The key code FormKeyPress takes for Backspace (remove the chosen track).
inline constexpr char kKeyBackspace = 8;
