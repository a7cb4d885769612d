#pragma once

#include <string>

// The whole content of the file at path (UTF-8), its bytes as they are; empty when it cannot
// be read.
std::string ReadWholeFile(const std::string& path);
