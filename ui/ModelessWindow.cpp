#include "ModelessWindow.h"

#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

void KeepOutsideModalRuns(wxTopLevelWindow* window) {
#ifdef __WXGTK__
    // The toolkit ignores the close box of a window that is not a dialog while a modal dialog
    // runs; marked as one, the window closes as usual. Set after creation, the mark changes
    // nothing else (the window's type and placement are chosen when it is created).
    window->SetExtraStyle(window->GetExtraStyle() | wxTOPLEVEL_EX_DIALOG);

    // The toolkit has already loaded GTK into the process; its entry points are looked up
    // there, which spares the build GTK's development headers for three calls.
    using NewGroup = void* (*)();
    using AddWindow = void (*)(void* group, void* window);
    using Unref = void (*)(void* object);
    const auto newGroup = reinterpret_cast<NewGroup>(dlsym(RTLD_DEFAULT, "gtk_window_group_new"));
    const auto addWindow =
        reinterpret_cast<AddWindow>(dlsym(RTLD_DEFAULT, "gtk_window_group_add_window"));
    const auto unref = reinterpret_cast<Unref>(dlsym(RTLD_DEFAULT, "g_object_unref"));
    if (!newGroup || !addWindow || !unref || !window->GetHandle()) return;
    void* group = newGroup();
    addWindow(group, window->GetHandle());
    unref(group);  // the window holds the group from now on
#else
    (void)window;
#endif
}
