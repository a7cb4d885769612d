#pragma once

#include <string>
#include <system_error>

// The system's own words for an error code, as UTF-8 whatever the process's code page is, so
// that a message built from them can be shown and printed as the rest of the program's text.
// Windows words its reasons in the user's language (Japanese on a Japanese system) and in the
// ANSI code page through the narrow calls; its file asks for the wide text and converts it.
// Trailing line breaks and blanks are dropped.
std::string SystemReason(const std::error_code& error);

// error's portable condition (std::errc) where the system's code has one, so that the common
// reasons (a missing file, a refused access, a full disk ...) are told alike on every system;
// error's default condition otherwise.
std::error_condition PortableCondition(const std::error_code& error);
