#include "BusyCursor.h"

#include <wx/utils.h>

#include "WaitCursor.h"

namespace {

// wxBeginBusyCursor counts nested calls; the switches are states, not nesting, so keep the
// count at one at most and never end a busy cursor that was not begun.
bool busyShown = false;

void SwitchBusyCursor(bool wait) {
    if (wait && !busyShown) {
        wxBeginBusyCursor();
        busyShown = true;
    } else if (!wait && busyShown) {
        wxEndBusyCursor();
        busyShown = false;
    }
}

}  // namespace

void InstallBusyCursorHook() {
    SetWaitCursorHook(SwitchBusyCursor);
}
