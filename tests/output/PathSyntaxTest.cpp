#include "PathSyntax.h"

#include <gtest/gtest.h>

#include <string_view>

// Built twice, once with each platform's implementation, so that both are tested wherever the
// tests run. PATH_SYNTAX_WINDOWS says which one this executable has.
namespace {

struct Case {
    std::string_view path;
    std::size_t posix;    // where the name begins with "/" alone
    std::size_t windows;  // ... with "/", "\" and a drive's ":"
};

constexpr Case kCases[] = {
    {"out.wrl", 0, 0},
    {"", 0, 0},
    {"dir/out.wrl", 4, 4},
    {"/abs/dir/out.wrl", 9, 9},
    {"dir\\out.wrl", 0, 4},
    {"a.b\\sheet", 0, 4},
    {"C:out.wrl", 0, 2},
    {"C:\\maps\\sheet.mem", 0, 8},
    {"C:/maps/sheet.mem", 8, 8},
    {"maps\\sub/sheet.mem", 9, 9},
    {"maps/sub\\sheet.mem", 5, 9},
    {"\\\\server\\share\\x.mem", 0, 15},
    {"dir/", 4, 4},
    {"dir\\", 0, 4},
    {"地図\\標高.mem", 0, 7},
};

TEST(PathSyntax, FileNameStartsAfterTheLastSeparator) {
    for (const Case& c : kCases) {
        const std::size_t expected = PATH_SYNTAX_WINDOWS ? c.windows : c.posix;
        EXPECT_EQ(FileNameStart(c.path), expected) << '"' << c.path << '"';
    }
}

}  // namespace
