#pragma once

#include <functional>
#include <string>

class wxFileDialog;

// Keeps a save chooser's name and filter in step for as long as the object lives: as the user
// selects another filter, rename gets the name shown and the new filter's index and returns the
// name to show; as the user types a name, filterFor gets it and returns the index of the filter
// to select (-1: the filter stays). GTK tells of both, so the name and the filter change as the
// user watches; the Windows chooser does not through the toolkit, and there the caller works
// out the name and the format once the chooser returns (the same rules). An empty function does
// nothing. Make it after the filters are set and before ShowModal; the dialog must outlive it.
class FilterFollower {
  public:
    FilterFollower(wxFileDialog& dialog,
                   std::function<std::string(const std::string& name, int filter)> rename,
                   std::function<int(const std::string& name)> filterFor);
    ~FilterFollower();
    FilterFollower(const FilterFollower&) = delete;
    FilterFollower& operator=(const FilterFollower&) = delete;

    // What the platform calls when the filter has changed: renames the shown name.
    void FilterChanged();
    // What the platform calls when the typed name has changed: selects its filter.
    void NameChanged();

  private:
    wxFileDialog& m_dialog;
    std::function<std::string(const std::string&, int)> m_rename;
    std::function<int(const std::string&)> m_filterFor;
    unsigned long m_connection = 0;  // the platform's handles of the notifications, 0 for none
    void* m_entry = nullptr;         // the platform's name field, null where there is none
    unsigned long m_entryConnection = 0;
};
