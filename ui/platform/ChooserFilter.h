#pragma once

#include <functional>
#include <string>

class wxFileDialog;

// Renames the name in a save chooser as the user selects another filter, for as long as the
// object lives: rename gets the name shown and the new filter's index and returns the name to
// show. GTK tells of a filter change, so the name changes as the user watches; the Windows
// chooser does not through the toolkit, and there the caller fixes the name once the chooser
// returns (the same rename). An empty rename does nothing. Make it after the filters are set
// and before ShowModal; the dialog must outlive it.
class FilterFollower {
  public:
    FilterFollower(wxFileDialog& dialog,
                   std::function<std::string(const std::string& name, int filter)> rename);
    ~FilterFollower();
    FilterFollower(const FilterFollower&) = delete;
    FilterFollower& operator=(const FilterFollower&) = delete;

    // What the platform calls when the filter has changed: renames the shown name.
    void FilterChanged();

  private:
    wxFileDialog& m_dialog;
    std::function<std::string(const std::string&, int)> m_rename;
    unsigned long m_connection = 0;  // the platform's handle of the notification, 0 for none
};
