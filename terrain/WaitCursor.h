#pragma once

// The reader shows a wait cursor while it works. terrain/ knows nothing of windows, so the
// front end installs a hook that switches the cursor; without one the switches do nothing.
// The hook gets true for the wait cursor and false for the arrow.
using WaitCursorHook = void (*)(bool wait);

void SetWaitCursorHook(WaitCursorHook hook);

// Calls the installed hook, if any.
void ShowWaitCursor(bool wait);
