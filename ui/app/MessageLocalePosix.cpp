#include "MessageLocale.h"

#include <clocale>

std::string UseUserLocaleForMessages() {
    // GTK's texts come from gettext, which reads the messages category; the toolkit keeps
    // GTK from setting the others.
    const char* locale = std::setlocale(LC_MESSAGES, "");
    return locale ? locale : std::string();
}
