#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/gdicmn.h>
#include <wx/modalhook.h>

#include "AboutDialog.h"
#include "FileChooser.h"
#include "HelpEngine.h"
#include "OutputOptions.h"

class wxWindow;
class wxDialog;
class wxTopLevelWindow;
class ConverterDialog;

// Lets the toolkit handle everything queued (paints, focus changes, CallAfter calls) for a
// while: a window without a window manager needs a few rounds before it is shown and focused.
void Pump(int rounds = 5);

// Lets the toolkit work until condition holds, at most about five seconds; returns whether it
// held.
bool WaitFor(const std::function<bool()>& condition);

// Shows window and gives it the keyboard focus as a window manager would.
void ShowAndActivate(wxDialog* dialog);

// A chooser that answers from a script instead of a window and keeps every request.
class ScriptedChooser : public FileChooser {
  public:
    // The next Choose returns path, with the filter of that index selected, or cancels when
    // path is nullopt; with no answer left it cancels.
    void Answer(std::optional<std::string> path, int filter = 0) {
        m_answers.push_back({std::move(path), filter});
    }
    // The next ChooseMany returns paths (before any answer of Answer).
    void AnswerMany(std::vector<std::string> paths) { m_manyAnswers.push_back(std::move(paths)); }
    bool Choose(wxWindow* parent, const FileChooserRequest& request, std::string& path) override;
    bool ChooseMany(wxWindow* parent, const FileChooserRequest& request,
                    std::vector<std::string>& paths) override;
    int ChosenFilter() const override { return m_chosenFilter; }

    std::vector<FileChooserRequest> requests;

  private:
    std::vector<std::pair<std::optional<std::string>, int>> m_answers;
    std::vector<std::vector<std::string>> m_manyAnswers;
    int m_chosenFilter = 0;
};

// A help engine that records the contexts asked for and succeeds.
class RecordingHelpEngine : public HelpEngine {
  public:
    bool ShowContext(wxWindow* parent, int context) override;
    std::vector<int> contexts;
};

// A folder of its own for a test's files, removed with its contents at the end.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

  private:
    std::string m_path;
};

// Writes an elevation mesh file of cols x rows points; returns its path.
std::string WriteTestMesh(const TempFolder& folder, const std::string& name, int cols, int rows);

// Counts the About boxes that would open, without showing them.
class AboutCounter : public wxModalDialogHook {
  public:
    AboutCounter() { Register(); }
    ~AboutCounter() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        if (dynamic_cast<AboutDialog*>(dialog))
            ++aboutBoxes;
        else
            ++otherDialogs;
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
    int aboutBoxes = 0;
    int otherDialogs = 0;
};

// Keeps the text and caption of every message box that would open, answering it with answer
// (OK unless told otherwise) without showing it; every other modal dialog (a real file
// chooser) runs as it would.
class MessageCatcher : public wxModalDialogHook {
  public:
    MessageCatcher() { Register(); }
    ~MessageCatcher() override { Unregister(); }
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}
    struct Message {
        std::string caption;
        std::string text;
    };
    std::vector<Message> messages;
    int answer = wxID_OK;
};

// Runs action after delayMs from the toolkit's event loop, modal loops included. The action
// is dropped if the returned holder goes away first.
class Later {
  public:
    Later(int delayMs, std::function<void()> action);
    ~Later();
    Later(const Later&) = delete;
    Later& operator=(const Later&) = delete;

  private:
    class Timer;
    Timer* m_timer;
};

// Sends a key press to the dialog's key hook as the toolkit does before the focused control
// sees the key.
void SendHookKey(wxDialog* dialog, int keyCode, int modifiers = 0);

// Presses the button or toggles the check box id of dialog and sends its notification, as a
// click does.
void Click(wxDialog* dialog, int id);

// The text control id of dialog shows: an edit's value, or a label as displayed.
std::string Text(wxDialog* dialog, int id);

// Clicks control with the pointer, as the user does (a real button press at its middle,
// through the X server), and lets the toolkit handle the click.
void ClickWithPointer(wxWindow* control);

// A conversion dialog, shown and active, whose choosers answer from `chooser` and whose writer
// records instead of writing. Each test starts and ends without a grid and with the default
// block source. A test that destroys the dialog itself sets `dialog` to null.
class OpenConverterDialog : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    ConverterDialog* dialog = nullptr;
    ScriptedChooser chooser;
};

// Runs action on dialog from inside its modal run, as the program runs it, and ends the run
// should the action not manage to within 30 seconds; returns whether the run ended without that
// help.
bool RunModally(wxDialog* dialog, const std::function<void()>& action);

// Whether a window manager manages the display (one that keeps the desktops of the display).
bool WindowManagerRuns();

// The X window ids of the shown top-level windows of this process whose title is title.
std::vector<std::string> XWindowsTitled(const std::string& title);

// Activates window as a user would from outside the program: through the window manager's
// activation (as a task bar or Alt+Tab asks for it) when one runs, else through the X server's
// focus; neither depends on the program's own focus requests. Expects it active afterwards.
void Activate(wxTopLevelWindow* window);

// Activates the one shown window of this process titled title as Activate does, also a window
// the toolkit does not list (its file dialogs); expects it to hold the X keyboard focus after.
void ActivateTitled(const std::string& title);

// Types utf8 into the window with the keyboard focus with real key presses (xdotool type); a
// character the keyboard lacks is typed through a key mapped to it for the moment, as the text an
// input method commits reaches the focused control.
void TypeText(const std::string& utf8);

// Presses the keys named (xdotool's names, e.g. "ctrl+a Return") on the window with the keyboard
// focus, one after another, with real key presses.
void PressKeys(const std::vector<std::string>& keys);

// Presses the pointer's first button at the first of points (screen pixels), moves it through
// the others a twentieth of a second apart and lets it go at the last, with real pointer
// events (xdotool) sent beside the event loop, which runs all the while.
void DragPointer(const std::vector<wxPoint>& points);

// Presses Escape on this process's window titled title, once it shows, through the X server
// (as the user's key would come), from a thread of its own: tries every few tenths of a second
// until it goes, whatever the event loop is doing meanwhile.
class EscapePresser {
  public:
    explicit EscapePresser(const std::string& title);
    ~EscapePresser();
    EscapePresser(const EscapePresser&) = delete;
    EscapePresser& operator=(const EscapePresser&) = delete;

  private:
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

// Whether window upper stands in front of window lower in the display's stacking order.
bool StackedAbove(wxTopLevelWindow* upper, wxTopLevelWindow* lower);
