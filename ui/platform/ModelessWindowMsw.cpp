#include "ModelessWindow.h"

// A modal dialog on Windows disables the windows that were enabled when it began, and no
// others: a window without an owner made later keeps its input, and the system's activation
// works on it as on any window.
void KeepOutsideModalRuns(wxTopLevelWindow*) {}

// The system lets the program that has the foreground hand the focus to any of its windows, and
// the help is kept beside the dialog rather than owned by it.
void ServeBeside(wxTopLevelWindow*, wxTopLevelWindow*) {}
