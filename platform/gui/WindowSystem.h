#pragma once
// What the window system lets a client do with its own top-level windows. Wayland
// compositors place windows themselves and hand focus only on their own terms.

// The client may move its window (centring) and reshape it while shown (the slide-in).
bool CanPlaceOwnWindow();
// The client may bring its own window forward and give it the focus.
bool CanActivateOwnWindow();
