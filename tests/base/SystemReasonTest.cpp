#include "SystemReason.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Whether text is well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool IsUtf8(const std::string& text) {
    std::size_t k = 0;
    while (k < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[k]);
        int extra = 0;
        unsigned long code = lead;
        if (lead < 0x80) {
            extra = 0;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            extra = 1;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            extra = 2;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            extra = 3;
            code = lead & 0x07u;
        } else {
            return false;
        }
        if (text.size() - k <= static_cast<std::size_t>(extra)) return false;  // cut short
        for (int n = 1; n <= extra; ++n) {
            const unsigned char next =
                static_cast<unsigned char>(text[k + static_cast<std::size_t>(n)]);
            if ((next & 0xC0u) != 0x80u) return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code < 0xE000))) ||
            (extra == 3 && (code < 0x10000 || code > 0x10FFFF))) {
            return false;
        }
        k += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

TEST(SystemReason, ValidatorTellsUtf8FromOtherBytes) {
    EXPECT_TRUE(IsUtf8("ファイルがありません"));
    EXPECT_TRUE(IsUtf8("No such file"));
    EXPECT_FALSE(IsUtf8("\x83\x41\x83\x4e\x83\x5a\x83\x58"));  // "アクセス" in code page 932
    EXPECT_FALSE(IsUtf8("\xe3\x83"));                          // cut short
    EXPECT_FALSE(IsUtf8("\xed\xa0\x80"));                      // a surrogate
}

// The system's words for its common reasons are UTF-8 (on Windows in the user's language,
// which the narrow calls hand over in the ANSI code page), and the reasons are told by their
// portable conditions on every system.
TEST(SystemReason, TheSystemsWordsAreUtf8AndItsCodesPortable) {
    const struct {
        int code;
        std::errc condition;
    } cases[] = {
#ifdef _WIN32
        {ERROR_FILE_NOT_FOUND, std::errc::no_such_file_or_directory},
        {ERROR_PATH_NOT_FOUND, std::errc::no_such_file_or_directory},
        {ERROR_ACCESS_DENIED, std::errc::permission_denied},
        {ERROR_SHARING_VIOLATION, std::errc::permission_denied},
        {ERROR_DISK_FULL, std::errc::no_space_on_device},
        {ERROR_NOT_ENOUGH_MEMORY, std::errc::not_enough_memory},
        {ERROR_WRITE_PROTECT, std::errc::read_only_file_system},
        {ERROR_FILENAME_EXCED_RANGE, std::errc::filename_too_long},
#else
        {ENOENT, std::errc::no_such_file_or_directory},
        {EACCES, std::errc::permission_denied},
        {ENOSPC, std::errc::no_space_on_device},
        {ENOMEM, std::errc::not_enough_memory},
        {EROFS, std::errc::read_only_file_system},
        {ENAMETOOLONG, std::errc::filename_too_long},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const std::error_code error(c.code, std::system_category());
        const std::string reason = SystemReason(error);
        EXPECT_FALSE(reason.empty());
        EXPECT_TRUE(IsUtf8(reason)) << reason;
        EXPECT_NE(reason.back(), '\n');
        EXPECT_EQ(PortableCondition(error), c.condition);
    }
    // The run-time's own codes keep their words and conditions.
    const std::error_code generic = std::make_error_code(std::errc::is_a_directory);
    EXPECT_EQ(SystemReason(generic), generic.message());
    EXPECT_EQ(PortableCondition(generic), std::errc::is_a_directory);
}

}  // namespace
