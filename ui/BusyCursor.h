#pragma once

// Routes the terrain model's wait-cursor switches (terrain/WaitCursor.h) to the toolkit's busy
// cursor. The dialog's own commands switch through the same hook, so however the calls of the
// reader and of a command interleave, one busy cursor at most is shown and the arrow comes
// back with the first switch to it.
void InstallBusyCursorHook();
