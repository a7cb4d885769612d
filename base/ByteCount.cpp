/*
 * Words a count by the largest unit that divides it: 1536 MiB is no whole GiB and stays "1536
 * MiB"; zero reads "0 bytes".
 */
#include "ByteCount.h"

std::string ByteCount(uint64_t bytes) {
    static const char* const kUnits[] = {"GiB", "MiB", "KiB"};
    for (int k = 0; k < 3; ++k) {
        const uint64_t unit = uint64_t{1} << (10 * (3 - k));
        if (bytes != 0 && bytes % unit == 0) return std::to_string(bytes / unit) + " " + kUnits[k];
    }
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}
