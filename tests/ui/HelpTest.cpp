// F1 in either dialog asks for that dialog's help context; without the book the user is told.
// The program's book opens in a viewer that works beside the dialog and speaks Japanese.

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/menuitem.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include "AboutDialog.h"
#include "ConverterDialog.h"
#include "FileChooser.h"
#include "HelpEngine.h"
#include "OutputFormat.h"
#include "PreviewWindow.h"
#include "PrintOptions.h"
#include "Resource.h"
#include "SettingDefaults.h"
#include "SettingsText.h"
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

// The test program has no book beside it, as a program started from inside its zip has none:
// the built-in engine fails, and the user reads that the help file is missing, which file, and
// to extract the zip. A book that is there but does not open is the failure of old.
TEST(HelpBook, MissingBookIsReportedInAMessageBox) {
    SetHelpEngine(nullptr);
    ASSERT_FALSE(wxFileExists(wxString::FromUTF8(HelpBookPath())));
    const std::string program =
        wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetFullName().utf8_string();
    TempFolder folder;
    const std::string junk = folder.File("junk.htb");
    std::ofstream(junk) << "not a zip archive";
    HtmlHelpEngine broken(junk);
    EXPECT_EQ(broken.MissingBook(), "");
    HtmlHelpEngine elsewhere(folder.File("none.htb"));
    EXPECT_EQ(elsewhere.MissingBook(), folder.File("none.htb"));

    MessageCatcher catcher;
    ConverterDialog* dialog = new ConverterDialog;
    ShowAndActivate(dialog);
    SendHookKey(dialog, WXK_F1);
    SetHelpEngine(&broken);
    SendHookKey(dialog, WXK_F1);
    SetHelpEngine(nullptr);
    ASSERT_EQ(catcher.messages.size(), 2u);
    EXPECT_EQ(catcher.messages[0],
              "ヘルプファイル ui_tests.htb が " + program +
                  " と同じフォルダーにありません。\n\nzip ファイルの中から起動したときは、zip "
                  "ファイルをすべて展開してから、展開したフォルダーの " +
                  program + " を起動してください。");
    EXPECT_EQ(catcher.messages[1], "ﾍﾙﾌﾟの起動に失敗しました。");
    EXPECT_EQ(catcher.titles, std::vector<std::string>(2, "ui_tests"));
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
    EXPECT_EQ(searchedTitle, "ヘルプ: バージョン情報 tarnquil");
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

// The html window a help viewer shows its pages in.
wxHtmlWindow* PageWindowOf(wxWindow* window) {
    if (auto* html = dynamic_cast<wxHtmlWindow*>(window)) return html;
    for (wxWindow* child : window->GetChildren())
        if (wxHtmlWindow* html = PageWindowOf(child)) return html;
    return nullptr;
}

// The contents tree names the book in Japanese, as the viewer shows it, and its first entry
// is the dialog's page.
TEST_F(HelpWindow, TheContentsTreeIsJapanese) {
    ASSERT_TRUE(engine.ShowContext(dialog, kHelpContextBase + IDD_CONVERT_DIALOG));
    ToolWindow* viewer = engine.Viewer();
    ASSERT_NE(viewer, nullptr);
    auto* tree = dynamic_cast<wxTreeCtrl*>(viewer->FindWindow(wxID_HTML_TREECTRL));
    ASSERT_NE(tree, nullptr);
    std::vector<std::string> names;
    std::function<void(wxTreeItemId)> walk = [&](wxTreeItemId item) {
        if (!item.IsOk()) return;
        if (item != tree->GetRootItem() || !(tree->GetWindowStyle() & wxTR_HIDE_ROOT))
            names.push_back(tree->GetItemText(item).utf8_string());
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
             child = tree->GetNextChild(item, cookie))
            walk(child);
    };
    walk(tree->GetRootItem());
    ASSERT_GE(names.size(), 3u);
    EXPECT_NE(std::find(names.begin(), names.end(), "tarnquil ヘルプ"), names.end()) << names[0];
    for (const std::string& name : names) {
        EXPECT_EQ(name.find("Help"), std::string::npos) << name;
        // No half-width kana (U+FF61 to U+FF9F: EF BD A1..EF BE 9F in UTF-8).
        const bool halfWidth = name.find("\xEF\xBD") != std::string::npos ||
                               name.find("\xEF\xBE") != std::string::npos;
        EXPECT_FALSE(halfWidth) << name;
    }
    viewer->Close();
}

