#include <utility>

#include <wx/filedlg.h>

#include "ChooserFilter.h"

// The toolkit does not tell of a filter change in the Windows chooser: the caller fixes the
// name once the chooser returns.
FilterFollower::FilterFollower(
    wxFileDialog& dialog, std::function<std::string(const std::string& name, int filter)> rename)
    : m_dialog(dialog), m_rename(std::move(rename)) {}

FilterFollower::~FilterFollower() = default;

void FilterFollower::FilterChanged() {}
