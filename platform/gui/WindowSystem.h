#pragma once
// What the window system lets a client do with its own top-level windows. Wayland
// compositors place windows themselves and hand focus only on their own terms.

// The client may move its window (centring) and reshape it while shown (the slide-in).
bool CanPlaceOwnWindow();
// The client may bring its own window forward and give it the focus.
bool CanActivateOwnWindow();

// Call before the application object is made. On X11 the window's pixels are sent over the
// connection instead of through shared memory: for a window this small, the shared-memory
// path's wait before each paint (until the server has taken the last image) costs more
// CPU, in the player and in the server, than sending the pixels. A choice already made in
// the environment stands.
void PrepareWindowSystem();