TEST_F(HelpWindow, F1InThePreviewOpensItsPageBesideBothWindows) {
    ScriptedChooser chooser;
    TempFolder folder;
    dialog->SetFileChooser(&chooser);
    ShowAndActivate(dialog);
    chooser.Answer(WriteTestMesh(folder, "terrain.mem", 60, 50));
    Click(dialog, IDC_INPUT);
    PreviewWindow* preview = dialog->Preview();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(WaitFor([&] { return preview->IsShown(); }));
    Pump(5);
    wxUIActionSimulator input;
    Activate(preview);
    ASSERT_TRUE(WaitFor([&] { return preview->IsActive(); }));
    input.Char(WXK_F1);
    ASSERT_TRUE(WaitFor([&] { return Shown(engine.Viewer()) && engine.Viewer()->IsActive(); }))
        << "F1 in the preview opened no help, or not in front";
    ToolWindow* viewer = engine.Viewer();
    wxHtmlWindow* page = PageWindowOf(viewer);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitFor([&] { return page->GetOpenedAnchor() == "preview"; }))
        << page->GetOpenedPage().utf8_string() << "#" << page->GetOpenedAnchor().utf8_string();
    EXPECT_NE(page->GetOpenedPage().Find("convert.html"), wxNOT_FOUND);
    Pump(5);
    const wxRect help = viewer->GetScreenRect();
    for (wxTopLevelWindow* other :
         {static_cast<wxTopLevelWindow*>(dialog), static_cast<wxTopLevelWindow*>(preview)}) {
        const wxRect rect = other->GetScreenRect();
        EXPECT_FALSE(help.Intersects(rect))
            << "help at " << help.x << "," << help.y << " " << help.width << "x" << help.height
            << " over " << Title(other) << " at " << rect.x << "," << rect.y << " " << rect.width
            << "x" << rect.height;
    }
    viewer->Close();
}

// The pages of the book (as its project file lists them).
std::vector<std::string> BookPages() {
    std::ifstream in(std::string(TARNQUIL_TEST_HELP_SOURCE) + "/tarnquil.hhp");
    std::vector<std::string> pages;
    std::string line;
    bool files = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[')
            files = line == "[FILES]";
        else if (files && !line.empty())
            pages.push_back(line);
    }
    return pages;
}

