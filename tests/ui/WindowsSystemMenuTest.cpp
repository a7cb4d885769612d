// The Windows program's own system menu and version block, through the system's calls: the
// About item sits in the window's real system menu after a separator, the window's system
// commands reach the dialog (About opens the About box, close ends the dialog, every other
// command goes on to the system), and the executable carries the version the About box shows.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConverterDialog.h"
#include "Resource.h"
#include "StringTable.h"
#include "UiTestSupport.h"
#include "Version.h"

namespace {

// One item of a menu: whether it is a separator, its command and its text.
struct MenuEntry {
    bool separator = false;
    unsigned int command = 0;
    std::wstring text;
};

MenuEntry EntryAt(HMENU menu, int position) {
    wchar_t text[256] = {};
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
    item.dwTypeData = text;
    item.cch = 255;
    MenuEntry entry;
    if (!::GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &item)) return entry;
    entry.separator = (item.fType & MFT_SEPARATOR) != 0;
    entry.command = item.wID;
    entry.text = text;
    return entry;
}

std::wstring Wide(const std::string& utf8) {
    return wxString::FromUTF8(utf8).ToStdWstring();
}

using WindowsSystemMenu = OpenConverterDialog;

TEST_F(WindowsSystemMenu, EndsWithASeparatorAndTheAboutItem) {
    HMENU menu = ::GetSystemMenu(static_cast<HWND>(dialog->GetHWND()), FALSE);
    ASSERT_NE(menu, nullptr);
    const int count = ::GetMenuItemCount(menu);
    ASSERT_GE(count, 3);
    EXPECT_TRUE(EntryAt(menu, count - 2).separator);
    const MenuEntry about = EntryAt(menu, count - 1);
    EXPECT_EQ(about.command, static_cast<unsigned int>(IDM_ABOUTBOX));
    EXPECT_EQ(about.text, Wide(LoadResourceString(IDS_ABOUTBOX)));
    EXPECT_EQ(about.text, Wide("ﾊﾞｰｼﾞｮﾝ情報(tarnquil) (&A)..."));
    // The system's own close item is still there.
    bool close = false;
    for (int k = 0; k < count; ++k) close = close || EntryAt(menu, k).command == SC_CLOSE;
    EXPECT_TRUE(close);
}

TEST_F(WindowsSystemMenu, SystemCommandsReachTheDialog) {
    AboutCounter counter;
    const HWND window = static_cast<HWND>(dialog->GetHWND());
    ::SendMessageW(window, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    EXPECT_EQ(counter.aboutBoxes, 1);
    EXPECT_TRUE(dialog->IsShown());
    // A command of the system's own (restore) goes on to it and changes nothing here.
    ::SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    Pump(2);
    EXPECT_EQ(counter.aboutBoxes, 1);
    EXPECT_TRUE(dialog->IsShown());
    ::SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump(2);
    EXPECT_EQ(counter.aboutBoxes, 1);
    EXPECT_EQ(counter.otherDialogs, 0);
    EXPECT_FALSE(dialog->IsShown());
}

TEST(WindowsVersionBlock, NamesTheVersionTheAboutBoxShows) {
    const std::wstring program = Wide(TARNQUIL_TEST_PROGRAM);
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(program.c_str(), &ignored);
    ASSERT_GT(size, 0u) << TARNQUIL_TEST_PROGRAM;
    std::vector<char> block(size);
    ASSERT_TRUE(::GetFileVersionInfoW(program.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(numbers, TARNQUIL_VERSION_TEXT);

    wchar_t* text = nullptr;
    const std::wstring key =
        L"\\StringFileInfo\\" + Wide(TARNQUIL_VERSION_BLOCK) + L"\\ProductVersion";
    ASSERT_TRUE(
        ::VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&text), &length));
    EXPECT_EQ(std::wstring(text), Wide(TARNQUIL_PRODUCT_VERSION_TEXT));
}

}  // namespace
