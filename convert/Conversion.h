#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ColourRamp.h"
#include "Fault.h"
#include "GridArea.h"
#include "LoadProgress.h"
#include "OutputFormat.h"
#include "OutputOptions.h"
#include "PrintOptions.h"
#include "TerrainGrid.h"
#include "TerrainInput.h"

struct PreparedMesh;

// The conversion service: the one place where inputs become a grid and a grid becomes a model
// file. tarnquil-convert and the dialog are thin fronts over it, so the same settings give the
// same bytes from either.

// Loads paths (elevation mesh file, or 基盤地図情報 DEM documents and archives, joined) into a
// new grid, DEM gaps filled unless options keep them; see LoadTerrainInputs for the rules and
// the faults. With progress, the load reports how far it has come (LoadProgress) and stops
// when asked: it then returns a fault of kind Cancelled ("cancelled") and nothing else,
// whatever it had read.
Result<TerrainGrid> LoadTerrain(const std::vector<std::string>& paths,
                                const LoadOptions& options = {}, LoadProgress* progress = nullptr);

// The area of grid that a mesh code covers (GridArea.h's AreaOfSeconds on its exact bounds):
// a 1st, 2nd or 3rd mesh, 4, 6 or 8 digits. Refused (BadArea): a code that is not one, a
// mesh that does not reach into the grid (with the grid's corners), a grid without extent.
Result<GridArea> AreaOfMeshCode(const TerrainGrid& grid, std::string_view code);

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
    // glb only: the height colours, when GlbWantsRamp(options) asks for them; unset: the
    // default 段彩 (DefaultColourRamp). Sea takes the ramp's no-data colour, else sea blue.
    std::optional<ColourRamp> colourRamp;
    // The part of the grid the model shows (GridArea.h), as a grid of that part alone would
    // give it (CropGrid); absent: the whole grid. options' output size applies to it.
    std::optional<GridArea> area;
    // Whether a simplified glb or STL (options.Simplifies()) is made from every point of the
    // area rather than from options' output size, which otherwise caps the points it starts
    // from. A VRML file is the uniform grid of options' output size either way.
    bool simplifyEveryPoint = false;
};

// What a written model holds.
struct WriteReport {
    OutputFormat format = OutputFormat::Vrml;
    std::string path;
    int32_t outCols = 0;
    int32_t outRows = 0;
    int64_t triangles = 0;  // triangles the file carries (for STL: facets)
    uint64_t bytes = 0;     // the file's size
    // A simplified surface (glb or STL with a bound or a budget): its triangles (the sea's
    // left out, no walls), and its largest vertical distance from the output grid's points in
    // metres of the model (times the factor).
    bool simplified = false;
    int64_t surfaceTriangles = 0;
    double errorMetres = 0.0;
    // glb only: the texture that could not be read, which the model then refers to by name;
    // empty when there is none.
    std::string unreadTexture;
};

// Writes grid as request asks. Returns the report, or why nothing was written: SameAsInput
// ("cannot write: it is the input") when path names one of the inputs (through links and
// other names too), BadArea when request's area does not lie within grid, TextureUnreadable
// (ReadTextureImage's fault) when a glb's texture cannot be read and request.textureRequired,
// NoExtent when an STL solid cannot be made, TooLarge when the output cannot be addressed, and
// the faults of WriteNewFile (CannotWrite, NotEnoughMemory: also when the checks, the area's
// grid or the report lack memory). On every failure the destination is left as it was.
Result<WriteReport> WriteModel(const TerrainGrid& grid, const ModelRequest& request);

// What a request would write, found without writing: the figures a preview shows and the
// converter's --info prints, each equal to that of the file WriteModel then writes.
struct ModelEstimate {
    int32_t outCols = 0;  // the output size: the uniform grid of options' size
    int32_t outRows = 0;
    int64_t triangles = 0;  // the triangles a VRML or glb file carries
    int64_t stlFacets = 0;  // the facets of the STL solid: surface, walls and base
    // Each format's file size in bytes; 0 for a format in which the request cannot be
    // written (a VRML or glb file too large to address, a glb without the texture it requires,
    // an STL solid without extent).
    uint64_t vrmlBytes = 0;
    uint64_t glbBytes = 0;
    uint64_t stlBytes = 0;
    double widthKm = 0;  // from the first to the last output point, west to east
    double depthKm = 0;  // ... north to south
    // The lowest and highest output point, metres, before the height factor (points without
    // height at their marker, -1 m, as the files hold them).
    double lowestMetres = 0;
    double highestMetres = 0;
    // The STL solid's outer measures, millimetres, with the base (0 when it cannot be made).
    double printWidthMm = 0;
    double printDepthMm = 0;
    double printHeightMm = 0;
    // With a bound or a budget (the glb and the solid are simplified, their figures above are
    // theirs; VRML's stay the grid's): the grid the simplified surface is made from (every
    // point of the area with simplifyEveryPoint), the glb's surface triangles and the largest
    // vertical error reached, metres of the model. 0 without.
    int32_t simplifiedCols = 0;
    int32_t simplifiedRows = 0;
    int64_t simplifiedTriangles = 0;
    double errorMetres = 0;
};

// Estimates what WriteModel(grid, request) would write, in every format at once (request's
// format is not looked at; its options, print, area and texture are). The texture is read
// as the glb writer reads it. Refused as WriteModel refuses: CannotWrite when no grid is
// loaded, BadArea for an area not within the grid, NotEnoughMemory. When the request
// simplifies, the glb's simplified surface the estimate made is moved into
// simplifiedSurface if given (a view draws it without making it again); it is left alone
// otherwise.
Result<ModelEstimate> EstimateModel(const TerrainGrid& grid, const ModelRequest& request,
                                    PreparedMesh* simplifiedSurface = nullptr);

// Whether a glb of options carries the height colour ramp: with heightColours, or with
// texture coordinates from height (hypsometric) and no usable texture name.
bool GlbWantsRamp(const OutputOptions& options);

// Reads a colour ramp file (gdaldem color-relief; see ParseColourRamp) of at most 1 MiB.
// Faults: CannotOpen ("cannot open: <reason>"), CannotRead, TooLarge ("a colour ramp file is
// at most 1 MiB"), BadRamp ("line N: ..."); each with path set.
Result<ColourRamp> LoadColourRamp(const std::string& path);

// Whether a and b name the same existing file, through links and other names for it too.
// Throws std::bad_alloc when the memory to compare them cannot be had: not knowing is not "no".
bool SameFile(const std::string& a, const std::string& b);
