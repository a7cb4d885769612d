#pragma once

#include <string>

#include "Fault.h"

// The dialog's Japanese words for a fault of the core: what went wrong, with the file's name
// and the details the fault carries (a line number, the two tiles, the system's reason in
// Japanese where the system's reason is a common one). One table for every kind, so that a
// new kind gets its words here and nowhere else.
std::string FaultInJapanese(const Fault& fault);
