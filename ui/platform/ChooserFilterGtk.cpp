/*
 * Ties the save chooser's typed name and selected filter together through GTK signals. The
 * constructor connects two handlers that receive the follower as their data, and the destructor
 * disconnects them. A filter change runs the rename function and may set the name; a typed name
 * runs the filter function and may set the filter. Each setter can raise the other's signal, so
 * both methods act only on a real difference, which lets the exchange settle.
 */
#include <dlfcn.h>

#include <cstring>
#include <utility>

#include <wx/filedlg.h>

#include "ChooserFilter.h"

// GTK's chooser reports a new filter as a change of its "filter" property. The toolkit has
// loaded GTK already; its entry points are looked up there, so no GTK headers are needed.
namespace {

// Gives null when no loaded library exports name, so callers test the pointer before calling it.
// Function must match the C signature exactly, as the cast checks nothing.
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

using ForAll = void (*)(void* container, void (*callback)(void* widget, void* data), void* data);
using TypeGetter = unsigned long (*)();
using IsA = int (*)(void* instance, unsigned long type);
using TypeNameOf = const char* (*)(void* instance);
using ListFilters = void* (*)(void* chooser);
using NthData = void* (*)(void* list, unsigned n);
using FreeList = void (*)(void* list);
using SetFilter = void (*)(void* chooser, void* filter);

// A notify handler takes the object, the property's description and then the user data, so the
// follower is the third argument; "changed" passes it second.
void OnFilterNotified(void*, void*, void* follower) {
    static_cast<FilterFollower*>(follower)->FilterChanged();
}

void OnNameTyped(void*, void* follower) {
    static_cast<FilterFollower*>(follower)->NameChanged();
}

// The chooser's name field: the one entry of its own type (GtkFileChooserEntry) among the
// chooser's widgets; null when there is none (an open chooser).
struct EntrySearch {
    ForAll forAll;
    unsigned long containerType;
    IsA isA;
    TypeNameOf typeName;
    void* found = nullptr;
};

// Walks the widget tree depth first. GTK's forall cannot be stopped midway, so once the entry is
// found the remaining calls return at once.
void FindEntry(void* widget, void* data) {
    auto* search = static_cast<EntrySearch*>(data);
    if (search->found) return;
    const char* name = search->typeName(widget);
    if (name && std::strcmp(name, "GtkFileChooserEntry") == 0) {
        search->found = widget;
        return;
    }
    if (search->isA(widget, search->containerType)) search->forAll(widget, &FindEntry, data);
}

void* NameEntry(void* chooser) {
    EntrySearch search{Entry<ForAll>("gtk_container_forall"), 0,
                       Entry<IsA>("g_type_check_instance_is_a"),
                       Entry<TypeNameOf>("g_type_name_from_instance"), nullptr};
    const auto containerType = Entry<TypeGetter>("gtk_container_get_type");
    if (!search.forAll || !containerType || !search.isA || !search.typeName) return nullptr;
    // Asked for only after the null checks; until then the type is the placeholder 0.
    search.containerType = containerType();
    search.forAll(chooser, &FindEntry, &search);
    return search.found;
}

}  // namespace

FilterFollower::FilterFollower(
    wxFileDialog& dialog, std::function<std::string(const std::string& name, int filter)> rename,
    std::function<int(const std::string& name)> filterFor)
    : m_dialog(dialog), m_rename(std::move(rename)), m_filterFor(std::move(filterFor)) {
    const auto connect = Entry<Connect>("g_signal_connect_data");
    // Without a native handle there is nothing to connect to; the connection numbers stay 0 and
    // the destructor skips them.
    if (!connect || !m_dialog.GetHandle()) return;
    if (m_rename)
        m_connection = connect(m_dialog.GetHandle(), "notify::filter",
                               reinterpret_cast<Callback>(&OnFilterNotified), this, nullptr, 0);
    if (m_filterFor) m_entry = NameEntry(m_dialog.GetHandle());
    if (m_entry)
        m_entryConnection =
            connect(m_entry, "changed", reinterpret_cast<Callback>(&OnNameTyped), this, nullptr, 0);
}

// Handlers hold a bare pointer to this object, so they must go before it does.
FilterFollower::~FilterFollower() {
    const auto disconnect = Entry<Disconnect>("g_signal_handler_disconnect");
    if (!disconnect) return;
    if (m_connection) disconnect(m_dialog.GetHandle(), m_connection);
    if (m_entryConnection) disconnect(m_entry, m_entryConnection);
}

void FilterFollower::NameChanged() {
    const auto getName = Entry<GetName>("gtk_file_chooser_get_current_name");
    const auto release = Entry<Free>("g_free");
    const auto listFilters = Entry<ListFilters>("gtk_file_chooser_list_filters");
    const auto nth = Entry<NthData>("g_slist_nth_data");
    const auto freeList = Entry<FreeList>("g_slist_free");
    const auto setFilter = Entry<SetFilter>("gtk_file_chooser_set_filter");
    if (!getName || !release || !listFilters || !nth || !freeList || !setFilter) return;
    char* shown = getName(m_dialog.GetHandle());
    if (!shown) return;
    // Copied first, because GTK hands over a string that the caller must free.
    const std::string name(shown);
    release(shown);
    const int filter = m_filterFor(name);
    // Stops when the filter already fits: with filter 2 selected, a name that again gives 2
    // changes nothing.
    if (filter < 0 || filter == m_dialog.GetFilterIndex()) return;
    void* filters = listFilters(m_dialog.GetHandle());
    // Counts from 0 and gives null past the list's end, so an index too large selects nothing.
    void* wanted = nth(filters, static_cast<unsigned>(filter));
    // The filter's change renames the name to what it already is: it stays as typed.
    if (wanted) setFilter(m_dialog.GetHandle(), wanted);
    // Frees the list's links only; the filters still belong to the chooser.
    freeList(filters);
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
    // Setting an equal name would needlessly disturb the field being typed in.
    if (renamed != name) setName(m_dialog.GetHandle(), renamed.c_str());
}
