#pragma once
// How the C library's allocator spreads the process's heap over threads.

// Keeps every thread on one heap arena. The allocator otherwise gives threads that meet
// a busy lock arenas of their own, each with its own partly used pages; the player's
// threads allocate little, so the lock costs less than those pages. Call before the
// first thread starts.
void ShareOneHeapArena();
