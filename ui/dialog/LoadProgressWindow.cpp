#include "LoadProgressWindow.h"

#include <algorithm>

#include <wx/progdlg.h>

namespace {

constexpr int kSteps = 1000;
// The dialog is brought up to date at most this often: each update lets the toolkit handle
// what is queued, which a fast reader would otherwise pay for on every report.
constexpr std::chrono::milliseconds kUpdateEvery{50};

}  // namespace

LoadProgressWindow::LoadProgressWindow(wxWindow* parent)
    : m_parent(parent), m_start(std::chrono::steady_clock::now()) {}

LoadProgressWindow::~LoadProgressWindow() = default;

bool LoadProgressWindow::Advance(double fraction) {
    if (m_cancelled) return false;
    const auto now = std::chrono::steady_clock::now();
    if (!m_dialog) {
        if (now - m_start < kQuiet) return true;
        m_dialog = std::make_unique<wxProgressDialog>(
            wxString::FromUTF8("入力"), wxString::FromUTF8("読み込み中…"), kSteps, m_parent,
            wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME | wxPD_AUTO_HIDE);
        m_wasShown = true;
    } else if (now - m_lastUpdate < kUpdateEvery) {
        return true;
    }
    m_lastUpdate = now;
    const int step = std::clamp(static_cast<int>(fraction * kSteps), 0, kSteps - 1);
    if (!m_dialog->Update(step)) m_cancelled = true;
    return !m_cancelled;
}
