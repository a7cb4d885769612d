#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Fault.h"
#include "OutputBuffer.h"

// A zip archive written through libzip straight into an OutputBuffer: the archive's own writes
// (and its moves back to complete each member's header) go to the buffer, and each member's
// bytes are pulled from a reader as they are compressed, so that neither the archive nor a
// member is ever held whole.

// One member of an archive being written: its name in the archive, and its bytes (not the
// reader's ZipMember of archive/, one name one class).
struct PackedMember {
    std::string name;
    // Copies up to room of the member's next bytes to to; returns how many, 0 at its end.
    // Read once, from the start to the end, while the archive is written.
    std::function<std::size_t(char* to, std::size_t room)> read;
    // How many bytes read gives: told beforehand, the archive needs no 64-bit sizes for a
    // member that is not that large.
    uint64_t size = 0;
};

// Writes the archive of members, in their order, into out: each deflated at level (1 to 9),
// with the same date (1 January 2000, 00:00) and no extra fields, so that the same members
// always give the same bytes. Refused: CannotWrite with libzip's words when it fails, Cancelled
// when out was stopped, and nothing more once out has failed (its failure is the caller's).
Fault WriteZip(OutputBuffer& out, const std::vector<PackedMember>& members, int level);
