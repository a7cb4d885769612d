#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ColourRamp.h"
#include "Fault.h"
#include "GlbWriter.h"
#include "GridArea.h"
#include "ModelRequest.h"
#include "OutputFormat.h"
#include "OutputOptions.h"
#include "PreparedMesh.h"
#include "PrintOptions.h"
#include "Progress.h"
#include "Solid.h"
#include "TerrainGrid.h"

class SurfaceCache;

// The plan of a model: what each format's file holds, worked out once from a grid and a
// request, then encoded by WriteModel, measured by EstimateModel and drawn by the 3D view. A
// plan is never changed once made and holds its parts through shared pointers, so it is
// handed between threads as std::shared_ptr<const ModelPlan> and read by any of them.

// Which formats a plan prepares: all of them for the figures, one to write.
class FormatSet {
  public:
    FormatSet() = default;
    FormatSet(OutputFormat format) : bits_(Bit(format)) {}  // NOLINT: one format is a set
    static FormatSet All() {
        return FormatSet(OutputFormat::Vrml)
            .With(OutputFormat::Glb)
            .With(OutputFormat::Stl)
            .With(OutputFormat::Tif)
            .With(OutputFormat::ThreeMf)
            .With(OutputFormat::Html);
    }
    FormatSet With(OutputFormat format) const {
        FormatSet set = *this;
        set.bits_ |= Bit(format);
        return set;
    }
    bool Has(OutputFormat format) const { return (bits_ & Bit(format)) != 0; }
    // Whether this is every format: a plan of the figures.
    bool IsAll() const { return bits_ == All().bits_; }

  private:
    static unsigned Bit(OutputFormat format) { return 1u << static_cast<unsigned>(format); }
    unsigned bits_ = 0;
};

// What one format's file is made of.
struct FormatPlan {
    bool planned = false;   // the plan was asked for this format
    OutputOptions options;  // what the format's encoder is given
    // The mesh it encodes: the uniform output grid, or the simplified surface where the
    // request simplifies (glb, STL). Null when the format was not planned or cannot be written.
    std::shared_ptr<const PreparedMesh> mesh;
    // The formats that print (STL): the solid laid out of mesh, its tiles and parts; null
    // for the others, or when it cannot be laid out (fault then says why: NoExtent, NoLand,
    // BadTiles).
    std::shared_ptr<const SolidLayout> solid;
    // Why the format cannot be written (TooLarge, TextureUnreadable, NotEnoughMemory ...), as
    // found while planning; empty when it can. An encoder may still refuse a mesh it is given
    // (a glb beyond 4 GiB): EstimateModel and WriteModel say so.
    Fault fault;
};

// What a GeoTIFF's file is made of: the area's grid itself, every point a pixel.
struct RasterPlan {
    bool planned = false;                     // the plan was asked for the GeoTIFF
    std::shared_ptr<const TerrainGrid> grid;  // the area's grid (the loaded grid for all of it)
    // Its size in bytes, found for a plan of every format only (the figures): exact when the
    // request asked (ModelRequest::exactRasterBytes) or the area is small, else about, from a
    // sample of its rows (GeoTiffBytesAbout); 0 when not found.
    uint64_t bytes = 0;
    bool bytesExact = false;
};

struct ModelPlan {
    std::shared_ptr<const TerrainGrid> grid;  // the loaded grid the plan was made from
    GridArea area;                            // the part of it the model shows
    // The options of the request: the output size as normalised or proposed for the area, the
    // light, the factor, the texture settings, the bound and the budget. VRML is written with
    // them; the glb and STL with their own (FormatPlan::options).
    OutputOptions options;
    // The 3MF is the STL's solid (its options and mesh); the web page carries the glb of html's
    // options, which colour it by height as the preview does when the glb has no image.
    FormatPlan vrml, glb, stl, threemf, html;
    RasterPlan tif;
    // The glb's image: the height ramp (a PNG along the tint) or the texture's bytes; null for
    // none. unreadTexture names the texture that could not be read, which the glb then refers
    // to by name (the request did not require it); empty when there is none.
    std::shared_ptr<const GlbImage> glbImage;
    std::string unreadTexture;
    std::shared_ptr<const GlbImage> pageImage;  // the web page's glb's image: glbImage, or the ramp
    // The 3MF's colours with heightColours: the ramp's bands over the area's land (RampBands),
    // and the sea's colour; no bands without.
    std::vector<RampBand> printBands;
    Rgb printSeaColour;
    // What the model is called and whose data it shows, as the page and the 3MF say it
    // (ModelTitle, SourceAttribution).
    std::string title;
    std::string attribution;
    // The 3MF package's size, found for a plan of every format only (the figures): exact when
    // the request asked (ModelRequest::exactPackageBytes) or the solid is small, else about;
    // 0 when not found.
    uint64_t threeMfBytes = 0;
    bool threeMfBytesExact = false;
    PrintOptions print;  // the solid's measures and tiles
    // The files the model is made from, which it may not replace: the inputs, the colour
    // ramp's file and the texture (each empty when there is none).
    std::vector<std::string> inputs;
    std::string colourRampPath;
    std::string texturePath;
    // Whether the glb and STL are simplified (a bound or a budget), and the grid of points
    // they start from: every point of the area unless the size was chosen, then the output's.
    bool simplified = false;
    int32_t simplifiedCols = 0;
    int32_t simplifiedRows = 0;

