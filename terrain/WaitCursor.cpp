/*
 * Holds one hook at a time: installing another replaces it, null removes it.
 */
#include "WaitCursor.h"

namespace {
WaitCursorHook installedHook = nullptr;
}

void SetWaitCursorHook(WaitCursorHook hook) {
    installedHook = hook;
}

void ShowWaitCursor(bool wait) {
    if (installedHook) installedHook(wait);
}
