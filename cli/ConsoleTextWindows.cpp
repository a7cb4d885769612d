#include "ConsoleText.h"

#include <windows.h>

#include <algorithm>
#include <streambuf>
#include <string>

#include "Utf8Text.h"

namespace {

// A stream buffer over a standard handle. Text for a console is decoded from UTF-8 and written
// as UTF-16 (WriteConsoleW shows it whatever the console's code page); for anything else the
// bytes are written unchanged. Output waits in the buffer until a flush; a character cut at
// the end of a flush waits for its remaining bytes.
class StandardHandleBuffer : public std::streambuf {
  public:
    explicit StandardHandleBuffer(DWORD which) : m_handle(::GetStdHandle(which)) {
        DWORD mode = 0;
        m_console = m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE &&
                    ::GetConsoleMode(m_handle, &mode) != 0;
    }
    ~StandardHandleBuffer() override { Write(true); }

  protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            m_pending += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        m_pending.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int sync() override { return Write(false) ? 0 : -1; }

  private:
    // Writes what is pending; all of it when final, else up to the last whole character.
    bool Write(bool final) {
        if (m_handle == nullptr || m_handle == INVALID_HANDLE_VALUE) {
            m_pending.clear();
            return false;
        }
        const std::size_t length = final ? m_pending.size() : CompleteUtf8Prefix(m_pending);
        if (length == 0) return true;
        bool written = true;
        if (m_console) {
            // Bytes that are not UTF-8 show as the replacement character.
            const int count = ::MultiByteToWideChar(CP_UTF8, 0, m_pending.data(),
                                                    static_cast<int>(length), nullptr, 0);
            std::wstring wide(static_cast<std::size_t>(std::max(count, 0)), L'\0');
            ::MultiByteToWideChar(CP_UTF8, 0, m_pending.data(), static_cast<int>(length),
                                  wide.data(), count);
            DWORD done = 0;
            for (std::size_t at = 0; written && at < wide.size(); at += done) {
                const DWORD piece =
                    static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
                written = ::WriteConsoleW(m_handle, wide.data() + at, piece, &done, nullptr) != 0 &&
                          done > 0;
            }
        } else {
            DWORD done = 0;
            for (std::size_t at = 0; written && at < length; at += done) {
                const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(length - at, 1 << 20));
                written =
                    ::WriteFile(m_handle, m_pending.data() + at, piece, &done, nullptr) != 0 &&
                    done > 0;
            }
        }
        m_pending.erase(0, length);
        return written;
    }

    HANDLE m_handle;
    bool m_console = false;
    std::string m_pending;
};

}  // namespace

std::ostream& StandardOutput() {
    static StandardHandleBuffer buffer(STD_OUTPUT_HANDLE);
    static std::ostream stream(&buffer);
    return stream;
}

std::ostream& StandardError() {
    static StandardHandleBuffer buffer(STD_ERROR_HANDLE);
    static std::ostream stream(&buffer);
    stream.setf(std::ios::unitbuf);
    return stream;
}