    // The plan of a model format (VRML, glb, STL, 3MF, the page; the GeoTIFF is tif).
    const FormatPlan& Of(OutputFormat format) const;
};

// Works out the model of request on grid, for the formats asked for. Refused: CannotWrite
// ("cannot write: no grid is loaded") without a usable grid, the area's faults (ResolveArea,
// BadArea), Cancelled when progress asks to stop (surfaces made before the stop stay in
// cache), NotEnoughMemory when the area's grid, a surface, the ramp or the texture cannot be
// had for want of memory. A format that cannot be written is no refusal: its FormatPlan says
// why. With cache, surfaces already made for the same grid, area, points, bound, budget and
// sea rule are taken from it rather than made again (SurfaceCache.h), and those made are kept
// there. Throws std::bad_alloc when memory cannot be had.
Result<ModelPlan> PlanModel(std::shared_ptr<const TerrainGrid> grid, const ModelRequest& request,
                            FormatSet formats, SurfaceCache* cache = nullptr,
                            Progress* progress = nullptr);

// The file a tile of a solid is written to: path with "-C-R" before its extension, C the
// tile's column from the west and R its row from the north, both from 1
// ("out/fuji.stl" gives "out/fuji-2-1.stl" for the second tile of the first row).
std::string TileFilePath(const std::string& path, int32_t col, int32_t row);

// The figures of one tile of a solid (col and row from 0).
struct TileEstimate {
    int32_t col = 0;
    int32_t row = 0;
    bool atSea = false;  // wholly at sea with the sea left out: not written
    int64_t facets = 0;
    uint64_t bytes = 0;  // its STL file
    int64_t parts = 0;
    // Its outer measures, millimetres, with the base, and what its bottom covers.
    double widthMm = 0;
    double depthMm = 0;
    double heightMm = 0;
    double footprintMm2 = 0;
};

