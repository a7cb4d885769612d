#include "MessageLocale.h"

std::string UseUserLocaleForMessages() {
    // The system's dialogs speak the system's language without the C library's help.
    return std::string();
}
