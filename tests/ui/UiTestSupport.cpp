/*
 * Drives wxWidgets windows from tests and answers the dialogs that would otherwise wait for a
 * person. Input takes two routes: events built here and handed straight to a window, or real key
 * and pointer events sent through the X server, mostly by xdotool. Pump underlies nearly all of
 * it, since the toolkit only notices shown windows, focus changes and keys while its event loop
 * turns. The X helpers therefore run xdotool beside that loop when keys or drags are sent, and
 * block on a shell only for queries and focus changes.
 */
#include "UiTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>
#ifdef __WXGTK__
#include <dlfcn.h>
#endif

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/process.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "ConverterDialog.h"
#include "MeshGenerator.h"
#include "TerrainGrid.h"

// Each round sleeps 10 ms after handling events, so the default five rounds take at least 50 ms.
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
    // One last check, because the final Pump may have made the condition true.
    return condition();
}

void ShowAndActivate(wxDialog* dialog) {
    dialog->Show();
    Pump();
    dialog->Raise();  // without a window manager this hands the window the input focus
    Pump();
}

// A cancel leaves path and the chosen filter as they were. A scripted nullopt uses up its answer,
// while an empty script has nothing to use up. The request is recorded in either case.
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
    // Without a scripted list the base class handles the call, and the request is not recorded at
    // this point.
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
        // The counter rises on every attempt, so a name already taken, say by a leftover folder of
        // an earlier process with the same id, is passed over for the next number. After 100
        // failures m_path stays empty, which the destructor checks.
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
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

std::string WriteTestMesh(const TempFolder& folder, const std::string& name, int cols, int rows) {
    MeshOptions options;
    options.cols = cols;
    options.rows = rows;
    const std::string path = folder.File(name);
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. The path is returned even when writing failed.
    EXPECT_TRUE(WriteMeshFile(path, options)) << path;
    return path;
}

// Overriding Notify lets the timer run the action directly, with no event handler to own or bind.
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
    // Destroying a wxTimer stops it, so an action still pending never runs.
    delete m_timer;
}

void SendHookKey(wxDialog* dialog, int keyCode, int modifiers) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = keyCode;
    event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    event.m_altDown = (modifiers & wxMOD_ALT) != 0;
    // The event names the focused control as its origin, as a real hook event would, but is
    // processed by the dialog. No ordinary character event follows, so the control's text does not
    // change.
    wxWindow* focus = wxWindow::FindFocus();
    event.SetEventObject(focus ? focus : dialog);
    dialog->ProcessWindowEvent(event);
}

