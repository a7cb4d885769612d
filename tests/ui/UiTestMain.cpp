// Runs the dialog tests inside a real toolkit session (an X display, a virtual one in the
// test scripts). Listing the tests needs no display.
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "ToolkitLanguage.h"

namespace {

class TestApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

// A failed toolkit assertion would otherwise open a modal box and stop the run.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& message) {
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "wx assertion in " << func.utf8_string() << ": " << cond.utf8_string() << " "
        << message.utf8_string();
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "the toolkit did not start (no display?)\n");
        return 1;
    }
    wxSetAssertHandler(FailOnAssert);
    // The toolkit speaks as it does in the program.
    UseJapaneseToolkitTexts();
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
