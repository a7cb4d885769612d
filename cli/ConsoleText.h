#pragma once

#include <ostream>

// The program's standard output and standard error, for text in UTF-8. A console that shows
// another code page (a Japanese cmd.exe shows code page 932) is handed the text as characters,
// so that Japanese names read as they are; a file or a pipe is given the UTF-8 bytes as they
// are. Each platform has its own implementation file; where consoles take UTF-8 these are the
// standard streams themselves. The error stream is flushed after each output.
std::ostream& StandardOutput();
std::ostream& StandardError();
