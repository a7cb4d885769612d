// F1 in either dialog asks for that dialog's help context; without the book the user is told.
// The program's book opens in a viewer that works beside the dialog and speaks Japanese.

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/html/helpwnd.h>
#include <wx/menuitem.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "AboutDialog.h"
#include "ConverterDialog.h"
#include "HelpEngine.h"
#include "Resource.h"
#include "StringTable.h"
#include "ToolWindow.h"
#include "ToolkitLanguage.h"
#include "UiTestSupport.h"
#include "Version.h"

namespace {

class HelpKey : public testing::Test {
  protected:
    void SetUp() override { SetHelpEngine(&engine); }
    void TearDown() override { SetHelpEngine(nullptr); }
    RecordingHelpEngine engine;
};

TEST_F(HelpKey, AsksForTheContextOfTheDialogWithTheFocus) {
    ConverterDialog* dialog = new ConverterDialog;
    ShowAndActivate(dialog);
    SendHookKey(dialog, WXK_F1);
    EXPECT_EQ(engine.contexts, std::vector<int>{0x20000 + 102});

    {
        AboutDialog about(dialog);
        SendHookKey(&about, WXK_F1);
        EXPECT_EQ(engine.contexts, (std::vector<int>{0x20066, 0x20064}));

        // Only F1 alone: with Shift, Ctrl or Alt it asks for nothing.
        SendHookKey(dialog, WXK_F1, wxMOD_SHIFT);
        SendHookKey(dialog, WXK_F1, wxMOD_CONTROL);
        SendHookKey(&about, WXK_F1, wxMOD_ALT);
        EXPECT_EQ(engine.contexts.size(), 2u);
    }
    EXPECT_TRUE(dialog->IsShown());
    dialog->Destroy();
    Pump(2);
}

// Answers message boxes without showing them and keeps what they said.
class MessageCatcher : public wxModalDialogHook {
  public:
    MessageCatcher() { Register(); }
    ~MessageCatcher() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            messages.push_back(box->GetMessage().utf8_string());
            titles.push_back(box->GetTitle().utf8_string());
        }
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
    std::vector<std::string> messages;
    std::vector<std::string> titles;
};

TEST(HelpBook, MissingBookIsReportedInAMessageBox) {
    // The test program has no book beside it, so the built-in engine fails.
    SetHelpEngine(nullptr);
    ASSERT_FALSE(wxFileExists(wxString::FromUTF8(HelpBookPath())));
    MessageCatcher catcher;
    ConverterDialog* dialog = new ConverterDialog;
    ShowAndActivate(dialog);
    SendHookKey(dialog, WXK_F1);
    ASSERT_EQ(catcher.messages.size(), 1u);
    EXPECT_EQ(catcher.messages[0], "ﾍﾙﾌﾟの起動に失敗しました。");
    EXPECT_EQ(catcher.titles[0], "ui_tests");
    EXPECT_TRUE(dialog->IsShown());
    dialog->Destroy();
    Pump(2);
}

TEST(HelpBook, BookSitsBesideTheExecutableNamedAfterIt) {
    const wxFileName book(wxString::FromUTF8(HelpBookPath()));
    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    EXPECT_EQ(book.GetFullName(), "ui_tests.htb");
    EXPECT_EQ(book.GetPath(), program.GetPath());
    EXPECT_EQ(ApplicationTitle(), "ui_tests");
}

}  // namespace

namespace {

wxFrame* HelpFrameOf(wxWindow* except) {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<wxFrame*>(window);
            frame && frame != except && frame->IsShown())
            return frame;
    return nullptr;
}

TEST(HelpBook, ProgramBookOpensAtBothContexts) {
    HtmlHelpEngine engine(TARNQUIL_TEST_HELP_BOOK);
    EXPECT_TRUE(engine.ShowContext(nullptr, kHelpContextBase + IDD_CONVERT_DIALOG));
    Pump();
    EXPECT_NE(HelpFrameOf(nullptr), nullptr);
    EXPECT_TRUE(engine.ShowContext(nullptr, kHelpContextBase + IDD_ABOUTBOX));
    EXPECT_FALSE(engine.ShowContext(nullptr, kHelpContextBase + 999));
    if (wxFrame* frame = HelpFrameOf(nullptr)) frame->Close(true);
    Pump();
}

