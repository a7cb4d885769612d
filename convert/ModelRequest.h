#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ColourRamp.h"
#include "Fault.h"
#include "GridArea.h"
#include "PrintOptions.h"
#include "ShownSettings.h"
#include "TerrainGrid.h"

// What the user asked of a model, as both fronts have it: the settings as the dialog shows
// them (which the converter makes from its options), the area as it was named, and nothing
// worked out from them. The service works out the rest (PlanModel), by one set of rules for
// both fronts: the area of the grid, the output size, the points a simplified model starts from.

// The part of the grid the user named, as named.
struct AreaChoice {
    enum class Kind {
        Whole,    // every point of the grid
        Corners,  // two opposite corners in degrees: tarnquil-convert --area, the preview's field
        Mesh,     // a 1st, 2nd or 3rd mesh code: --mesh
        Cells,    // rows and columns of the grid: a rectangle dragged in the top view
    };
    Kind kind = Kind::Whole;
    std::array<double, 4> corners{};  // Corners: latitude, longitude of one, then of the other
    std::string meshCode;             // Mesh: the code as given
    GridArea cells;                   // Cells

    static AreaChoice Whole() { return {}; }
    static AreaChoice Corners(double lat1, double lon1, double lat2, double lon2);
    static AreaChoice Mesh(std::string code);
    static AreaChoice Cells(const GridArea& area);
};

// The area of grid that choice names. Corners: AreaOfDegrees; Mesh: AreaOfMeshCode; Cells: the
// cells as given, refused unless they lie within the grid (BadArea, "the area does not lie
// within the grid"); Whole: WholeGrid. The faults are the rules' own (BadArea), without a path.
Result<GridArea> ResolveArea(const TerrainGrid& grid, const AreaChoice& choice);

// The area of grid that a mesh code covers (GridArea.h's AreaOfSeconds on its exact bounds):
// a 1st, 2nd or 3rd mesh, 4, 6 or 8 digits. Refused (BadArea): a code that is not one
// (CheckMeshCode's fault), a mesh that does not reach into the grid (with the grid's
// corners), a grid without extent.
Result<GridArea> AreaOfMeshCode(const TerrainGrid& grid, std::string_view code);

// Why code is not a 1st, 2nd or 3rd mesh code, the very fault AreaOfMeshCode refuses it with:
// BadArea, "\"CODE\" is not a mesh code: " and what is wrong ("its 5th digit is 8, where a
// 2nd mesh's two digits run from 0 to 7"; the code shown escaped). No fault when it is one. A
// front asks it as soon as the code is given, before any input is read.
Fault CheckMeshCode(std::string_view code);

// One model as the user chose it. The destination and its format are not part of it: they are
// WriteModel's.
struct ModelRequest {
    // The dialog's settings as shown: the read-outs, the size edits, the texture name and the
    // check boxes (tarnquil-convert fills them from its options through SettingsText.h).
    ShownSettings shown = InitialShownSettings();
    // Whether the user set the output size (tarnquil-convert: --size given; the dialog: its
    // size edits differ from what it last proposed). Then the size edits are normalised
    // against the area (NormaliseOutputSize) and a simplified glb or STL starts from that
    // output grid; otherwise the size is the one proposed for the area (ProposedOutputSize)
    // and a simplified glb or STL starts from every point of the area.
    bool sizeChosen = false;
    // glb and STL: the simplification's vertical bound in metres of ground (0: none) and its
    // budget of surface triangles (0: none); see OutputOptions.
    double maxErrorMetres = 0.0;
    int64_t maxTriangles = 0;
    // glb, 3MF and the web page: colour by height, with colourRamp or, unset, the default 段彩
    // (DefaultColourRamp); sea takes the ramp's no-data colour, else sea blue (the 3MF's
    // triangles each take their height band's colour, RampBands). The ramp also colours a glb whose
    // texture coordinates come from height without a usable texture name (GlbWantsRamp).
    bool heightColours = false;
    std::optional<ColourRamp> colourRamp;
    // glb: whether it carries the texture the settings name (texture coordinates, the image).
    // The dialog's colour choice 白 clears it, so that the glb is plain while the VRML keeps its
    // texture; tarnquil-convert leaves it set (a glb without --texture is plain).
    bool glbKeepsTexture = true;
    // The file colourRamp was read from, which the model may not replace; empty: none.
    std::string colourRampPath;
    PrintOptions print;  // STL only
    // The files the grid was read from: none of them may be replaced by the model.
    std::vector<std::string> inputs;
    // Where the glb's texture image is read from (tarnquil-convert: the texture name in the
    // destination's folder, where a viewer of the VRML file looks for it too); empty: none.
    // Whatever the format, the model may not replace it.
    std::string texturePath;
    // Whether a glb's texture that cannot be read keeps the glb from being written
    // (TextureUnreadable), as the dialog wants: its user chose the image. Otherwise the model
    // refers to the image by name and the report says so, as the converter wants.
    bool textureRequired = false;
    // The part of the grid the model shows, as the model of a grid of that part alone.
    AreaChoice area;
    // Whether the figures tell the GeoTIFF's size exactly, by compressing the whole area (as
    // long as its write takes), rather than about, from a sample of its rows: the converter's
    // --info asks for it; the preview, whose figures follow every change, does not.
    bool exactRasterBytes = false;
    // Whether the figures tell the 3MF package's size exactly however large the solid, by
    // encoding the whole package (about as long as its write takes), rather than about, from
    // a package of part of its facets, once the solid is large: as exactRasterBytes.
    bool exactPackageBytes = false;
};