// The viewer at the narrowest width it opens at still shows every line of every page whole:
// the page needs no scrolling sideways. (Japanese lines break only where the text has a blank,
// so a long run without one would be cut.)
TEST_F(HelpWindow, NoPageIsCutAtTheNarrowestWidth) {
    ASSERT_TRUE(engine.ShowContext(dialog, kHelpContextBase + IDD_CONVERT_DIALOG));
    ToolWindow* viewer = engine.Viewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(viewer->MinWidth(), kHelpMinWidth);
    viewer->SetSize(kHelpMinWidth, 560);
    wxHtmlHelpWindow* help = nullptr;
    for (wxWindow* child : viewer->GetChildren())
        if ((help = dynamic_cast<wxHtmlHelpWindow*>(child))) break;
    ASSERT_NE(help, nullptr);
    WaitFor([&] { return viewer->GetSize().x == kHelpMinWidth; });
    Pump(5);
    const std::vector<std::string> pages = BookPages();
    ASSERT_GE(pages.size(), 2u);
    for (const std::string& page : pages) {
        ASSERT_TRUE(help->Display(wxString::FromUTF8(page))) << page;
        wxHtmlWindow* html = help->GetHtmlWindow();
        WaitFor([&] { return html->GetOpenedPage().EndsWith(wxString::FromUTF8(page)); });
        Pump(5);
        EXPECT_LE(html->GetVirtualSize().x, html->GetClientSize().x)
            << page << " is " << html->GetVirtualSize().x << " pixels wide in a page of "
            << html->GetClientSize().x;
    }
    viewer->Close();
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

// The book against the program: what the pages say of the choosers, the formats and the
// numbers must be what the program does.
namespace {

// The page's source with its line ends taken out: the pages break their lines at clauses, which
// the viewer shows as one run of text.
std::string PageText(const std::string& name) {
    std::ifstream in(std::string(TARNQUIL_TEST_HELP_SOURCE) + "/" + name);
    std::string text;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text += line;
    }
    return text;
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// Whether the text quoted in page from open (its 「) to close (its 」) reads as a chooser's
// filter: a description holding its pattern, one followed by its pattern, or "すべてのファイル".
bool LooksLikeAFilter(const std::string& page, std::size_t open, std::size_t close) {
    const std::string quoted = page.substr(open + 3, close - open - 3);
    return quoted.find("(*.") != std::string::npos || page.compare(close + 3, 3, "(*.") == 0 ||
           quoted == "すべてのファイル";
}

// The texts quoted 「so」 in page from the first occurrence of 「title」 on, as long as they read
// as filters.
std::vector<std::string> FiltersNamedAfter(const std::string& page, const std::string& title) {
    std::vector<std::string> named;
    std::size_t at = page.find("「" + title + "」");
    if (at == std::string::npos) return named;
    at += title.size();
    for (;;) {
        const std::size_t open = page.find("「", at);
        if (open == std::string::npos) break;
        const std::size_t close = page.find("」", open);
        if (close == std::string::npos) break;
        if (!LooksLikeAFilter(page, open, close)) break;
        named.push_back(page.substr(open + 3, close - open - 3));
        at = close;
    }
    return named;
}

std::vector<std::string> Descriptions(const FileChooserRequest& request) {
    std::vector<std::string> descriptions;
    for (const auto& filter : request.filters) descriptions.push_back(Trimmed(filter.first));
    return descriptions;
}

TEST(HelpBook, NamesEachChoosersFiltersAsTheProgramHasThem) {
    const std::string page = PageText("convert.html");
    ASSERT_FALSE(page.empty());
    for (const FileChooserRequest& request :
         {InputChooserRequest(), TextureChooserRequest(), OutputChooserRequest("a.wrl")}) {
        EXPECT_EQ(FiltersNamedAfter(page, request.title), Descriptions(request)) << request.title;
    }
}

// Every filter the book quotes anywhere is one a chooser has.
TEST(HelpBook, QuotesNoFilterTheProgramLacks) {
    std::set<std::string> known;
    for (const FileChooserRequest& request :
         {InputChooserRequest(), TextureChooserRequest(), OutputChooserRequest("a.wrl")})
        for (const std::string& description : Descriptions(request)) known.insert(description);
    for (const std::string& name : BookPages()) {
        const std::string page = PageText(name);
        for (std::size_t open = page.find("「"); open != std::string::npos;
             open = page.find("「", open + 3)) {
            const std::size_t close = page.find("」", open);
            ASSERT_NE(close, std::string::npos) << name;
            const std::string quoted = page.substr(open + 3, close - open - 3);
            if (LooksLikeAFilter(page, open, close)) {
                EXPECT_EQ(known.count(quoted), 1u) << name << ": 「" << quoted << "」";
            }
        }
    }
}

// The formats page's table: one row a format the program writes, with the extension that writes
// it and the save chooser's filter that writes it.
TEST(HelpBook, FormatsTableHoldsTheFormatsWritten) {
    const std::string page = PageText("formats.html");
    const FileChooserRequest output = OutputChooserRequest("a.wrl");
    std::set<OutputFormat> formats;
    int rows = 0;
    const std::string rowStart = "<tr><td>";
    for (std::size_t at = page.find(rowStart); at != std::string::npos;
         at = page.find(rowStart, at + 1)) {
        const std::size_t end = page.find("</tr>", at);
        ASSERT_NE(end, std::string::npos);
        std::vector<std::string> cells;
        for (std::size_t cell = page.find("<td>", at); cell != std::string::npos && cell < end;
             cell = page.find("<td>", cell + 4)) {
            cells.push_back(page.substr(cell + 4, page.find("</td>", cell) - cell - 4));
        }
        ASSERT_EQ(cells.size(), 3u) << page.substr(at, end - at);
        ++rows;
        const std::optional<OutputFormat> byExtension = FormatOfExtension("model" + cells[1]);
        ASSERT_TRUE(byExtension.has_value()) << cells[1] << " is no format the program writes";
        EXPECT_EQ(FormatExtension(*byExtension), cells[1]);
        formats.insert(*byExtension);
        int filter = -1;
        for (std::size_t k = 0; k < output.filters.size(); ++k)
            if ("「" + output.filters[k].first + "」" == cells[2]) filter = static_cast<int>(k);
        ASSERT_GE(filter, 0) << cells[2] << " is no filter of the save chooser";
        EXPECT_EQ(FormatOfFilter(filter), *byExtension) << cells[2];
    }
    EXPECT_EQ(rows, 6);
    EXPECT_EQ(formats, (std::set<OutputFormat>{OutputFormat::Vrml, OutputFormat::Glb,
                                               OutputFormat::Stl, OutputFormat::Tif,
                                               OutputFormat::ThreeMf, OutputFormat::Html}));
}

// The numbers the pages give are the program's.
TEST(HelpBook, NumbersAreThoseTheProgramUses) {
    const std::string convert = PageText("convert.html");
    const auto row = [](const char* name, const SettingRange& range) {
        return std::string("<tr><td>") + name + "</td><td>" + std::to_string(range.lowest) + "～" +
               std::to_string(range.highest) + "</td><td>" + std::to_string(range.initial) +
               "</td></tr>";
    };
    const std::string expected[] = {
        row("強度", kIntensityRange),
        row("方位", kAzimuthRange),
        row("高度", kAltitudeRange),
        std::to_string(kMinOutputSize) + " より小さい値は " + std::to_string(kMinOutputSize) +
            " に、" + std::to_string(kMaxOutputSize) + " より大きい値は " +
            std::to_string(kMaxOutputSize) + " になります。",
        "格子の大きさ (ただし最大 " + std::to_string(kMaxProposedOutputSize) + ") が",
        FormatExaggeration(kExaggerationStepRange.lowest) + "～" +
            FormatExaggeration(kExaggerationStepRange.highest) + " の範囲で",
        "初期値は " + FormatExaggeration(kExaggerationStepRange.initial) + " (実際の高さ) です。",
    };
    for (const std::string& text : expected)
        EXPECT_NE(convert.find(text), std::string::npos) << "convert.html: " << text;

    // The dialog writes STL at the default print measures.
    const std::string formats = PageText("formats.html");
    const PrintOptions print;
    const auto millimetres = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g mm", value);
        return std::string(text);
    };
    EXPECT_NE(formats.find("長いほうの辺が" + millimetres(print.printSize) + " になります"),
              std::string::npos)
        << millimetres(print.printSize);
    EXPECT_NE(formats.find("最も低い点の " + millimetres(print.base) + " 下に"), std::string::npos)
        << millimetres(print.base);
}

// Every entry of the contents and the index leads to a page of the book and a place on it, and
// the index has the words a user of today's program looks for.
// The pages' Japanese: no half-width kana but where the program's own texts are quoted, and no
// stray blank inside a phrase (" など").
TEST(HelpBook, JapaneseIsWrittenCleanly) {
    std::vector<std::string> files = BookPages();
    files.push_back("tarnquil.hhc");
    files.push_back("tarnquil.hhk");
    // The program's own texts, quoted as it shows them.
    const std::vector<std::string> quoted = {"「ﾊﾞｰｼﾞｮﾝ情報(tarnquil) (A)...」",
                                             "ﾍﾙﾌﾟの起動に失敗しました。"};
    // A UTF-8 character of a Japanese sentence: kana, kanji, full-width forms and punctuation.
    const auto japanese = [](const std::string& text, std::size_t at) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        return at + 2 < text.size() && byte(at) >= 0xE3 && byte(at) <= 0xEF;
    };
    for (const std::string& file : files) {
        std::string text = PageText(file);
        ASSERT_FALSE(text.empty()) << file;
        for (const std::string& q : quoted)
            for (std::size_t at = text.find(q); at != std::string::npos; at = text.find(q))
                text.erase(at, q.size());
        const auto near = [&](std::size_t k) { return text.substr(k < 12 ? 0 : k - 12, 30); };
        for (std::size_t k = 0; k + 3 <= text.size(); ++k) {
            const unsigned char b0 = static_cast<unsigned char>(text[k]);
            const unsigned char b1 = static_cast<unsigned char>(text[k + 1]);
            const bool halfKana =
                b0 == 0xEF &&
                ((b1 == 0xBD && static_cast<unsigned char>(text[k + 2]) >= 0xA1) || b1 == 0xBE);
            EXPECT_FALSE(halfKana) << file << ": half-width kana in " << near(k);
        }
        // A blank inside a phrase ("選んだ など"): the viewer breaks lines at blanks, so they
        // stand between phrases only.
        for (std::size_t k = 3; k < text.size(); ++k) {
            if (text.compare(k, 7, " \xE3\x81\xAA\xE3\x81\xA9") == 0 && japanese(text, k - 3))
                ADD_FAILURE() << file << ": a blank before など in " << near(k);
        }
    }
}

