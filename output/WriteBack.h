#pragma once

#include <cstdint>

// Asks the system to start writing length bytes from offset of the open file fd to its disk
// now, without waiting for them, where the system has a way to; elsewhere, and for a pipe or a
// device, nothing happens. Each platform has its own implementation file.
void StartWriteBack(int fd, uint64_t offset, uint64_t length);