// What a plan would write, found without writing: the figures a preview shows and the
// converter's --info prints, each equal to that of the file WriteModel then writes.
struct ModelEstimate {
    int32_t outCols = 0;  // the output size: the uniform grid of the options' size
    int32_t outRows = 0;
    int64_t triangles = 0;  // the triangles a VRML or glb file carries
    int64_t stlFacets = 0;  // the facets of the STL solid: surface, walls and base (every tile's)
    // Each format's file size in bytes, and why the format cannot be written (its bytes then
    // 0): the plan's fault, TooLarge for a VRML or glb file too large to address, NoExtent for
    // an STL solid without extent.
    uint64_t vrmlBytes = 0;
    uint64_t glbBytes = 0;
    uint64_t stlBytes = 0;  // of every tile's file together when tiled
    Fault vrmlFault;
    Fault glbFault;
    Fault stlFault;
    // The 3MF package (exact, or about for a large solid: ModelPlan::threeMfBytes) and the web
    // page (exact), or why they cannot be written (the solid's fault, the glb's).
    uint64_t threeMfBytes = 0;
    bool threeMfBytesExact = false;
    uint64_t htmlBytes = 0;
    Fault threeMfFault;
    Fault htmlFault;
    // The GeoTIFF: its size (RasterPlan::bytes, exact or about), its pixels (every point of
    // the area), or why it cannot be told (a plan without it).
    uint64_t tifBytes = 0;
    bool tifBytesExact = false;
    int32_t rasterCols = 0;
    int32_t rasterRows = 0;
    Fault tifFault;
    double widthKm = 0;  // from the first to the last output point, west to east
    double depthKm = 0;  // ... north to south
    // The lowest and highest output point with data, metres, before the height factor: the
    // sea at its marker, -1 m, as the files hold it; points without data (which the files hold
    // at the same marker) left out; both 0, and everyPointWithoutData set, when no output
    // point has data.
    double lowestMetres = 0;
    double highestMetres = 0;
    bool everyPointWithoutData = false;
    // The share of the area's points (every grid point of it, not only the output's) that have
    // no data although they are not the sea, 0 to 1 (TerrainGrid::WithoutData).
    double withoutDataShare = 0;
    // The STL solid's outer measures, millimetres, with the base (0 when it cannot be made): of
    // the whole model, its tiles in place.
    double printWidthMm = 0;
    double printDepthMm = 0;
    double printHeightMm = 0;
    // The solid's parts (islands, with the sea left out; one for the rectangle; as many as its
    // tiles cut them into) and what its bottom covers, square millimetres.
    int64_t stlParts = 0;
    double stlFootprintMm2 = 0;
    // Tiled: every tile, row by row from the north, west to east; empty for one solid.
    std::vector<TileEstimate> stlTiles;
    // With a bound or a budget (the glb and the solid are simplified, their figures above are
    // theirs; VRML's stay the grid's): the grid the simplified surface is made from, the glb's
    // surface triangles and the largest vertical error reached, metres of the model. 0 without.
    int32_t simplifiedCols = 0;
    int32_t simplifiedRows = 0;
    int64_t simplifiedTriangles = 0;
    double errorMetres = 0;
    // The glb's simplified surface leaves land points out: its budget was spent while some
    // lay under the sea triangles it leaves out (without the sea).
    bool landLeftOut = false;
};

// The figures of plan, which must have been made for every format (FormatSet::All()); a format
// it was not made for counts as one that cannot be written. Makes no mesh: a pass over each
// mesh at most. Throws std::bad_alloc when memory cannot be had.
ModelEstimate EstimateModel(const ModelPlan& plan);

// What a written model holds.
struct WriteReport {
    OutputFormat format = OutputFormat::Vrml;
    std::string path;
    int32_t outCols = 0;
    int32_t outRows = 0;
    int64_t triangles = 0;  // triangles the file carries (for STL and 3MF: facets, every tile's)
    uint64_t bytes = 0;     // the file's size (every tile's file together)
    // A simplified surface (glb or STL with a bound or a budget): its triangles (the sea's
    // left out, no walls), and its largest vertical distance from the output grid's points in
    // metres of the model (times the factor).
    bool simplified = false;
    int64_t surfaceTriangles = 0;
    double errorMetres = 0.0;
    // Land points the simplified surface leaves out: its budget was spent while some lay
    // under the sea triangles it leaves out.
    bool landLeftOut = false;
    // glb only: the texture that could not be read, which the model then refers to by name;
    // empty when there is none.
    std::string unreadTexture;
    // STL: the solid's parts; tiled, each tile written (path set) or not (wholly at sea).
    int64_t parts = 0;
    struct Tile {
        int32_t col = 0;  // from 0
        int32_t row = 0;
        std::string path;  // empty: wholly at sea, not written
        int64_t facets = 0;
        uint64_t bytes = 0;
    };
    std::vector<Tile> tiles;
};

// Writes plan's model in format at path; the plan must have been made for format. A tiled
// solid is written tile by tile, each to TileFilePath(path, ...), leaving out the tiles wholly
// at sea. Returns the report, or why nothing was written: SameAsInput when path (or a tile's
// path) names a file the model is made from (through links and other names too): "cannot
// write: it is the input" (details {path}), "cannot write: it is the colour ramp" (details
// {path, "colour ramp"}) or "cannot write: it is the texture" (details {path, "texture"}),
// whatever the format; the format's fault in the plan, the encoder's (TooLarge, NoExtent,
// BadTiles), WriteNewFile's (CannotWrite, NotEnoughMemory), and Cancelled when progress asks
// to stop. On every failure the destination is left as it was (the tiles written before the
// failing one stay). Throws std::bad_alloc when the memory to compare the names or make the
// report cannot be had (the destination is then left as it was too).
Result<WriteReport> WriteModel(const ModelPlan& plan, OutputFormat format, const std::string& path,
                               Progress* progress = nullptr);
