#pragma once

#include <string>
#include <vector>

// Wildcards in the names of inputs, as the user typed them. A POSIX shell expands them before
// the program starts; Windows' command shells hand them over as typed, and its command-line
// programs expand them themselves. Each platform has its own implementation file.

// The inputs that input names (UTF-8): on Windows, when its file name (not its folder) holds
// "*" or "?", the files of that folder whose names match it, in name order without regard to
// case, each with the folder as it was typed; input itself when nothing matches (so that the
// error names it) or when it holds no wildcard. Elsewhere input itself.
std::vector<std::string> ExpandWildcards(const std::string& input);