// An unknown id is a fatal failure, but it only leaves this function; the calling test goes on
// unless it checks for it. Any control that is not a check box is sent a button event.
void Click(wxDialog* dialog, int id) {
    wxWindow* control = dialog->FindWindow(id);
    ASSERT_NE(control, nullptr) << id;
    if (auto* box = dynamic_cast<wxCheckBox*>(control)) {
        // SetValue changes the box without sending an event, so the notification is built by hand
        // below with the new state.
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

void ClickWithPointer(wxWindow* control) {
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(WaitFor([&] { return control->IsShownOnScreen(); }));
    // Screen coordinates are read only once the control is shown, when its place is settled. A
    // control at x 100 that is 80 wide is clicked at x 140.
    const wxRect place = control->GetScreenRect();
    wxUIActionSimulator mouse;
    mouse.MouseMove(place.x + place.width / 2, place.y + place.height / 2);
    Pump(2);
    mouse.MouseClick();
    Pump(4);
}

std::string Text(wxDialog* dialog, int id) {
    wxWindow* window = dialog->FindWindow(id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(window)) return edit->GetValue().utf8_string();
    // The id must belong to an existing wxControl, as the cast is not checked. GetLabelText leaves
    // out the mnemonic marks.
    return static_cast<wxControl*>(window)->GetLabelText().utf8_string();
}

void OpenConverterDialog::SetUp() {
    dialog = new ConverterDialog;
    ASSERT_TRUE(dialog->IsBuilt());
    // The chooser is set before the dialog is shown, so no event handled by the pumping can reach
    // a real file window.
    dialog->SetFileChooser(&chooser);
    ShowAndActivate(dialog);
}

void OpenConverterDialog::TearDown() {
    // Destroy leaves the deletion of a top-level window to the event loop, hence the pumping after
    // it, while the chooser member still exists.
    if (dialog) dialog->Destroy();
    Pump(2);
    SetGridBlockSource(nullptr);
}

bool RunModally(wxDialog* dialog, const std::function<void()>& action) {
    bool endedInTime = true;
    // The action must bring the modal run to an end itself; otherwise the safety timer does so and
    // the result is false. Both timers are locals, so returning from here drops whichever has not
    // fired, and their references stay valid.
    Later act(400, action);
    Later safety(30000, [&] {
        endedInTime = false;
        // Other windows are hidden first, since a nested modal dialog would keep this dialog's own
        // loop from returning.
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
    // The command is wrapped in single quotes, so it must not contain one itself. The error output
    // is collected only to be dropped.
    wxArrayString output, errors;
    const long result = wxExecute(wxString::FromUTF8("sh -c '" + command + "'"), output, errors,
                                  wxEXEC_SYNC | wxEXEC_NOEVENTS);
    if (status) *status = static_cast<int>(result);
    std::vector<std::string> lines;
    for (const wxString& line : output) lines.push_back(line.utf8_string());
    return lines;
}

}  // namespace

int MessageCatcher::Enter(wxDialog* dialog) {
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    // wxID_NONE tells the hook mechanism to show the dialog as usual; any other value becomes the
    // result of ShowModal without showing it.
    if (!box) return wxID_NONE;
    messages.push_back({box->GetTitle().utf8_string(), box->GetMessage().utf8_string()});
    return answer;
}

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
        // A window may vanish between the search and this query; its name then comes back empty
        // and it is skipped.
        const std::vector<std::string> name = ShellLines("xdotool getwindowname " + id);
        if (!name.empty() && name[0] == title) ids.push_back(id);
    }
    return ids;
}

void ActivateTitled(const std::string& title) {
    // The X server learns of a new title or a mapped window a little after the toolkit.
    std::vector<std::string> ids;
    // No match and several matches are both retried, as a closing window may still share the
    // title. The 29 pauses of at least 100 ms give it about three seconds or more.
    for (int attempt = 0; attempt < 30 && ids.size() != 1; ++attempt) {
        if (attempt > 0) Pump(10);
        ids = XWindowsTitled(title);
    }
    ASSERT_EQ(ids.size(), 1u) << "no one shown window titled " << title;
    // windowactivate is a request to a window manager, so without one the focus is set directly
    // through the X server.
    const char* how = WindowManagerRuns() ? "windowactivate" : "windowfocus";
    int status = -1;
    ShellLines(std::string("xdotool ") + how + " " + ids[0], &status);
    EXPECT_EQ(status, 0) << "xdotool " << how;
    const auto focused = [&ids] {
        const std::vector<std::string> focus = ShellLines("xdotool getwindowfocus");
        return !focus.empty() && focus[0] == ids[0];
    };
    // The result is ignored because the next line checks again and reports the failure with the
    // title.
    WaitFor(focused);
    EXPECT_TRUE(focused()) << title;
    Pump(5);  // the toolkit takes in the focus change before keys arrive
}

void Activate(wxTopLevelWindow* window) {
    // The window is found by its title, so no other shown window of this process may carry the
    // same one.
    ActivateTitled(window->GetTitle().utf8_string());
    WaitFor([window] { return window->IsActive(); });
    EXPECT_TRUE(window->IsActive()) << window->GetTitle().utf8_string();
}

namespace {

// Runs xdotool with arguments beside the event loop (the toolkit must take in each key while
// xdotool's mapping for it lasts); returns its exit status.
int RunXdotoolBeside(const std::vector<wxString>& arguments) {
    wxProcess process;
    process.Redirect();  // its output goes nowhere
    // These pointers borrow the text of arguments, which must stay unchanged until the launch. The
    // list ends with a null pointer, as wxExecute requires.
    std::vector<const wchar_t*> command{L"xdotool"};
    for (const wxString& argument : arguments) command.push_back(argument.wc_str());
    command.push_back(nullptr);
    bool ended = false;
    int status = -1;
    // Handling this event also keeps the process object alive: wxProcess deletes itself when its
    // end goes unhandled, which would be fatal for an object on the stack.
    process.Bind(wxEVT_END_PROCESS, [&](wxProcessEvent& event) {
        ended = true;
        status = event.GetExitCode();
    });
    if (wxExecute(command.data(), wxEXEC_ASYNC, &process) == 0) return -1;
    // At least 30 seconds are allowed; running out of them yields -1, like a failed launch.
    for (int i = 0; i < 3000 && !ended; ++i) Pump(1);
    return ended ? status : -1;
}

}  // namespace

#ifdef __WXGTK__
namespace {

// Maps each character of text that the keyboard lacks to a key of its own (one with no
// symbols) for the lifetime of the object, through the X server, as a keyboard layout that has
// them would: keys for them then arrive as any other, and xdotool types them without mapping a
// key of its own for each press (which loses a character typed twice in a row). The toolkit
// has loaded Xlib already; its entry points are looked up there.
class KeysForCharacters {
  public:
    explicit KeysForCharacters(const wxString& text) {
        const auto entry = [](const char* name) { return dlsym(RTLD_DEFAULT, name); };
        m_open = reinterpret_cast<void* (*)(const char*)>(entry("XOpenDisplay"));
        m_close = reinterpret_cast<int (*)(void*)>(entry("XCloseDisplay"));
        m_codes = reinterpret_cast<int (*)(void*, int*, int*)>(entry("XDisplayKeycodes"));
        m_get = reinterpret_cast<unsigned long* (*)(void*, unsigned char, int, int*)>(
            entry("XGetKeyboardMapping"));
        m_change = reinterpret_cast<int (*)(void*, int, int, unsigned long*, int)>(
            entry("XChangeKeyboardMapping"));
        m_free = reinterpret_cast<int (*)(void*)>(entry("XFree"));
        m_sync = reinterpret_cast<int (*)(void*, int)>(entry("XSync"));
        // With any entry point missing the object does nothing: m_display stays null and the
        // destructor returns at once.
        if (!m_open || !m_close || !m_codes || !m_get || !m_change || !m_free || !m_sync) return;
        // This is a connection of its own, apart from the toolkit's, and the destructor closes it.
        m_display = m_open(nullptr);
        if (!m_display) return;
        int low = 0, high = 0;
        m_codes(m_display, &low, &high);
        int perCode = 0;
        // The table holds perCode symbols for each key code, starting at low. With low 8 and
        // perCode 7, code 10 has entries 14 to 20.
        unsigned long* map =
            m_get(m_display, static_cast<unsigned char>(low), high - low + 1, &perCode);
        if (!map) return;
        std::vector<int> spare;
        // A code is spare only if all its symbols are zero. Codes are gathered from high to low
        // and taken from the back, so the lowest spare one is used first.
        for (int code = high; code >= low; --code) {
            bool empty = true;
            for (int k = 0; k < perCode; ++k) empty = empty && map[(code - low) * perCode + k] == 0;
            if (empty) spare.push_back(code);
        }
        m_free(map);
        for (const wxUniChar character : text) {
            // X writes a Unicode character as a key symbol by adding 0x1000000 to its code point:
            // U+3042 becomes 0x1003042.
            const unsigned long symbol = 0x1000000ul | character.GetValue();
            // Characters below 0x100 are left to the existing layout. Once the spare keys run out,
            // the remaining characters get no key here.
            if (character.GetValue() < 0x100 || spare.empty()) continue;
            if (std::find(m_symbols.begin(), m_symbols.end(), symbol) != m_symbols.end()) continue;
            std::vector<unsigned long> symbols(static_cast<std::size_t>(perCode), 0);
            symbols[0] = symbol;
            // The second entry is the shifted one; filling it gives the same character whether or
            // not Shift is held.
            if (perCode > 1) symbols[1] = symbol;
            m_change(m_display, spare.back(), perCode, symbols.data(), 1);
            m_mapped.push_back(spare.back());
            m_symbols.push_back(symbol);
            spare.pop_back();
        }
        m_perCode = perCode;
        // The changes are only buffered until XSync sends them and waits for the server to process
        // them.
        m_sync(m_display, 0);
        Pump(10);  // the toolkit takes in the new mapping
    }
    ~KeysForCharacters() {
        if (!m_display) return;
        // A row of zeros means no symbols, which returns each borrowed key to the empty state it
        // was found in.
        std::vector<unsigned long> none(static_cast<std::size_t>(m_perCode), 0);
        for (const int code : m_mapped) m_change(m_display, code, m_perCode, none.data(), 1);
        m_sync(m_display, 0);
        m_close(m_display);
        Pump(5);
    }
    KeysForCharacters(const KeysForCharacters&) = delete;
    KeysForCharacters& operator=(const KeysForCharacters&) = delete;

  private:
    void* (*m_open)(const char*) = nullptr;
    int (*m_close)(void*) = nullptr;
    int (*m_codes)(void*, int*, int*) = nullptr;
    unsigned long* (*m_get)(void*, unsigned char, int, int*) = nullptr;
    int (*m_change)(void*, int, int, unsigned long*, int) = nullptr;
    int (*m_free)(void*) = nullptr;
    int (*m_sync)(void*, int) = nullptr;
    void* m_display = nullptr;
    int m_perCode = 0;
    std::vector<int> m_mapped;
    std::vector<unsigned long> m_symbols;
};

}  // namespace
#endif

void TypeText(const std::string& utf8) {
    const wxString text = wxString::FromUTF8(utf8);
#ifdef __WXGTK__
    // The object lives until the function returns, so the keys stay mapped through the last Pump,
    // while the toolkit may still be translating key events.
    const KeysForCharacters keys(text);
#endif
    const int status = RunXdotoolBeside({"type", "--delay", "40", text});
    EXPECT_EQ(status, 0) << "xdotool type " << utf8;
    Pump(5);
}

void PressKeys(const std::vector<std::string>& keys) {
    std::vector<wxString> arguments{"key", "--delay", "60"};
    // Each element is one xdotool argument, so a chord such as ctrl+a is one element and a
    // following Return another.
    for (const std::string& key : keys) arguments.push_back(wxString::FromUTF8(key));
    EXPECT_EQ(RunXdotoolBeside(arguments), 0) << "xdotool key";
    Pump(5);
}

void DragPointer(const std::vector<wxPoint>& points) {
    if (points.empty()) return;
    std::vector<wxString> arguments;
    // All steps go into a single xdotool run, so process start-up does not disturb the timing.
    // Points (10,20) and (30,40) give a move to 10 20, a press, a move to 30 40 and a release,
    // with a sleep after each step but the last.
    const auto moveTo = [&](const wxPoint& p) {
        arguments.insert(arguments.end(), {"mousemove", wxString::Format("%d", p.x),
                                           wxString::Format("%d", p.y), "sleep", "0.05"});
    };
    moveTo(points.front());
    arguments.insert(arguments.end(), {"mousedown", "1", "sleep", "0.05"});
    for (std::size_t k = 1; k < points.size(); ++k) moveTo(points[k]);
    arguments.insert(arguments.end(), {"mouseup", "1"});
    EXPECT_EQ(RunXdotoolBeside(arguments), 0) << "xdotool mousemove";
    Pump(5);
}

EscapePresser::EscapePresser(const std::string& title)
    : m_thread([this, title] {
          // The title stands in single quotes within the shell command, so it must not contain
          // one. The closing true keeps a round that finds no matching window from counting as a
          // failure, which would end the thread.
          const std::string command =
              "for w in $(xdotool search --onlyvisible --pid " + std::to_string(getpid()) +
              " --classname . 2>/dev/null); do [ \"$(xdotool getwindowname $w)\" = '" + title +
              "' ] && xdotool windowfocus --sync $w key Escape; done; true";
          while (!m_quit) {
              std::this_thread::sleep_for(std::chrono::milliseconds(300));
              // The flag is read again after the sleep so that no Escape is sent once the
              // destructor has set it. std::system is used because wxExecute belongs to the main
              // thread.
              if (!m_quit && std::system(command.c_str()) != 0) return;
          }
      }) {}

EscapePresser::~EscapePresser() {
    m_quit = true;
    // Joining can take the rest of a 300 ms sleep, or as long as a command already under way.
    m_thread.join();
}

bool StackedAbove(wxTopLevelWindow* upper, wxTopLevelWindow* lower) {
    const std::string upperTitle = upper->GetTitle().utf8_string();
    const std::string lowerTitle = lower->GetTitle().utf8_string();
    // Positions count from the bottom of the stack, and -1 marks a window not found, which makes
    // the result false. With lower at 0 and upper at 2 the result is true; if several windows
    // share a title, the topmost counts.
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
