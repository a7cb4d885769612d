#include "JobProgressWindow.h"

#include <algorithm>
#include <memory>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

namespace {

constexpr int kSteps = 1000;
// The dialog is brought up to date at most this often: each update lets the toolkit handle
// what is queued for the dialog.
constexpr std::chrono::milliseconds kUpdateEvery{50};
// How long the wait sleeps between two looks at the toolkit's queue and the job: short enough
// for the windows' paints and timers to keep their pace, long enough to leave the processor
// to the job.
constexpr unsigned long kPollMilliseconds = 2;

// Lets the toolkit handle everything queued but the user's input, which stays queued for
// later: paints, timers, and the results posted from the worker.
void HandleAllButInput() {
    const long categories = wxEVT_CATEGORY_ALL & ~wxEVT_CATEGORY_USER_INPUT;
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        loop->YieldFor(categories);
    } else {
        // Before the program's loop runs (a file named on the command line), one of its own.
        wxGUIEventLoop own;
        const wxEventLoopActivator active(&own);
        own.YieldFor(categories);
    }
    wxTheApp->ProcessPendingEvents();
}

}  // namespace

const JobProgressTexts kLoadProgressTexts{"入力", "読み込み中…"};
const JobProgressTexts kWriteProgressTexts{"出力", "書き込み中…"};

bool WaitForJob(wxWindow* parent, const JobProgressTexts& texts, const JobThread::Ticket& ticket,
                const std::function<bool()>& done) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point lastUpdate = start;
    std::unique_ptr<wxProgressDialog> dialog;
    bool shown = false;
    while (!done()) {
        HandleAllButInput();
        if (done()) break;
        const Clock::time_point now = Clock::now();
        if (!dialog && now - start >= kQuietProgress && ticket.progress) {
            dialog = std::make_unique<wxProgressDialog>(
                wxString::FromUTF8(texts.caption), wxString::FromUTF8(texts.message), kSteps,
                parent, wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME | wxPD_AUTO_HIDE);
            shown = true;
            lastUpdate = Clock::time_point();
        }
        if (dialog && now - lastUpdate >= kUpdateEvery) {
            lastUpdate = now;
            const int step =
                std::clamp(static_cast<int>(ticket.progress->Fraction() * kSteps), 0, kSteps - 1);
            // Update lets the dialog take its clicks and keys; false: the user cancelled.
            if (!dialog->Update(step)) ticket.progress->Cancel();
        }
        wxMilliSleep(kPollMilliseconds);
    }
    return shown;
}
