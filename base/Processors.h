#pragma once

// The number of processors this process may run on: those the system lets it use where it can
// tell (a process bound to some of the machine's processors gets their count), else the
// machine's. 0 when the system does not say. Each platform has its own implementation file.
int UsableProcessors();
