#pragma once

// Whether the converter's standard error is a terminal that a person watches: progress is
// shown there and nowhere else (a log file or a pipe gets none). One file per platform.
bool StandardErrorIsTerminal();
