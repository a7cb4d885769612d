#pragma once

#include <cstdint>
#include <string>

#include "Fault.h"

// Reads the whole file at path (UTF-8), at most maxBytes of it: a file the user names for the
// conversion to read (a texture image, a colour ramp), which may be anything the name reaches.
//
// Only a regular file is read: the file is opened without waiting for a writer or a device
// (a pipe would otherwise hold the open until something writes to it), and what was opened is
// then asked what it is. That very file is the one read, so nothing can be swapped in between
// the check and the read. A link to a regular file is followed.
//
// Returns a Fault with the text "not a regular file" (a folder, pipe, socket or device) or
// "cannot open: REASON" (kind CannotOpen, the system's reason, its code in system), "cannot
// read: REASON" (CannotRead), or "larger than N MiB" (TooLarge: maxBytes, a whole number of
// MiB, exceeded); its path and details are the caller's to fill. Throws std::bad_alloc when
// the bytes cannot be held.
//
// Each platform has its own implementation file; this interface is the same for all.
Result<std::string> ReadRegularFile(const std::string& path, uint64_t maxBytes);
