#include <utility>

#include <wx/filedlg.h>

#include "ChooserFilter.h"

// The toolkit does not tell of a filter change or of typing in the Windows chooser: the caller
// works out the name and the format once the chooser returns.
FilterFollower::FilterFollower(
    wxFileDialog& dialog, std::function<std::string(const std::string& name, int filter)> rename,
    std::function<int(const std::string& name)> filterFor)
    : m_dialog(dialog), m_rename(std::move(rename)), m_filterFor(std::move(filterFor)) {}

FilterFollower::~FilterFollower() = default;

void FilterFollower::FilterChanged() {}

void FilterFollower::NameChanged() {}
