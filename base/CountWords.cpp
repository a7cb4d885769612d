/*
 * Shortens whole millions only: 2000000 gives "2 million", 1500000 its digits, zero "0".
 */
#include "CountWords.h"

std::string MillionCount(uint64_t count) {
    constexpr uint64_t kMillion = 1'000'000;
    if (count != 0 && count % kMillion == 0) return std::to_string(count / kMillion) + " million";
    return std::to_string(count);
}
