#pragma once
// The process's limit on open descriptors.

// Raises the soft limit to the hard one (desktops start programs at 1,024 while allowing
// far more), so a flood of clients or files meets the limit later. The soft limit after
// the call; 0 when it cannot be read.
unsigned long RaiseDescriptorLimit();
