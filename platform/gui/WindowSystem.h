#pragma once
class QWindow;
// What the window system lets a client do with its own top-level windows. Wayland
// compositors place windows themselves and hand focus only on their own terms.

// The client may move its window (centring) and reshape it while shown (the slide-in).
bool CanPlaceOwnWindow();
// The client may bring its own window forward and give it the focus.
bool CanActivateOwnWindow();

// Wayland: the toolkit's own title bar offers Maximise to every window and cuts short the
// title of a narrow one; a fixed-size window goes without a frame there and is moved by
// a part of its own (StartWindowMove).
bool FixedWindowGoesFrameless();
// Asks the window system to move the window with the pointer that is down now.
bool StartWindowMove(QWindow* window);
// A fixed-size window takes no maximised or full-screen state, whoever asks: the request
// is taken back at once, before the window system can ask for a size the window cannot
// have (a Wayland compositor ends a client whose maximised surface keeps its size).
void KeepWindowNormal(QWindow* window);

// Call before the application object is made. On X11 the window's pixels are sent over the
// connection instead of through shared memory: for a window this small, the shared-memory
// path's wait before each paint (until the server has taken the last image) costs more
// CPU, in the player and in the server, than sending the pixels. A choice already made in
// the environment stands.
void PrepareWindowSystem();
