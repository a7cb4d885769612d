#pragma once

#include <chrono>
#include <functional>

#include "JobThread.h"

class wxWindow;

// What the progress dialog of a job says: its caption and its one line.
struct JobProgressTexts {
    const char* caption;  // UTF-8
    const char* message;
};

// The load's progress dialog: caption "入力", "読み込み中…".
extern const JobProgressTexts kLoadProgressTexts;
// The write's: caption "出力", "書き込み中…".
extern const JobProgressTexts kWriteProgressTexts;

// How long a job runs before its progress dialog shows.
constexpr std::chrono::milliseconds kQuietProgress{500};

// Waits for a job that the user waits for (a load, a write) while it runs on the worker, until
// done() holds (its result has come back). The windows go on painting and their timers run;
// the user's input waits until the job has ended, as it would for a step run on this thread.
// A job that takes longer than kQuietProgress shows a progress dialog over parent with texts,
// how far the job has come (ticket's progress) and a cancel button, which asks the job to
// stop: it then ends soon, with a Cancelled fault. The dialog is modal to the application
// while it shows, and goes when the job has ended. Returns whether the dialog was shown.
bool WaitForJob(wxWindow* parent, const JobProgressTexts& texts, const JobThread::Ticket& ticket,
                const std::function<bool()>& done);
