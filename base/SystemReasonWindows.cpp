/*
 * Turns Windows error codes into UTF-8 text and portable conditions. Messages come from the system
 * as wide text, lose their trailing breaks and blanks and are then converted; conditions come from
 * a table searched in order, with the library's own mapping as the fallback. Both functions treat
 * only codes of std::system_category as Win32 codes.
 */
#include "SystemReason.h"

#include <windows.h>

#include <memory>
#include <string_view>

namespace {

// The Win32 codes of the common reasons and their portable conditions (the C run-time's own
// table for _doserrno keeps the same pairs).
struct CodeCondition {
    DWORD code;
    std::errc condition;
};

// Codes may share a condition, but each code stands here once, since the search returns its first
// match.
constexpr CodeCondition kConditions[] = {
    {ERROR_FILE_NOT_FOUND, std::errc::no_such_file_or_directory},
    {ERROR_PATH_NOT_FOUND, std::errc::no_such_file_or_directory},
    {ERROR_INVALID_DRIVE, std::errc::no_such_file_or_directory},
    {ERROR_BAD_NETPATH, std::errc::no_such_file_or_directory},
    {ERROR_ACCESS_DENIED, std::errc::permission_denied},
    {ERROR_SHARING_VIOLATION, std::errc::permission_denied},
    {ERROR_LOCK_VIOLATION, std::errc::permission_denied},
    {ERROR_DISK_FULL, std::errc::no_space_on_device},
    {ERROR_HANDLE_DISK_FULL, std::errc::no_space_on_device},
    {ERROR_NOT_ENOUGH_MEMORY, std::errc::not_enough_memory},
    {ERROR_OUTOFMEMORY, std::errc::not_enough_memory},
    {ERROR_WRITE_PROTECT, std::errc::read_only_file_system},
    {ERROR_FILENAME_EXCED_RANGE, std::errc::filename_too_long},
    {ERROR_DIRECTORY, std::errc::not_a_directory},
    {ERROR_NO_UNICODE_TRANSLATION, std::errc::illegal_byte_sequence},
};

std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int length = static_cast<int>(wide.size());
    // The first call only measures. The length is passed explicitly, so the count includes no
    // terminating null and the string is sized exactly.
    const int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string text(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, &text[0], bytes, nullptr, nullptr);
    return text;
}

}  // namespace

std::string SystemReason(const std::error_code& error) {
    // The run-time's errno words are ASCII; only the system's own go through the wide call.
    if (error.category() != std::system_category()) return error.message();
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // here, which is why the pointer's own address is passed, cast to the type of a text buffer.
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error.value()), 0, reinterpret_cast<wchar_t*>(&buffer), 0,
        nullptr);
    // The system's buffer must go back through LocalFree; owned sees to that on return and does
    // nothing when buffer stayed null.
    const std::unique_ptr<wchar_t, decltype(&::LocalFree)> owned(buffer, &::LocalFree);
    std::wstring_view wide(buffer, buffer ? length : 0);
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' '))
        wide.remove_suffix(1);
    std::string text = Utf8(wide);
    // A code without system text, or one whose conversion gave nothing, still yields a message
    // with its number.
    if (text.empty()) text = "system error " + std::to_string(error.value());
    return text;
}

std::error_condition PortableCondition(const std::error_code& error) {
    if (error.category() == std::system_category()) {
        for (const CodeCondition& entry : kConditions)
            if (static_cast<DWORD>(error.value()) == entry.code) return entry.condition;
    }
    return error.default_error_condition();
}