TEST(HelpBook, UnreadableBookFails) {
    TempFolder folder;
    HtmlHelpEngine missing(folder.File("none.htb"));
    EXPECT_FALSE(missing.ShowContext(nullptr, kHelpContextBase + IDD_CONVERT_DIALOG));
    const std::string junk = folder.File("junk.htb");
    FILE* file = std::fopen(junk.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not a zip archive", file);
    std::fclose(file);
    HtmlHelpEngine broken(junk);
    EXPECT_FALSE(broken.ShowContext(nullptr, kHelpContextBase + IDD_CONVERT_DIALOG));
}

}  // namespace

// The help viewer beside the conversion dialog, which runs modally as in the program; keys and
// clicks are real input events (XTEST) to whichever window has the focus.
namespace {

bool Shown(wxWindow* window) {
    return window && window->IsShown();
}

class HelpWindow : public testing::Test {
  protected:
    void SetUp() override {
        SetHelpEngine(&engine);
        dialog = new ConverterDialog;
        ASSERT_TRUE(dialog->IsBuilt());
    }
    void TearDown() override {
        dialog->Destroy();
        SetHelpEngine(nullptr);
        Pump(2);
    }
    // F1 pressed on the dialog in front; whether the help viewer is then shown with the
    // keyboard focus. A window manager hands a newly shown window the focus a moment after it
    // is shown; the next step must not begin before.
    bool PressF1OnTheDialog(wxUIActionSimulator& input) {
        Activate(dialog);
        input.Char(WXK_F1);
        return WaitFor([&] { return Shown(engine.Viewer()) && engine.Viewer()->IsActive(); });
    }

