#include "UiTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/process.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "ConverterDialog.h"
#include "MeshGenerator.h"
#include "TerrainGrid.h"

void Pump(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(10);
    }
}

bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 250; ++i) {
        if (condition()) return true;
        Pump(1);
    }
    return condition();
}

void ShowAndActivate(wxDialog* dialog) {
    dialog->Show();
    Pump();
    dialog->Raise();  // without a window manager this hands the window the input focus
    Pump();
}

bool ScriptedChooser::Choose(wxWindow*, const FileChooserRequest& request, std::string& path) {
    requests.push_back(request);
    if (m_answers.empty()) return false;
    const auto [answer, filter] = m_answers.front();
    m_answers.erase(m_answers.begin());
    if (!answer) return false;
    path = *answer;
    m_chosenFilter = filter;
    return true;
}

bool ScriptedChooser::ChooseMany(wxWindow* parent, const FileChooserRequest& request,
                                 std::vector<std::string>& paths) {
    if (m_manyAnswers.empty()) return FileChooser::ChooseMany(parent, request, paths);
    requests.push_back(request);
    paths = m_manyAnswers.front();
    m_manyAnswers.erase(m_manyAnswers.begin());
    return true;
}

bool RecordingHelpEngine::ShowContext(wxWindow*, int context) {
    contexts.push_back(context);
    return true;
}

TempFolder::TempFolder() {
    // A new folder of this process's own: create_directory reports whether it made it.
    static int made = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path path =
            std::filesystem::path(::testing::TempDir()) /
            ("tarnquil-ui-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
        std::error_code error;
        if (std::filesystem::create_directory(path, error)) {
            m_path = path.string();
            return;
        }
    }
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

std::string WriteTestMesh(const TempFolder& folder, const std::string& name, int cols, int rows) {
    MeshOptions options;
    options.cols = cols;
    options.rows = rows;
    const std::string path = folder.File(name);
    EXPECT_TRUE(WriteMeshFile(path, options)) << path;
    return path;
}

class Later::Timer : public wxTimer {
  public:
    explicit Timer(std::function<void()> action) : m_action(std::move(action)) {}
    void Notify() override { m_action(); }

  private:
    std::function<void()> m_action;
};

Later::Later(int delayMs, std::function<void()> action) : m_timer(new Timer(std::move(action))) {
    m_timer->StartOnce(delayMs);
}

Later::~Later() {
    delete m_timer;
}

void SendHookKey(wxDialog* dialog, int keyCode, int modifiers) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = keyCode;
    event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    event.m_altDown = (modifiers & wxMOD_ALT) != 0;
    wxWindow* focus = wxWindow::FindFocus();
    event.SetEventObject(focus ? focus : dialog);
    dialog->ProcessWindowEvent(event);
}

void Click(wxDialog* dialog, int id) {
    wxWindow* control = dialog->FindWindow(id);
    ASSERT_NE(control, nullptr) << id;
    if (auto* box = dynamic_cast<wxCheckBox*>(control)) {
        box->SetValue(!box->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, id);
        event.SetInt(box->GetValue() ? 1 : 0);
        event.SetEventObject(box);
        box->ProcessWindowEvent(event);
        return;
    }
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(control);
    control->ProcessWindowEvent(event);
}

std::string Text(wxDialog* dialog, int id) {
    wxWindow* window = dialog->FindWindow(id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(window)) return edit->GetValue().utf8_string();
    return static_cast<wxControl*>(window)->GetLabelText().utf8_string();
}

void OpenConverterDialog::SetUp() {
    dialog = new ConverterDialog;
    ASSERT_TRUE(dialog->IsBuilt());
    dialog->SetFileChooser(&chooser);
    ShowAndActivate(dialog);
}

void OpenConverterDialog::TearDown() {
    if (dialog) dialog->Destroy();
    Pump(2);
    SetGridBlockSource(nullptr);
}

bool RunModally(wxDialog* dialog, const std::function<void()>& action) {
    bool endedInTime = true;
    Later act(400, action);
    Later safety(30000, [&] {
        endedInTime = false;
        for (wxWindow* window : wxTopLevelWindows)
            if (window != dialog) window->Hide();
        if (dialog->IsModal()) dialog->EndModal(wxID_ABORT);
    });
    dialog->ShowModal();
    return endedInTime;
}

