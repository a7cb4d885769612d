#pragma once

#include <string>
#include <system_error>

#include "OutputFormat.h"
#include "OutputOptions.h"
#include "StlWriter.h"

enum class ModelResult {
    Written,
    CannotWrite,  // nothing written; the destination is as it was
    NoExtent,     // STL only: the grid has no horizontal extent to make a solid of
};

// What one write did.
struct ModelReport {
    ModelResult result = ModelResult::CannotWrite;
    std::error_code error;  // with CannotWrite: the system's reason (see TryWriteVrmlFile)
    // glTF only: the texture file that could not be read and is referred to by name instead
    // of embedded; empty when there is none.
    std::string unreadTexture;
};

// Writes terrainGrid to path in format, through the format's own writer, replacing any file
// there only once the new one is complete. print applies to STL alone. Both fronts write
// through this one function, so the same settings give the same bytes from either.
ModelReport WriteModelFile(const std::string& path, OutputFormat format,
                           const OutputOptions& options, const PrintOptions& print);
