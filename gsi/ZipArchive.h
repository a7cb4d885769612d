#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The largest member a zip archive may unpack to: far more than any elevation document, far
// less than a zip bomb would make of it.
inline constexpr std::size_t kMaxZipMemberBytes = std::size_t{1} << 30;

// Calls visit(name, contents) for every file of the zip archive held in bytes, in the
// archive's order (folders are skipped), unpacking each in memory; nothing is written to disk.
// visit returns an empty string to go on, or a reason, which stops the walk and is returned.
// Returns an empty string when every file was visited, otherwise why not: an archive that
// cannot be read, a member that does not unpack (a bad checksum, an unknown method, a
// password) or unpacks to more than kMaxZipMemberBytes, each naming the member.
std::string ForEachZipFile(
    std::string_view bytes,
    const std::function<std::string(const std::string& name, std::string_view contents)>& visit);
