#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Fault.h"
#include "OutputBuffer.h"
#include "Progress.h"

// Writes a new file at path, the one way every model file is written: the bytes go to a
// FileReplacement through an OutputBuffer that encode fills, and the file takes path's place
// only when encode succeeded and every byte, the close and the rename did. encode returns an
// empty fault to keep what it wrote, or a fault to throw it away.
//
// Returns the number of bytes written, or why not: encode's own fault, CannotWrite with the
// system's reason ("cannot write: No space left on device", as FileReplacement::Error gives
// it), or NotEnoughMemory ("cannot write: not enough memory") when memory could not be had anywhere
// on the way (std::bad_alloc from encode included). On every failure path is left exactly as it was
// and no temporary file remains.
//
// With progress, the buffer reports the part of expectedBytes written (OutputBuffer::ReportTo);
// when progress asks to stop, the write ends with a Cancelled fault, the destination as it was.
Result<uint64_t> WriteNewFile(const std::string& path,
                              const std::function<Fault(OutputBuffer& out)>& encode,
                              Progress* progress = nullptr, uint64_t expectedBytes = 0);
