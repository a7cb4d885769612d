#pragma once

#include <chrono>
#include <memory>

#include "Progress.h"

class wxProgressDialog;
class wxWindow;

// The progress of a load as the user sees it: nothing for a load that ends within half a
// second, else a progress dialog "読み込み中…" over parent with a cancel button, which
// asks the load to stop. The dialog goes when this object does.
class LoadProgressWindow final : public Progress {
  public:
    static constexpr std::chrono::milliseconds kQuiet{500};

    explicit LoadProgressWindow(wxWindow* parent);
    ~LoadProgressWindow() override;
    LoadProgressWindow(const LoadProgressWindow&) = delete;
    LoadProgressWindow& operator=(const LoadProgressWindow&) = delete;

    // fraction 0..1 of the load; false once the user has cancelled.
    bool Advance(double fraction) override;

    // Whether the dialog was shown during the load.
    bool WasShown() const { return m_wasShown; }

  private:
    wxWindow* m_parent;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastUpdate;
    std::unique_ptr<wxProgressDialog> m_dialog;
    bool m_wasShown = false;
    bool m_cancelled = false;
};
