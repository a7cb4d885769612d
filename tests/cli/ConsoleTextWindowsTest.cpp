// Messages reach a Japanese console (code page 932) as the characters they are, and a file or a
// pipe as UTF-8.
#include "ConsoleText.h"

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

namespace {

// What the console screen buffer console shows on its row, trailing blanks left out.
std::wstring RowText(HANDLE console, SHORT row) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!::GetConsoleScreenBufferInfo(console, &info)) return L"(no screen buffer)";
    std::wstring cells(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(console, cells.data(), info.dwSize.X, COORD{0, row}, &read);
    cells.resize(read);
    const std::size_t end = cells.find_last_not_of(L' ');
    return end == std::wstring::npos ? std::wstring() : cells.substr(0, end + 1);
}

TEST(ConsoleText, AJapaneseConsoleShowsTheCharacters) {
    // A console of its own, in the code page of a Japanese cmd.exe, as standard output.
    ::FreeConsole();
    ASSERT_TRUE(::AllocConsole()) << "no console could be made here";
    ::SetConsoleOutputCP(932);
    const HANDLE console =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(console, INVALID_HANDLE_VALUE);
    ::SetStdHandle(STD_OUTPUT_HANDLE, console);
    CONSOLE_SCREEN_BUFFER_INFO info;
    ASSERT_TRUE(::GetConsoleScreenBufferInfo(console, &info));
    const SHORT row = info.dwCursorPosition.Y;

    // Written in two pieces that cut 図 between its bytes, as a stream may.
    StandardOutput() << "tarnquil-convert: 地\xE5\x9B";
    StandardOutput().flush();
    StandardOutput() << "\xB3.mem: cannot open\n";
    StandardOutput().flush();
    EXPECT_EQ(RowText(console, row), L"tarnquil-convert: 地図.mem: cannot open");
    // The console goes with its last process: detached, it holds no inherited handle (under
    // Wine the test runner's output pipe) open after the test.
    ::CloseHandle(console);
    ::FreeConsole();
}

TEST(ConsoleText, AFileIsGivenUtf8) {
    wchar_t folder[MAX_PATH];
    ASSERT_NE(::GetTempPathW(MAX_PATH, folder), 0u);
    const std::wstring path = std::wstring(folder) + L"tarnquil-console-text.txt";
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                      nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::SetStdHandle(STD_ERROR_HANDLE, file);
    StandardError() << "tarnquil-convert: 地図.mem: cannot open\n";
    ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    char bytes[256] = {};
    DWORD read = 0;
    ::ReadFile(file, bytes, sizeof bytes - 1, &read, nullptr);
    ::CloseHandle(file);
    ::DeleteFileW(path.c_str());
    EXPECT_EQ(std::string(bytes, read), "tarnquil-convert: 地図.mem: cannot open\n");
}

}  // namespace
