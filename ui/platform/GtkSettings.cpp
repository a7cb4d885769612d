#include "GtkSettings.h"

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

void DisableRecentFiles() {
#ifdef __WXGTK__
    // The toolkit has already loaded GTK into the process; its two entry points are looked up
    // there, which spares the build GTK's development headers for one property.
    using GetDefaultSettings = void* (*)();
    using SetProperty = void (*)(void* object, const char* firstName, ...);
    const auto getDefault =
        reinterpret_cast<GetDefaultSettings>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    const auto setProperty = reinterpret_cast<SetProperty>(dlsym(RTLD_DEFAULT, "g_object_set"));
    if (!getDefault || !setProperty) return;
    if (void* settings = getDefault())
        setProperty(settings, "gtk-recent-files-enabled", 0, nullptr);
#endif
}
