#include "RegularFile.h"

#include <windows.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "ByteCount.h"
#include "SystemReason.h"

// The path goes to the wide-character call, so that a Japanese name works whatever the
// process's ANSI code page is. Opening never waits here: a named pipe without a free instance
// refuses at once, and a device opens as a device. GetFileType then asks the open handle
// itself what it is, so the file checked is the file read; a folder cannot be opened as a
// file at all, and is told by its attributes only to word the refusal.

namespace {

Fault Unreadable(FaultKind kind, std::string text) {
    return MakeFault(kind, std::move(text));
}

// A refusal for the system's reason error: its words, and the code too, so that a front can
// word it in its own language.
Fault Unreadable(FaultKind kind, const std::string& doing, DWORD error) {
    const std::error_code code(static_cast<int>(error), std::system_category());
    Fault fault = Unreadable(kind, doing + ": " + SystemReason(code));
    fault.system = code;
    return fault;
}

class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

Fault TooLarge(uint64_t maxBytes) {
    return Unreadable(FaultKind::TooLarge, "larger than " + ByteCount(maxBytes));
}

}  // namespace

Result<std::string> ReadRegularFile(const std::string& path, uint64_t maxBytes) {
    std::wstring wide;
    try {
        wide = std::filesystem::u8path(path).wstring();
    } catch (const std::exception&) {  // not UTF-8
        return Unreadable(FaultKind::CannotOpen, "cannot open", ERROR_NO_UNICODE_TRANSLATION);
    }
    const Handle file(::CreateFileW(wide.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return Unreadable(FaultKind::CannotOpen, "not a regular file");
        return Unreadable(FaultKind::CannotOpen, "cannot open", error);
    }
    if (::GetFileType(file.get()) != FILE_TYPE_DISK)
        return Unreadable(FaultKind::CannotOpen, "not a regular file");
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size))
        return Unreadable(FaultKind::CannotRead, "cannot read", ::GetLastError());
    if (size.QuadPart < 0 || static_cast<uint64_t>(size.QuadPart) > maxBytes)
        return TooLarge(maxBytes);

    // As on other systems: the file may change while read, so the read goes on to its end.
    std::string bytes(static_cast<std::size_t>(size.QuadPart) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxBytes) return TooLarge(maxBytes);
            bytes.resize(static_cast<std::size_t>(
                std::min<uint64_t>(std::max<uint64_t>(2 * uint64_t{got}, 4096), maxBytes + 1)));
        }
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 30));
        DWORD n = 0;
        if (!::ReadFile(file.get(), &bytes[got], chunk, &n, nullptr))
            return Unreadable(FaultKind::CannotRead, "cannot read", ::GetLastError());
        if (n == 0) break;
        got += n;
    }
    bytes.resize(got);
    return bytes;
}
