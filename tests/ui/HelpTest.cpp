// F1 in either dialog asks for that dialog's help context; without the book the user is told.
#include <cstdio>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "AboutDialog.h"
#include "ConverterDialog.h"
#include "HelpEngine.h"
#include "Resource.h"
#include "UiTestSupport.h"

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
    const std::string path = HelpBookPath();
    ASSERT_GE(path.size(), 13u);
    EXPECT_EQ(path.substr(path.size() - 13), "/ui_tests.htb");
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
