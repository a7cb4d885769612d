#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Fault.h"
#include "OutputFormat.h"
#include "OutputOptions.h"
#include "PrintOptions.h"
#include "TerrainGrid.h"
#include "TerrainInput.h"

// The conversion service: the one place where inputs become a grid and a grid becomes a model
// file. tarnquil-convert and the dialog are thin fronts over it, so the same settings give the
// same bytes from either.

// Loads paths (elevation mesh file, or 基盤地図情報 DEM documents and archives, joined) into a
// new grid, DEM gaps filled unless options keep them; see LoadTerrainInputs for the rules and
// the faults.
Result<TerrainGrid> LoadTerrain(const std::vector<std::string>& paths,
                                const LoadOptions& options = {});

// One model file to write.
struct ModelRequest {
    std::string path;  // the destination, replaced only once the new file is complete
    OutputFormat format = OutputFormat::Vrml;
    OutputOptions options;  // as the dialog would hand them over (OptionsFromShownSettings)
    PrintOptions print;     // STL only
    // Where the glb's texture image is read from; empty: the texture name in the
    // destination's folder, where a viewer of the VRML file looks for it too.
    std::string texturePath;
    // Whether a glb's texture that cannot be read fails the write (TextureUnreadable, nothing
    // written), as the dialog wants: its user chose the image. Otherwise the model refers to
    // the image by name and the report says so, as the converter wants.
    bool textureRequired = false;
    // The files the grid was read from: none of them may be replaced by the model.
    std::vector<std::string> inputs;
};

// What a written model holds.
struct WriteReport {
    OutputFormat format = OutputFormat::Vrml;
    std::string path;
    int32_t outCols = 0;
    int32_t outRows = 0;
    int64_t triangles = 0;  // triangles the file carries (for STL: facets)
    uint64_t bytes = 0;     // the file's size
    // glb only: the texture that could not be read, which the model then refers to by name;
    // empty when there is none.
    std::string unreadTexture;
};

// Writes grid as request asks. Returns the report, or why nothing was written: SameAsInput
// ("cannot write: it is the input") when path names one of the inputs (through links and
// other names too), TextureUnreadable (ReadTextureImage's fault) when a glb's texture cannot be
// read and request.textureRequired, NoExtent when an STL solid cannot be made, TooLarge when the
// output cannot be addressed, and the faults of WriteNewFile (CannotWrite, NotEnoughMemory: also
// when the checks or the report lack memory). On every failure the destination is left as it was.
Result<WriteReport> WriteModel(const TerrainGrid& grid, const ModelRequest& request);

// Whether a and b name the same existing file, through links and other names for it too.
// Throws std::bad_alloc when the memory to compare them cannot be had: not knowing is not "no".
bool SameFile(const std::string& a, const std::string& b);
