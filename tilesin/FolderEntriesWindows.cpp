/*
 * Lists a folder through one search handle, taking each entry's kind from the attributes the
 * search returns, with no further system call per entry. FindFirstFileExW already delivers the
 * first entry, so the loop tests at its end and asks for the next one there. The handle is closed
 * by hand, on the normal way out and in the catch.
 */
#include "FolderEntries.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

std::string Utf8(const wchar_t* wide) {
    // A length of -1 makes the count include the terminating zero: "ab" gives 3, and the resize
    // leaves 2. When the conversion fails the count is 0; max keeps one byte, so the resize cannot
    // wrap and the name comes out empty.
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(std::max(bytes, 1)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), bytes, nullptr, nullptr);
    text.resize(text.size() - 1);  // the terminating zero
    return text;
}

Fault CannotRead(const std::string& path, DWORD error) {
    return SystemFault(FaultKind::CannotRead, "cannot read",
                       std::error_code(static_cast<int>(error), std::system_category()), path);
}

}  // namespace

Result<std::vector<FolderEntry>> ReadFolderEntries(const std::string& path, std::size_t most) {
    std::wstring pattern;
    try {
        pattern = (std::filesystem::u8path(path) / L"*").wstring();
    } catch (const std::filesystem::filesystem_error&) {
        return CannotRead(path, ERROR_NO_UNICODE_TRANSLATION);
    }
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return CannotRead(path, ::GetLastError());
    std::vector<FolderEntry> entries;
    bool over = false;
    try {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const DWORD attributes = found.dwFileAttributes;
            // A reparse point is a link or a junction: a folder one is not followed.
            FolderEntry::Kind kind = FolderEntry::Kind::File;
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? FolderEntry::Kind::Other
                                                                        : FolderEntry::Kind::Folder;
            } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
                kind = FolderEntry::Kind::Other;
            }
            entries.push_back({Utf8(found.cFileName), kind});
            over = entries.size() > most;
        } while (!over && ::FindNextFileW(search, &found));
    } catch (...) {
        ::FindClose(search);
        throw;
    }
    // Read before FindClose, which may change the last error. After an early stop no call has
    // failed, so that case is set to the normal end.
    const DWORD error = over ? ERROR_NO_MORE_FILES : ::GetLastError();
    ::FindClose(search);
    if (error != ERROR_NO_MORE_FILES) return CannotRead(path, error);
    return entries;
}