TEST(HelpBook, ContentsAndIndexLeadToPlacesThatExist) {
    const std::vector<std::string> pages = BookPages();
    std::set<std::string> indexNames;
    for (const char* list : {"tarnquil.hhc", "tarnquil.hhk"}) {
        const std::string text = PageText(list);
        ASSERT_FALSE(text.empty()) << list;
        const std::string local = "<param name=\"Local\" value=\"";
        int entries = 0;
        for (std::size_t at = text.find(local); at != std::string::npos;
             at = text.find(local, at + 1)) {
            const std::size_t start = at + local.size();
            const std::string target = text.substr(start, text.find('"', start) - start);
            const std::size_t hash = target.find('#');
            const std::string page = target.substr(0, hash);
            ++entries;
            ASSERT_NE(std::find(pages.begin(), pages.end(), page), pages.end())
                << list << ": " << target;
            if (hash != std::string::npos) {
                EXPECT_NE(PageText(page).find("name=\"" + target.substr(hash + 1) + "\""),
                          std::string::npos)
                    << list << ": " << target;
            }
        }
        EXPECT_GT(entries, 0) << list;
    }
    const std::string index = PageText("tarnquil.hhk");
    for (const char* word : {"glTF", "STL", "3MF", "web ページ", "公開", "基盤地図情報", "結合",
                             "数値標高モデル", "VRML", "標高タイル"}) {
        EXPECT_NE(index.find("<param name=\"Name\" value=\"" + std::string(word) + "\">"),
                  std::string::npos)
            << word;
    }
}

}  // namespace
