#pragma once

class wxTopLevelWindow;

// Makes window a companion that works beside the program's modal dialogs: it takes the keyboard
// and the mouse while one of them runs, and what it is given never reaches them. GTK's modal
// dialogs take the input of every window in their window group (the default one), so the window
// is given a group of its own, and its close box is honoured as a dialog's is; where modality
// works per window (Windows), nothing needs doing.
// Call once, after the window is created.
void KeepOutsideModalRuns(wxTopLevelWindow* window);
