#pragma once

class wxTopLevelWindow;

// Makes window a companion that works beside the program's modal dialogs: it takes the keyboard
// and the mouse while one of them runs, by click and by the window manager's activation, and
// what it is given never reaches them.
//
// GTK's modal dialogs take the input of every window in their GTK window group (the default
// one), and a window manager keeps a modal dialog without an owner (the conversion dialog) in
// front of every window of its window-manager group, handing it the focus whenever one of them
// is activated. So the window gets a group of its own of both kinds, and its close box is
// honoured as a dialog's is. Where modality works per window (Windows), nothing needs doing.
// Call once, after the window is created and before it is first shown.
void KeepOutsideModalRuns(wxTopLevelWindow* window);

// Tells the window manager that window serves owner: it stands in front of owner, goes and
// comes back with it when owner is minimised and restored, and may take the focus from owner
// when the program shows it (a window manager refuses that to a window of another group that
// is unrelated to the focused one, to keep it from stealing the user's keys). The relation is
// the window manager's alone: the toolkit's own would put window into owner's groups again and,
// once window was hidden, leave owner without its keys. window's keys and commands never reach
// owner. owner null ends the relation. Call after KeepOutsideModalRuns, as often as needed.
void ServeBeside(wxTopLevelWindow* window, wxTopLevelWindow* owner);
