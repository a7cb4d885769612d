#include "ModelessWindow.h"

#include <dlfcn.h>

#include <wx/toplevel.h>

namespace {

// The toolkit has already loaded GTK into the process; its entry points are looked up there,
// which spares the build GTK's development headers for a few calls.
template <typename Function>
Function Entry(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

// Gives the GTK window widget a GTK window group of its own: the toolkit's grab during a modal
// run holds only the windows of the running dialog's group.
void OwnGroup(void* widget) {
    const auto newGroup = Entry<void* (*)()>("gtk_window_group_new");
    const auto addWindow = Entry<void (*)(void*, void*)>("gtk_window_group_add_window");
    const auto unref = Entry<void (*)(void*)>("g_object_unref");
    if (!newGroup || !addWindow || !unref) return;
    void* group = newGroup();
    addWindow(group, widget);
    unref(group);  // the window holds the group from now on
}

}  // namespace

void KeepOutsideModalRuns(wxTopLevelWindow* window) {
    // The toolkit ignores the close box of a window that is not a dialog while a modal dialog
    // runs; marked as one, the window closes as usual. Set after creation, the mark changes
    // nothing else (the window's type and placement are chosen when it is created).
    window->SetExtraStyle(window->GetExtraStyle() | wxTOPLEVEL_EX_DIALOG);

    void* widget = window->GetHandle();
    if (!widget) return;
    OwnGroup(widget);

    // The window manager's group is the X window that WM_HINTS names as its leader; GDK names
    // one leader for all the program's windows unless told otherwise. Leading a group of its
    // own, the window is no longer one that the modal dialog stands over. The leader is kept
    // with the window and written again each time it is shown.
    const auto realize = Entry<void (*)(void*)>("gtk_widget_realize");
    const auto windowOf = Entry<void* (*)(void*)>("gtk_widget_get_window");
    const auto setLeader = Entry<void (*)(void*, void*)>("gdk_window_set_group");
    if (realize && windowOf && setLeader) {
        realize(widget);
        if (void* own = windowOf(widget)) setLeader(own, own);
    }
}

void ServeBeside(wxTopLevelWindow* window, wxTopLevelWindow* owner) {
    const auto realize = Entry<void (*)(void*)>("gtk_widget_realize");
    const auto windowOf = Entry<void* (*)(void*)>("gtk_widget_get_window");
    const auto setTransientFor = Entry<void (*)(void*, void*)>("gdk_window_set_transient_for");
    void* widget = window->GetHandle();
    void* ownerWidget = owner ? owner->GetHandle() : nullptr;
    if (!realize || !windowOf || !setTransientFor || !widget || (owner && !ownerWidget)) return;
    realize(widget);
    if (ownerWidget) realize(ownerWidget);
    void* own = windowOf(widget);
    if (own) setTransientFor(own, ownerWidget ? windowOf(ownerWidget) : nullptr);
}
