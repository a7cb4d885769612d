#include <dlfcn.h>

#include <utility>

#include <wx/filedlg.h>

#include "ChooserFilter.h"

// GTK's chooser reports a new filter as a change of its "filter" property. The toolkit has
// loaded GTK already; its entry points are looked up there, so no GTK headers are needed.
namespace {

template <typename Function>
Function Entry(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

using Callback = void (*)();
using Connect = unsigned long (*)(void* instance, const char* signal, Callback handler, void* data,
                                  void* destroy, int flags);
using Disconnect = void (*)(void* instance, unsigned long handler);
using GetName = char* (*)(void* chooser);
using SetName = void (*)(void* chooser, const char* name);
using Free = void (*)(void* memory);

void OnFilterNotified(void*, void*, void* follower) {
    static_cast<FilterFollower*>(follower)->FilterChanged();
}

}  // namespace

FilterFollower::FilterFollower(
    wxFileDialog& dialog, std::function<std::string(const std::string& name, int filter)> rename)
    : m_dialog(dialog), m_rename(std::move(rename)) {
    const auto connect = Entry<Connect>("g_signal_connect_data");
    if (!m_rename || !connect || !m_dialog.GetHandle()) return;
    m_connection = connect(m_dialog.GetHandle(), "notify::filter",
                           reinterpret_cast<Callback>(&OnFilterNotified), this, nullptr, 0);
}

FilterFollower::~FilterFollower() {
    const auto disconnect = Entry<Disconnect>("g_signal_handler_disconnect");
    if (m_connection && disconnect) disconnect(m_dialog.GetHandle(), m_connection);
}

void FilterFollower::FilterChanged() {
    const auto getName = Entry<GetName>("gtk_file_chooser_get_current_name");
    const auto setName = Entry<SetName>("gtk_file_chooser_set_current_name");
    const auto release = Entry<Free>("g_free");
    if (!getName || !setName || !release) return;
    char* shown = getName(m_dialog.GetHandle());
    if (!shown) return;  // a file of the list is selected, no name typed
    const std::string name(shown);
    release(shown);
    const std::string renamed = m_rename(name, m_dialog.GetFilterIndex());
    if (renamed != name) setName(m_dialog.GetHandle(), renamed.c_str());
}
