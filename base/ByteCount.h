#pragma once

#include <cstdint>
#include <string>

// A count of bytes in the words messages use for limits: "4 GiB", "512 MiB", "64 KiB" when it
// is a whole number of them, else "1000 bytes" ("1 byte" for one).
std::string ByteCount(uint64_t bytes);
