#pragma once

// Keeps the toolkit from recording the files the user picks in its recently-used list, so a
// run of the program leaves no trace in the user's files. Does nothing where the toolkit keeps
// no such list of its own. Call once after the toolkit has started.
void DisableRecentFiles();
