#pragma once

#include <cstdint>
#include <string>

// A count in the words messages use for limits: "100 million" when it is a whole number of
// millions, else its digits.
std::string MillionCount(uint64_t count);
