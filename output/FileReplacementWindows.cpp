#include "FileReplacement.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "PathSyntax.h"

// Paths arrive as UTF-8 and go to the wide-character calls, so that a Japanese name works
// whatever the process's ANSI code page is. Windows refuses to rename over an existing file
// unless told to: the commit is a replacing move. There are no signals to guard against
// here; a temporary file left by a killed process keeps its leading "." name.
//
// The temporary's and the destination's paths are kept in the form the wide calls take (see
// WideBytes), made before the temporary file exists: removing or moving it later allocates
// nothing, so it goes even when memory has run out.

namespace {

namespace fs = std::filesystem;

// The path in the system's wide characters; false when path is not UTF-8. The conversion is
// the system's own, so that a lack of memory (std::bad_alloc from the string, which goes on to
// the caller) is never taken for a bad name.
bool WidePath(const std::string& path, std::wstring& wide) {
    wide.clear();
    if (path.empty()) return true;
    if (path.size() > static_cast<std::size_t>(INT_MAX)) return false;
    const int bytes = static_cast<int>(path.size());
    const int count =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), bytes, nullptr, 0);
    if (count <= 0) return false;
    wide.resize(static_cast<std::size_t>(count));
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), bytes, wide.data(),
                                 count) == count;
}

// Six letters or digits that differ between processes and between calls.
void FillUniqueSuffix(wchar_t* out) {
    static std::atomic<uint64_t> counter{0};
    uint64_t bits =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<uint64_t>(::GetCurrentProcessId()) << 32) ^
        (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    bits ^= bits >> 29;
    bits *= 0xBF58476D1CE4E5B9ull;
    bits ^= bits >> 32;
    static const wchar_t kLetters[] =
        L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int k = 0; k < 6; ++k) {
        out[k] = kLetters[bits % 62];
        bits /= 62;
    }
}

// "." + name + "." + six characters, with name cut (between characters) so that the whole
// stays within the 255 UTF-16 units a name may have.
std::wstring TemporaryName(const std::wstring& name) {
    constexpr std::size_t kLongest = 255;
    constexpr std::size_t kAdded = 8;
    std::size_t kept = std::min(name.size(), kLongest - kAdded);
    // Never between the two halves of a surrogate pair.
    if (kept < name.size() && kept > 0 && name[kept] >= 0xDC00 && name[kept] <= 0xDFFF) --kept;
    return L"." + name.substr(0, kept) + L".XXXXXX";
}

// A wide path as the bytes of its UTF-16 units and a terminating zero, held in a string.
std::string WideBytes(const std::wstring& wide) {
    return std::string(reinterpret_cast<const char*>(wide.c_str()),
                       (wide.size() + 1) * sizeof(wchar_t));
}

// The wide path that WideBytes made.
const wchar_t* WideOf(const std::string& bytes) {
    return reinterpret_cast<const wchar_t*>(bytes.data());
}

std::error_code LastCrtError() {
    return std::error_code(errno, std::generic_category());
}

std::error_code LastSystemError() {
    return std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

}  // namespace

FileReplacement::~FileReplacement() {
    Abandon();
}