namespace {

// Runs a shell command line, without the toolkit's events; returns its standard output's lines.
std::vector<std::string> ShellLines(const std::string& command, int* status = nullptr) {
    wxArrayString output, errors;
    const long result = wxExecute(wxString::FromUTF8("sh -c '" + command + "'"), output, errors,
                                  wxEXEC_SYNC | wxEXEC_NOEVENTS);
    if (status) *status = static_cast<int>(result);
    std::vector<std::string> lines;
    for (const wxString& line : output) lines.push_back(line.utf8_string());
    return lines;
}

}  // namespace

bool WindowManagerRuns() {
    int status = -1;
    ShellLines("xdotool get_num_desktops", &status);
    return status == 0;
}

std::vector<std::string> XWindowsTitled(const std::string& title) {
    // The toolkit's windows carry their Japanese titles in _NET_WM_NAME, which "search --name"
    // does not read; getwindowname does. The search lists them in stacking order, bottom first.
    std::vector<std::string> ids;
    for (const std::string& id :
         ShellLines("xdotool search --onlyvisible --pid " + std::to_string(::getpid()) +
                    " --classname . 2>/dev/null")) {
        const std::vector<std::string> name = ShellLines("xdotool getwindowname " + id);
        if (!name.empty() && name[0] == title) ids.push_back(id);
    }
    return ids;
}

void Activate(wxTopLevelWindow* window) {
    const std::string title = window->GetTitle().utf8_string();
    // The X server learns of a new title or a mapped window a little after the toolkit.
    std::vector<std::string> ids;
    for (int attempt = 0; attempt < 30 && ids.size() != 1; ++attempt) {
        if (attempt > 0) Pump(10);
        ids = XWindowsTitled(title);
    }
    ASSERT_EQ(ids.size(), 1u) << "no one shown window titled " << title;
    const char* how = WindowManagerRuns() ? "windowactivate" : "windowfocus";
    int status = -1;
    ShellLines(std::string("xdotool ") + how + " " + ids[0], &status);
    EXPECT_EQ(status, 0) << "xdotool " << how;
    WaitFor([window] { return window->IsActive(); });
    EXPECT_TRUE(window->IsActive()) << title;
}

void TypeText(const std::string& utf8) {
    // The toolkit must take in each key while xdotool's mapping for it lasts: xdotool runs
    // beside the event loop, not in place of it.
    wxProcess process;
    process.Redirect();  // its output goes nowhere
    const wxString text = wxString::FromUTF8(utf8);
    const wchar_t* const command[] = {L"xdotool", L"type",       L"--delay",
                                      L"60",      text.wc_str(), nullptr};
    bool ended = false;
    int status = -1;
    process.Bind(wxEVT_END_PROCESS, [&](wxProcessEvent& event) {
        ended = true;
        status = event.GetExitCode();
    });
    ASSERT_NE(wxExecute(command, wxEXEC_ASYNC, &process), 0) << "xdotool did not start";
    for (int i = 0; i < 3000 && !ended; ++i) Pump(1);
    EXPECT_TRUE(ended) << "xdotool type did not end";
    EXPECT_EQ(status, 0) << "xdotool type " << utf8;
    Pump(3);
}

bool StackedAbove(wxTopLevelWindow* upper, wxTopLevelWindow* lower) {
    const std::string upperTitle = upper->GetTitle().utf8_string();
    const std::string lowerTitle = lower->GetTitle().utf8_string();
    int upperAt = -1, lowerAt = -1, at = 0;
    for (const std::string& id :
         ShellLines("xdotool search --onlyvisible --pid " + std::to_string(::getpid()) +
                    " --classname . 2>/dev/null")) {
        const std::vector<std::string> name = ShellLines("xdotool getwindowname " + id);
        if (!name.empty() && name[0] == upperTitle) upperAt = at;
        if (!name.empty() && name[0] == lowerTitle) lowerAt = at;
        ++at;
    }
    return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
}