    HtmlHelpEngine engine{TARNQUIL_TEST_HELP_BOOK};
    ConverterDialog* dialog = nullptr;
};

std::string Title(wxTopLevelWindow* window) {
    return window ? window->GetTitle().utf8_string() : std::string("(none)");
}

const char* const kConvertPageTitle = "ヘルプ: 数値地図 ＞ ＶＲＭＬ(1.0) 変換";

TEST_F(HelpWindow, DialogStaysUsableAndKeysInTheHelpStayThere) {
    wxRect helpRect, dialogRect;
    std::string firstTitle, searchedTitle;
    bool returnStayedInHelp = false;
    const bool ended = RunModally(dialog, [&] {
        wxUIActionSimulator input;
        ASSERT_TRUE(PressF1OnTheDialog(input)) << "F1 opened no help, or not in front";
        ToolWindow* viewer = engine.Viewer();
        WaitFor([&] { return Title(viewer) == kConvertPageTitle; });
        firstTitle = Title(viewer);
        helpRect = viewer->GetScreenRect();
        dialogRect = dialog->GetScreenRect();

        // Return in the help's search field searches the book; the one page that holds the
        // word is then shown. The dialog's Return handling would take its focus to "出力".
        Activate(viewer);
        auto* tabs = dynamic_cast<wxNotebook*>(viewer->FindWindow(wxID_HTML_NOTEBOOK));
        auto* field = dynamic_cast<wxTextCtrl*>(viewer->FindWindow(wxID_HTML_SEARCHTEXT));
        ASSERT_NE(tabs, nullptr);
        ASSERT_NE(field, nullptr);
        tabs->SetSelection(tabs->GetPageCount() - 1);  // the search page
        Pump(3);
        field->SetFocus();
        WaitFor([&] { return wxWindow::FindFocus() == field; });
        input.Text("Copyright");
        input.Char(WXK_RETURN);
        WaitFor([&] { return Title(viewer) != kConvertPageTitle; });
        searchedTitle = Title(viewer);
        returnStayedInHelp = wxWindow::FindFocus() != dialog->FindWindow(IDC_OUTPUT);

        // A click on the dialog reaches it while the help stays open.
        wxWindow* normals = dialog->FindWindow(IDC_WRITE_NORMALS);
        const wxRect box = normals->GetScreenRect();
        input.MouseMove(box.x + 6, box.y + box.height / 2);
        Pump(2);
        input.MouseClick();
        WaitFor([&] { return dialog->BuildOutputOptions().writeNormals; });
        EXPECT_TRUE(dialog->BuildOutputOptions().writeNormals) << "the click did not arrive";
        EXPECT_TRUE(Shown(viewer));

        // Escape in the dialog ends it as without help.
        Activate(dialog);
        input.Char(WXK_ESCAPE);
    });
    EXPECT_TRUE(ended) << "Escape in the dialog did not end it";
    EXPECT_EQ(firstTitle, kConvertPageTitle);
    EXPECT_EQ(searchedTitle, "ヘルプ: ﾊﾞｰｼﾞｮﾝ情報 tarnquil");
    EXPECT_TRUE(returnStayedInHelp);
    // Beside the dialog, not over it.
    EXPECT_FALSE(helpRect.Intersects(dialogRect))
        << "help at " << helpRect.x << "," << helpRect.y << " " << helpRect.width << "x"
        << helpRect.height << ", dialog at " << dialogRect.x << "," << dialogRect.y << " "
        << dialogRect.width << "x" << dialogRect.height;
}

TEST_F(HelpWindow, EscapeClosesOnlyTheHelpAndF1RaisesItAgain) {
    bool hiddenByEscape = false, dialogKept = false, raisedAgain = false, reopened = false;
    const bool ended = RunModally(dialog, [&] {
        wxUIActionSimulator input;
        ASSERT_TRUE(PressF1OnTheDialog(input)) << "F1 opened no help, or not in front";
        ToolWindow* viewer = engine.Viewer();

        // Escape in the help closes the help and nothing else.
        Activate(viewer);
        input.Char(WXK_ESCAPE);
        hiddenByEscape = WaitFor([&] { return !Shown(engine.Viewer()); });
        Pump(5);
        dialogKept = dialog->IsShown() && dialog->IsModal();

        // F1 again shows it again; with the dialog in front, F1 brings the help forward.
        reopened = PressF1OnTheDialog(input);
        Activate(dialog);
        ASSERT_FALSE(engine.Viewer()->IsActive());
        input.Char(WXK_F1);
        raisedAgain = WaitFor([&] { return engine.Viewer()->IsActive(); });

        Activate(dialog);
        input.Char(WXK_ESCAPE);
    });
    EXPECT_TRUE(ended) << "Escape in the dialog did not end it";
    EXPECT_TRUE(hiddenByEscape);
    EXPECT_TRUE(dialogKept);
    EXPECT_TRUE(reopened);
    EXPECT_TRUE(raisedAgain);
}

TEST_F(HelpWindow, ViewerSpeaksJapaneseWhileNumbersKeepTheirLocale) {
    const std::string numericBefore = std::setlocale(LC_NUMERIC, nullptr);
    UseJapaneseToolkitTexts();
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), numericBefore);

    ASSERT_TRUE(engine.ShowContext(dialog, kHelpContextBase + IDD_CONVERT_DIALOG));
    ToolWindow* viewer = engine.Viewer();
    ASSERT_NE(viewer, nullptr);
    WaitFor([&] { return Title(viewer) == kConvertPageTitle; });
    EXPECT_EQ(Title(viewer), kConvertPageTitle);
    EXPECT_EQ(viewer->GetStatusBar()->GetStatusText().utf8_string(), "完了");
    auto* tabs = dynamic_cast<wxNotebook*>(viewer->FindWindow(wxID_HTML_NOTEBOOK));
    ASSERT_NE(tabs, nullptr);
    std::vector<std::string> tabNames;
    for (size_t i = 0; i < tabs->GetPageCount(); ++i)
        tabNames.push_back(tabs->GetPageText(i).utf8_string());
    EXPECT_EQ(tabNames, (std::vector<std::string>{"目次", "索引", "検索"}));
    wxWindow* searchButton = viewer->FindWindow(wxID_HTML_SEARCHBUTTON);
    ASSERT_NE(searchButton, nullptr);
    EXPECT_EQ(searchButton->GetLabel().utf8_string(), "検索");
    viewer->Close();
}

}  // namespace

namespace {

TEST(HelpBook, AboutPageAgreesWithTheBoxAndTellsHowToReachIt) {
    std::ifstream in(std::string(TARNQUIL_TEST_HELP_SOURCE) + "/about.html");
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(page.empty());
    // The copyright line as the About box shows it.
    EXPECT_NE(page.find(std::string("「") + TARNQUIL_ABOUT_COPYRIGHT_TEXT + "」"),
              std::string::npos);
    // The item as the menu shows it: the mnemonic's "&" is not on screen.
    const std::string shown =
        wxMenuItem::GetLabelText(wxString::FromUTF8(LoadResourceString(IDS_ABOUTBOX)))
            .utf8_string();
    EXPECT_EQ(shown, "ﾊﾞｰｼﾞｮﾝ情報(tarnquil) (A)...");
    EXPECT_NE(page.find("「" + shown + "」"), std::string::npos);
    EXPECT_EQ(page.find("&amp;A"), std::string::npos);
    // Every way to the stand-in menu here, and the title bar's menu on Windows.
    for (const char* way : {"右クリック", "アプリケーション (メニュー) キー", "Shift+F10",
                            "Alt+Space", "Windows: タイトルバー"})
        EXPECT_NE(page.find(way), std::string::npos) << way;
}

}  // namespace
