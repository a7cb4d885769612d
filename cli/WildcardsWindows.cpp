/*
 * Expands a wildcard in the last component of a typed path into the files it matches. The UTF-8
 * input is widened for the system's search, directories are dropped, and the names are sorted
 * while still wide, then converted back and joined to the folder as typed. Each early exit returns
 * the input unchanged, so the result is never empty.
 */
#include "Wildcards.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "PathSyntax.h"

namespace {

std::string Utf8(const std::wstring& wide) {
    // This call only measures; the explicit length keeps a terminator out of the count.
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                            nullptr, 0, nullptr, nullptr);
    // A failed measurement gives 0 bytes, hence an empty string.
    std::string text(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                          bytes, nullptr, nullptr);
    return text;
}

}  // namespace

std::vector<std::string> ExpandWildcards(const std::string& input) {
    const std::size_t nameStart = FileNameStart(input);
    const std::string folder = input.substr(0, nameStart);
    // A wildcard in the folder turns expansion off, even when the name holds one too.
    if (input.find_first_of("*?", nameStart) == std::string::npos ||
        folder.find_first_of("*?") != std::string::npos) {
        return {input};
    }
    std::wstring pattern;
    try {
        pattern = std::filesystem::u8path(input).wstring();
    } catch (const std::exception&) {
        return {input};  // not UTF-8: no file can match it
    }
    // The system matches as its command shells do, its short names included.
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return {input};
    std::vector<std::wstring> names;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            names.emplace_back(found.cFileName);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    // Reached empty when only directories matched.
    if (names.empty()) return {input};
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_LESS_THAN;
    });
    std::vector<std::string> inputs;
    inputs.reserve(names.size());
    for (const std::wstring& name : names) inputs.push_back(folder + Utf8(name));
    return inputs;
}
