#pragma once

#include <string>
#include <vector>

// Runs the built tarnquil-convert with arguments, handed over as they are (no shell, so the
// same on every platform), and waits for it. Returns its exit status, -1 when it could not be
// started.
int RunConverterProgram(const std::vector<std::string>& arguments);