bool FileReplacement::Open(const std::string& path) {
    Abandon();
    error_.clear();
    std::wstring wide;
    if (path.empty()) {
        error_ = std::make_error_code(std::errc::no_such_file_or_directory);
        return false;
    }
    if (!WidePath(path, wide)) {
        error_ = std::make_error_code(std::errc::illegal_byte_sequence);
        return false;
    }

    // A device (NUL, CON) is written into, never replaced by a regular file; status follows
    // a link, so a link to one is written through as well.
    std::error_code ec;
    const fs::file_status status = fs::status(wide, ec);
    if (fs::is_directory(status)) {
        error_ = std::make_error_code(std::errc::is_a_directory);
        return false;
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        const int fd = ::_wopen(wide.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
        if (fd < 0) {
            error_ = LastCrtError();
            return false;
        }
        handle_ = fd;
        destination_ = path;
        return true;
    }

    std::wstring target = wide;
    if (fs::is_symlink(fs::symlink_status(wide, ec))) {
        // Replace what the link points to, as writing through it would, and keep the link.
        const fs::path resolved = fs::canonical(wide, ec);
        if (ec) {
            error_ = ec;
            return false;
        }
        target = resolved.wstring();
    }

    if (fs::exists(status)) {
        // The move would replace a file that may not be written; refuse as opening it would.
        const DWORD attributes = ::GetFileAttributesW(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
            error_ = std::make_error_code(std::errc::permission_denied);
            return false;
        }
    }

    const std::string targetText = fs::path(target).u8string();
    const std::size_t nameStart = FileNameStart(targetText);
    if (nameStart == targetText.size()) {  // "folder\" names no file
        error_ = std::make_error_code(std::errc::is_a_directory);
        return false;
    }
    std::wstring folder, name;
    WidePath(targetText.substr(0, nameStart), folder);
    WidePath(targetText.substr(nameStart), name);
    std::wstring temporary = folder + TemporaryName(name);
    wchar_t* const suffix = &temporary[temporary.size() - 6];
    // Every allocation before the file exists: the suffix is copied in place once it is known.
    std::string temporaryBytes = WideBytes(temporary);
    std::string destinationBytes = WideBytes(target);
    const std::size_t suffixAt = (temporary.size() - 6) * sizeof(wchar_t);

    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        FillUniqueSuffix(suffix);
        fd = ::_wopen(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                      _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error_ = LastCrtError();
        return false;
    }
    std::memcpy(&temporaryBytes[suffixAt], suffix, 6 * sizeof(wchar_t));
    handle_ = fd;
    temporary_.swap(temporaryBytes);
    destination_.swap(destinationBytes);
    return true;
}

bool FileReplacement::Write(const char* data, std::size_t size) {
    if (handle_ < 0) {
        error_ = std::make_error_code(std::errc::bad_file_descriptor);
        return false;
    }
    const int fd = static_cast<int>(handle_);
    while (size > 0) {
        const unsigned int chunk = static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
        const int written = ::_write(fd, data, chunk);
        if (written < 0) {
            error_ = LastCrtError();
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool FileReplacement::Seek(uint64_t offset) {
    if (handle_ < 0) {
        error_ = std::make_error_code(std::errc::bad_file_descriptor);
        return false;
    }
    if (offset > static_cast<uint64_t>(INT64_MAX) ||
        ::_lseeki64(static_cast<int>(handle_), static_cast<__int64>(offset), SEEK_SET) < 0) {
        error_ = offset > static_cast<uint64_t>(INT64_MAX)
                     ? std::make_error_code(std::errc::file_too_large)
                     : LastCrtError();
        return false;
    }
    return true;
}

bool FileReplacement::Commit() {
    if (handle_ < 0) {
        error_ = std::make_error_code(std::errc::bad_file_descriptor);
        return false;
    }
    const int fd = static_cast<int>(handle_);
    handle_ = -1;
    if (temporary_.empty()) {
        if (::_close(fd) == 0) return true;
        error_ = LastCrtError();
        return false;
    }
    bool committed = ::_close(fd) == 0;
    if (!committed) {
        error_ = LastCrtError();
    } else if (!::MoveFileExW(WideOf(temporary_), WideOf(destination_),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error_ = LastSystemError();
        committed = false;
    }
    if (!committed) ::_wunlink(WideOf(temporary_));
    temporary_.clear();
    return committed;
}

void FileReplacement::Abandon() {
    if (handle_ >= 0) {
        ::_close(static_cast<int>(handle_));
        handle_ = -1;
    }
    if (!temporary_.empty()) {
        ::_wunlink(WideOf(temporary_));
        temporary_.clear();
    }
}
