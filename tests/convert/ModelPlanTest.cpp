// The plan of a model as the service works it out from what the user chose: the area resolved
// by one rule for both fronts, the size proposed or normalised for it, the points a simplified
// model starts from, the surfaces kept for the next plan, a fault per format that cannot be
// written, and a plan or a write stopped when its progress asks.
#include "ModelPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Conversion.h"
#include "GlbWriter.h"
#include "GridLayout.h"
#include "ModelFiles.h"
#include "OutputBuffer.h"
#include "PageWriter.h"
#include "PrepareMesh.h"
#include "PrintPackage.h"
#include "SettingsText.h"
#include "StlWriter.h"
#include "SurfaceCache.h"
#include "TerrainGrid.h"
#include "ThreeMfWriter.h"
#include "VrmlTestGrid.h"
#include "VrmlWriter.h"

namespace {

constexpr OutputFormat kFormats[] = {OutputFormat::Vrml, OutputFormat::Glb, OutputFormat::Stl,
                                     OutputFormat::ThreeMf, OutputFormat::Html};

// 120 x 90 points of rolling ground with a bay of sea in the north-west, placed in 2nd mesh
// 533804's south-west corner (35.333 N, 138.5 E) with 3" cells: more points a side than the 80
// the size edits propose, and ground that simplifies to many triangles at a bound of 1 m.
std::shared_ptr<const TerrainGrid> Ground() {
    constexpr int32_t kCols = 120, kRows = 90;
    TerrainGrid grid = MakeGrid(kCols, kRows);
    for (int32_t j = 0; j < kRows; ++j) {
        for (int32_t i = 0; i < kCols; ++i) {
            const double x = i / 7.0, y = j / 5.0;
            grid.Row(j)[i] =
                i + j < 25
                    ? kNoHeightKm
                    : static_cast<float>(0.05 + 0.02 * std::sin(x) * std::cos(y) + 0.0004 * i);
        }
    }
    const double south = 35.0 * 3600 + 1200, west = 138.5 * 3600;
    SetGridSpacing(grid, south, west, south + kRows * 3.0, west + kCols * 3.0);
    grid.usable = true;
    return std::make_shared<const TerrainGrid>(std::move(grid));
}

// The request the dialog hands over after a load: the sizes as proposed, the bound given.
ModelRequest Bounded(double maxErrorMetres) {
    ModelRequest request;
    request.maxErrorMetres = maxErrorMetres;
    return request;
}

Result<ModelPlan> Plan(const std::shared_ptr<const TerrainGrid>& grid, const ModelRequest& request,
                       SurfaceCache* cache = nullptr, FormatSet formats = FormatSet::All()) {
    return PlanModel(grid, request, formats, cache);
}

// What the format's encoder makes of a plan, into out.
void EncodeInto(OutputBuffer& out, const ModelPlan& plan, OutputFormat format) {
    const FormatPlan& f = plan.Of(format);
    switch (format) {
        case OutputFormat::Vrml:
            WriteVrmlDocument(out, *f.mesh, f.options);
            break;
        case OutputFormat::Glb:
            EXPECT_FALSE(WriteGlbDocument(out, *f.mesh, f.options, plan.glbImage.get()));
            break;
        case OutputFormat::Stl: {
            ASSERT_TRUE(f.solid);
            const Result<SolidFrame> frame = MakeSolidFrame(*f.mesh, *f.solid, plan.print);
            ASSERT_TRUE(frame);
            WriteStlTile(out, *f.mesh, *f.solid, frame.Value(), f.solid->tiles.front());
            break;
        }
        case OutputFormat::ThreeMf: {
            const Result<ThreeMfModel> model = PrintPackageModel(plan);
            ASSERT_TRUE(model) << model.Failure().text;
            const Fault fault = WriteThreeMfPackage(out, model.Value());
            EXPECT_TRUE(!fault || out.Stopped()) << fault.text;
            break;
        }
        case OutputFormat::Html: {
            const std::string glb = Captured([&](OutputBuffer& glbOut) {
                EXPECT_FALSE(WriteGlbDocument(glbOut, *f.mesh, f.options, plan.pageImage.get()));
            });
            WritePage(out, PageTextOf(plan), PageLookOf(f.options), glb);
            break;
        }
        case OutputFormat::Tif:
            ADD_FAILURE() << "a GeoTIFF is written from the grid, not from a mesh";
            break;
    }
}

// The bytes the format's encoder makes of a plan, in memory.
std::string Encoded(const ModelPlan& plan, OutputFormat format) {
    const FormatPlan& f = plan.Of(format);
    EXPECT_TRUE(f.mesh) << FormatWord(format);
    if (!f.mesh) return {};
    return Captured([&](OutputBuffer& out) { EncodeInto(out, plan, format); });
}

// 400 x 300 points of rough ground (heights scattered over 500 m, a little sea among them): a
// simplification keeps most of them, so that every format's file of it is several MiB,
// uniform or simplified.
std::shared_ptr<const TerrainGrid> Rough() {
    return SharedGrid(RegularGrid(400, 300, [](int i, int j) {
        const uint32_t scattered =
            (static_cast<uint32_t>(i) * 73856093u) ^ (static_cast<uint32_t>(j) * 19349663u);
        return 0.001 * static_cast<double>(scattered % 500) - 0.05;
    }));
}

// The size edits set to the whole of Rough(), with normals.
ModelRequest RoughUniform() {
    ModelRequest request;
    request.sizeChosen = true;
    request.shown.outColsText = FormatOutputSize(400);
    request.shown.outRowsText = FormatOutputSize(300);
    request.shown.writeNormals = true;
    return request;
}

// A progress that asks to stop at its stopAt-th report (counted from 1; 0: never), and counts
// the reports it has had.
class StopAt final : public Progress {
  public:
    explicit StopAt(int stopAt) : stopAt_(stopAt) {}
    bool Advance(double fraction) override {
        ++reports;
        EXPECT_GE(fraction, last) << "the progress fell";
        EXPECT_LE(fraction, 1.0);
        last = fraction;
        return stopAt_ == 0 || reports < stopAt_;
    }
    int reports = 0;
    double last = 0.0;

  private:
    int stopAt_;
};

}  // namespace

// A change of the look alone (the light, the factor but 0, the print measures, the colours, the
// texture, the lists written) finds the simplified surface kept: nothing is simplified again,
// the plan's mesh shares the kept arrays, and every file is byte for byte what a plan made
// afresh gives.
TEST(SurfaceCache, ALookChangeSimplifiesNothingAgain) {
    const std::shared_ptr<const TerrainGrid> grid = Ground();
    SurfaceCache cache;
    const ModelRequest first = Bounded(1.0);
    const Result<ModelPlan> kept = Plan(grid, first, &cache);
    ASSERT_TRUE(kept) << kept.Failure().text;
    ASSERT_TRUE(kept->simplified);
    // With the sea kept the glb's surface is the solid's: one simplification for both.
    EXPECT_EQ(cache.SimplifiedSurfacesMade(), 1);
    EXPECT_EQ(kept->glb.mesh->vertices.data(), kept->stl.mesh->vertices.data());
    const struct {
        const char* name;
        void (*change)(ModelRequest&);
    } looks[] = {
        {"height factor",
         [](ModelRequest& r) { r.shown.exaggerationText = FormatExaggeration(25); }},
        {"light",
         [](ModelRequest& r) {
             r.shown.azimuthText = FormatReadout(90);
             r.shown.altitudeText = FormatReadout(60);
             r.shown.intensityText = FormatReadout(40);
         }},
        {"no light", [](ModelRequest& r) { r.shown.intensityText = FormatReadout(0); }},
        {"print measures",
         [](ModelRequest& r) {
             r.print.printSize = 90.0;
             r.print.base = 5.0;
         }},
        {"height colours", [](ModelRequest& r) { r.heightColours = true; }},
        {"tint from height",
         [](ModelRequest& r) {
             r.shown.writeTexCoords = true;
             r.shown.hypsometric = true;
         }},
        {"normals", [](ModelRequest& r) { r.shown.writeNormals = true; }},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        ModelRequest request = first;
        look.change(request);
        const Result<ModelPlan> plan = Plan(grid, request, &cache);
        ASSERT_TRUE(plan) << plan.Failure().text;
        EXPECT_EQ(cache.SimplifiedSurfacesMade(), 1) << "simplified again";
        EXPECT_EQ(plan->glb.mesh->vertices.data(), kept->glb.mesh->vertices.data());
        EXPECT_EQ(plan->glb.mesh->triangles.data(), kept->glb.mesh->triangles.data());
        // ... and the solid is laid out once: its layout is the first plan's.
        EXPECT_EQ(plan->stl.solid, kept->stl.solid);
        // What a plan made without the cache makes: the same bytes, the same figures.
        const Result<ModelPlan> fresh = Plan(grid, request);
        ASSERT_TRUE(fresh);
        for (const OutputFormat format : kFormats) {
            EXPECT_TRUE(Encoded(plan.Value(), format) == Encoded(fresh.Value(), format))
                << FormatWord(format);
        }
        const ModelEstimate cached = EstimateModel(plan.Value());
        const ModelEstimate made = EstimateModel(fresh.Value());
        EXPECT_EQ(cached.glbBytes, made.glbBytes);
        EXPECT_EQ(cached.stlBytes, made.stlBytes);
        EXPECT_EQ(cached.errorMetres, made.errorMetres);
        EXPECT_EQ(cached.printHeightMm, made.printHeightMm);
    }
}

// The solid is laid out again for other tiles, and the layout kept for the first tiles is found
// when they come back; the surface is not made again for either.
TEST(SurfaceCache, OtherTilesLayOutTheSolidAgainOnTheSameSurface) {
    const std::shared_ptr<const TerrainGrid> grid = Ground();
    SurfaceCache cache;
    ModelRequest first = Bounded(1.0);
    first.shown.writeSea = false;
    const Result<ModelPlan> whole = Plan(grid, first, &cache);
    ASSERT_TRUE(whole) << whole.Failure().text;
    ModelRequest tiled = first;
    tiled.print.tileCols = 3;
    tiled.print.tileRows = 2;
    const Result<ModelPlan> tiles = Plan(grid, tiled, &cache);
    ASSERT_TRUE(tiles);
    EXPECT_EQ(cache.SimplifiedSurfacesMade(), 1);
    EXPECT_NE(tiles->stl.solid, whole->stl.solid);
    EXPECT_EQ(tiles->stl.solid->tiles.size(), 6u);
    EXPECT_EQ(tiles->stl.mesh->triangles.data(), whole->stl.mesh->triangles.data());
    const Result<ModelPlan> back = Plan(grid, first, &cache);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->stl.solid, whole->stl.solid);
    // The estimate of the tiles is every tile's: their facets and bytes add up.
    const ModelEstimate estimate = EstimateModel(tiles.Value());
    ASSERT_EQ(estimate.stlTiles.size(), 6u);
    int64_t facets = 0;
    uint64_t bytes = 0;
    for (const TileEstimate& tile : estimate.stlTiles) {
        facets += tile.facets;
        bytes += tile.bytes;
    }
    EXPECT_EQ(facets, estimate.stlFacets);
    EXPECT_EQ(bytes, estimate.stlBytes);
}

// What changes the surface makes it again, once: the area, the bound, the budget, the sea rule,
// the points it starts from, and a factor of 0 (an exact surface); going back finds the first.
TEST(SurfaceCache, WhatChangesTheSurfaceSimplifiesAgain) {
    const std::shared_ptr<const TerrainGrid> grid = Ground();
    const ModelRequest first = Bounded(1.0);
    const struct {
        const char* name;
        void (*change)(ModelRequest&);
    } changes[] = {
        {"area",
         [](ModelRequest& r) {
             r.area = AreaChoice::Cells(GridArea{10, 20, 60, 70});
         }},
        {"bound", [](ModelRequest& r) { r.maxErrorMetres = 0.5; }},
        {"budget", [](ModelRequest& r) { r.maxTriangles = 200; }},
        // The glb and the solid leave the sea out: one surface for both.
        {"sea left out", [](ModelRequest& r) { r.shown.writeSea = false; }},
        {"size chosen",
         [](ModelRequest& r) {
             r.sizeChosen = true;
             r.shown.outColsText = FormatOutputSize(60);
             r.shown.outRowsText = FormatOutputSize(45);
         }},
        {"factor 0", [](ModelRequest& r) { r.shown.exaggerationText = FormatExaggeration(0); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        SurfaceCache cache;
        const Result<ModelPlan> kept = Plan(grid, first, &cache);
        ASSERT_TRUE(kept);
        ModelRequest request = first;
        c.change(request);
        const Result<ModelPlan> changed = Plan(grid, request, &cache);
        ASSERT_TRUE(changed) << changed.Failure().text;
        EXPECT_EQ(cache.SimplifiedSurfacesMade(), 2) << "not made again, or made twice";
        EXPECT_NE(changed->glb.mesh->triangles.data(), kept->glb.mesh->triangles.data());
        // The same surface as a plan made afresh.
        const Result<ModelPlan> fresh = Plan(grid, request);
        EXPECT_TRUE(Encoded(changed.Value(), OutputFormat::Glb) ==
                    Encoded(fresh.Value(), OutputFormat::Glb));
        EXPECT_TRUE(Encoded(changed.Value(), OutputFormat::Stl) ==
                    Encoded(fresh.Value(), OutputFormat::Stl));
        // Back to the first settings: found kept.
        ASSERT_TRUE(Plan(grid, first, &cache));
        EXPECT_EQ(cache.SimplifiedSurfacesMade(), 2);
    }
}

// Nothing made of a grid is found for another, even one loaded from the same file: a new load
// is a new grid. Once a grid is gone the cache lets go of what it made of it.
TEST(SurfaceCache, AnotherGridIsPlannedAfresh) {
    SurfaceCache cache;
    std::shared_ptr<const TerrainGrid> grid = Ground();
    ASSERT_TRUE(Plan(grid, Bounded(1.0), &cache));
    std::weak_ptr<const TerrainGrid> gone = grid;
    grid = Ground();
    EXPECT_TRUE(gone.expired()) << "the cache holds the grid";
    ASSERT_TRUE(Plan(grid, Bounded(1.0), &cache));
    EXPECT_EQ(cache.SimplifiedSurfacesMade(), 2);

    // Parts of two grids kept; the first grid goes. Plans of the second's part go on making
    // their surfaces from that part, as a plan without the cache does, however the cache lets
    // go of the first's.
    ModelRequest part = Bounded(1.0);
    part.area = AreaChoice::Cells(GridArea{10, 20, 60, 70});
    part.heightColours = true;  // the part's land range and tint, read after each surface
    std::shared_ptr<const TerrainGrid> first = Ground();
    ASSERT_TRUE(Plan(grid, part, &cache));
    ASSERT_TRUE(Plan(first, part, &cache));
    first.reset();
    for (const double bound : {0.5, 2.0}) {
        part.maxErrorMetres = bound;
        const Result<ModelPlan> kept = Plan(grid, part, &cache);
        const Result<ModelPlan> fresh = Plan(grid, part);
        ASSERT_TRUE(kept && fresh);
        EXPECT_EQ(kept->glb.mesh->outCols, 70);
        EXPECT_TRUE(Encoded(kept.Value(), OutputFormat::Glb) ==
                    Encoded(fresh.Value(), OutputFormat::Glb))
            << bound;
    }
}

// The area the user named is resolved by the service, by one rule for both fronts: the whole
// grid, corners in degrees as --area and the preview's field take them, a mesh code as --mesh
// takes it, cells as the top view gives them; the refusals are the rules' own.
TEST(ModelPlan, TheServiceResolvesTheAreaAsNamed) {
    const std::shared_ptr<const TerrainGrid> grid = Ground();
    const std::string outside =
        "the area lies outside the grid, whose corners are 35.333333333,138.5 (south-west) and "
        "35.408333333,138.6 (north-east)";
    const struct {
        const char* name;
        AreaChoice choice;
        GridArea area;     // when taken
        const char* text;  // the refusal, or nullptr
    } cases[] = {
        {"whole", AreaChoice::Whole(), GridArea{0, 0, 90, 120}, nullptr},
        // 35.35 N .. 35.4 N, 138.51 E .. 138.56 E: rows from 35.4 N, columns from 138.5 E.
        {"corners", AreaChoice::Corners(35.4, 138.51, 35.35, 138.56), GridArea{10, 12, 60, 60},
         nullptr},
        {"corners outside", AreaChoice::Corners(36, 139, 36.1, 139.1), GridArea{}, outside.c_str()},
        // 35.333 .. 35.342 N, 138.5 .. 138.5125 E: the south-west corner's 30" x 45".
        {"3rd mesh", AreaChoice::Mesh("53380400"), GridArea{80, 0, 10, 15}, nullptr},
        {"not a mesh code", AreaChoice::Mesh("5338040"), GridArea{},
         "\"5338040\" is not a mesh code: it has 7 digits, where a mesh code has 4, 6 or 8"},
        {"mesh elsewhere", AreaChoice::Mesh("5339"), GridArea{}, outside.c_str()},
        {"cells", AreaChoice::Cells(GridArea{3, 4, 20, 30}), GridArea{3, 4, 20, 30}, nullptr},
        {"cells beyond the grid", AreaChoice::Cells(GridArea{80, 100, 20, 30}), GridArea{},
         "the area does not lie within the grid"},
        {"no cells", AreaChoice::Cells(GridArea{0, 0, 0, 5}), GridArea{},
         "the area does not lie within the grid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelRequest request;
        request.area = c.choice;
        const Result<ModelPlan> plan = Plan(grid, request);
        const Result<GridArea> resolved = ResolveArea(*grid, c.choice);
        if (c.text != nullptr) {
            ASSERT_FALSE(plan);
            EXPECT_EQ(plan.Failure().kind, FaultKind::BadArea);
            EXPECT_EQ(plan.Failure().text, c.text);
            EXPECT_EQ(plan.Failure().path, "");
            ASSERT_FALSE(resolved);
            EXPECT_EQ(resolved.Failure().text, c.text);
            continue;
        }
        ASSERT_TRUE(plan) << plan.Failure().text;
        ASSERT_TRUE(resolved);
        for (const GridArea& area : {plan->area, resolved.Value()}) {
            EXPECT_EQ(area.firstRow, c.area.firstRow);
            EXPECT_EQ(area.firstCol, c.area.firstCol);
            EXPECT_EQ(area.rows, c.area.rows);
            EXPECT_EQ(area.cols, c.area.cols);
        }
        // The size proposed for the area: min(area, 80) a side.
        EXPECT_EQ(plan->options.outCols, std::min(c.area.cols, 80));
        EXPECT_EQ(plan->options.outRows, std::min(c.area.rows, 80));
    }
}

// A simplified glb and solid start from every point of the area unless the size was chosen;
// then from the output grid of the size, normalised against the area. The VRML file is the
// uniform grid of the size, proposed or chosen. (The converter's --size and the dialog's size
// edits both come down to this.)
TEST(ModelPlan, SimplifiedFromEveryPointUnlessTheSizeWasChosen) {
    const std::shared_ptr<const TerrainGrid> grid = Ground();
    const struct {
        const char* name;
        bool sizeChosen;
        const char* cols;  // the size edits as given
        const char* rows;
        std::optional<GridArea> area;
        int32_t outCols, outRows;                // the uniform grid
        int32_t simplifiedCols, simplifiedRows;  // the points simplified
    } cases[] = {
        {"proposed", false, "", "", std::nullopt, 80, 80, 120, 90},
        // Texts as left by an earlier grid do not count: the size was not chosen.
        {"earlier texts", false, " 30", " 20", std::nullopt, 80, 80, 120, 90},
        {"chosen as proposed", true, " 80", " 80", std::nullopt, 80, 80, 80, 80},
        {"chosen", true, "100", "50", std::nullopt, 100, 50, 100, 50},
        {"chosen full-width, beyond the grid", true, "２００", "70000", std::nullopt, 120, 90, 120,
         90},
        {"chosen below 10", true, "3", "-5", std::nullopt, 10, 10, 10, 10},
        {"an area, proposed", false, "", "", GridArea{10, 20, 60, 70}, 70, 60, 70, 60},
        {"an area, chosen", true, "40", "100", GridArea{10, 20, 60, 70}, 40, 60, 40, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelRequest request = Bounded(1.0);
        request.sizeChosen = c.sizeChosen;
        request.shown.outColsText = c.cols;
        request.shown.outRowsText = c.rows;
        if (c.area) request.area = AreaChoice::Cells(*c.area);
        const Result<ModelPlan> plan = Plan(grid, request);
        ASSERT_TRUE(plan) << plan.Failure().text;
        EXPECT_EQ(plan->options.outCols, c.outCols);
        EXPECT_EQ(plan->options.outRows, c.outRows);
        EXPECT_EQ(plan->vrml.mesh->outCols, c.outCols);
        EXPECT_EQ(plan->vrml.mesh->outRows, c.outRows);
        EXPECT_EQ(plan->simplifiedCols, c.simplifiedCols);
        EXPECT_EQ(plan->simplifiedRows, c.simplifiedRows);
        for (const OutputFormat format : {OutputFormat::Glb, OutputFormat::Stl}) {
            EXPECT_TRUE(plan->Of(format).mesh->listed);
            EXPECT_EQ(plan->Of(format).mesh->outCols, c.simplifiedCols);
            EXPECT_EQ(plan->Of(format).mesh->outRows, c.simplifiedRows);
        }
        const ModelEstimate e = EstimateModel(plan.Value());
        EXPECT_EQ(e.simplifiedCols, c.simplifiedCols);
        EXPECT_EQ(e.simplifiedRows, c.simplifiedRows);
        EXPECT_EQ(e.outCols, c.outCols);
    }
}

// The estimate says, format by format, why one cannot be written: a texture the user chose
// that cannot be read keeps the glb from being written (the others are), a sheet without
// extent makes no solid, and a format the plan was not made for is no figure at all. A format
// with a fault has no size; the others keep theirs.
TEST(ModelEstimate, EachFormatThatCannotBeWrittenSaysWhy) {
    const std::shared_ptr<const TerrainGrid> grid = Ground();
    const std::string folder = FreshFolder("format-faults");

    ModelRequest textured;
    textured.shown.textureName = "missing.png";
    textured.shown.writeTexCoords = true;
    textured.texturePath = folder + "/missing.png";
    textured.textureRequired = true;
    textured.maxErrorMetres = 1.0;
    const Result<ModelPlan> required = Plan(grid, textured);
    ASSERT_TRUE(required) << required.Failure().text;
    ModelEstimate e = EstimateModel(required.Value());
    EXPECT_EQ(e.glbFault.kind, FaultKind::TextureUnreadable);
    EXPECT_NE(e.glbFault.text.find("cannot open"), std::string::npos) << e.glbFault.text;
    EXPECT_EQ(e.glbBytes, 0u);
    EXPECT_FALSE(e.vrmlFault);
    EXPECT_FALSE(e.stlFault);
    EXPECT_GT(e.vrmlBytes, 0u);
    EXPECT_GT(e.stlBytes, 0u);
    // The glb's surface is still there to be shown and counted.
    EXPECT_GT(e.simplifiedTriangles, 0);
    ASSERT_TRUE(required->glb.mesh);
    const Result<WriteReport> refused =
        WriteModel(required.Value(), OutputFormat::Glb, folder + "/model.glb");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Failure().kind, FaultKind::TextureUnreadable);
    EXPECT_TRUE(WriteModel(required.Value(), OutputFormat::Vrml, folder + "/model.wrl"));
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"model.wrl"});

    // Not required (the converter): the glb refers to it by name.
    textured.textureRequired = false;
    const Result<ModelPlan> named = Plan(grid, textured);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->unreadTexture, "missing.png");
    e = EstimateModel(named.Value());
    EXPECT_FALSE(e.glbFault) << e.glbFault.text;
    EXPECT_GT(e.glbBytes, 0u);

    // Equal corner latitudes: no solid and no glb, each saying why; the VRML file as it was.
    TerrainGrid flatGrid = MakeGrid(30, 20);
    for (int32_t j = 0; j < 20; ++j) {
        for (int32_t i = 0; i < 30; ++i) flatGrid.Row(j)[i] = 0.01f * static_cast<float>(i);
    }
    SetGridSpacing(flatGrid, 35.0 * 3600, 138.5 * 3600, 35.0 * 3600, 138.5 * 3600 + 90);
    flatGrid.usable = true;
    const Result<ModelPlan> flat =
        Plan(std::make_shared<const TerrainGrid>(std::move(flatGrid)), ModelRequest());
    ASSERT_TRUE(flat) << flat.Failure().text;
    e = EstimateModel(flat.Value());
    EXPECT_EQ(e.stlFault.kind, FaultKind::NoExtent);
    EXPECT_EQ(e.stlFault.text,
              "cannot make a solid: the grid has no horizontal extent (equal corner latitudes, or "
              "fewer than two rows or columns)");
    EXPECT_EQ(e.stlBytes, 0u);
    EXPECT_EQ(e.printWidthMm, 0.0);
    EXPECT_FALSE(e.vrmlFault);
    EXPECT_GT(e.vrmlBytes, 0u);
    EXPECT_EQ(e.glbFault.kind, FaultKind::NoExtent);
    EXPECT_EQ(e.glbFault.text,
              "cannot write: the model has no horizontal extent: the grid's corners have equal "
              "latitudes");
    EXPECT_EQ(e.glbBytes, 0u);

    // A plan for VRML alone prepares nothing else.
    const Result<ModelPlan> vrmlOnly = Plan(grid, Bounded(1.0), nullptr, OutputFormat::Vrml);
    ASSERT_TRUE(vrmlOnly);
    EXPECT_FALSE(vrmlOnly->glb.mesh);
    EXPECT_FALSE(vrmlOnly->stl.mesh);
    e = EstimateModel(vrmlOnly.Value());
    EXPECT_FALSE(e.vrmlFault);
    for (const Fault* fault : {&e.glbFault, &e.stlFault}) {
        EXPECT_EQ(fault->kind, FaultKind::CannotWrite);
        EXPECT_EQ(fault->text, "cannot write: the plan was made without this format");
    }
    EXPECT_FALSE(WriteModel(vrmlOnly.Value(), OutputFormat::Stl, folder + "/model.stl"));
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"model.wrl"});
}

// A plan whose progress asks to stop ends Cancelled and nothing else; the reports rise and
// reach the whole.
TEST(ModelPlan, APlanStopsWhenAsked) {
    const std::shared_ptr<const TerrainGrid> grid = Ground();
    for (const int stopAt : {1, 2, 3}) {
        SCOPED_TRACE(stopAt);
        StopAt stop(stopAt);
        const Result<ModelPlan> plan =
            PlanModel(grid, Bounded(1.0), FormatSet::All(), nullptr, &stop);
        ASSERT_FALSE(plan);
        EXPECT_EQ(plan.Failure().kind, FaultKind::Cancelled);
        EXPECT_EQ(plan.Failure().text, "cancelled");
        EXPECT_EQ(stop.reports, stopAt);
    }
    StopAt never(0);
    ASSERT_TRUE(PlanModel(grid, Bounded(1.0), FormatSet::All(), nullptr, &never));
    EXPECT_EQ(never.last, 1.0);
}

// A write whose progress asks to stop ends Cancelled with the destination as it was, byte for
// byte, and nothing beside it; one that goes on is told how far it has come every MiB.
TEST(CancelledWrite, LeavesTheDestinationAsItWas) {
    const std::shared_ptr<const TerrainGrid> grid = Rough();
    const std::string folder = FreshFolder("cancelled-write");
    const std::string earlier(3 * OutputBuffer::kCapacity + 17, 'e');
    ModelRequest uniform = RoughUniform();
    uniform.shown.writeTexCoords = true;
    ModelRequest simplified = Bounded(0.01);  // from every point: a large listed mesh
    for (const ModelRequest* request : {&uniform, &simplified}) {
        const Result<ModelPlan> plan = PlanModel(grid, *request, FormatSet::All());
        ASSERT_TRUE(plan) << plan.Failure().text;
        for (const OutputFormat format : kFormats) {
            const std::string name = ModelName(format);
            SCOPED_TRACE(name + (request == &simplified ? ", simplified" : ""));
            const std::string path = folder + "/" + name;
            // Asked to stop before anything is written, and after the first MiB.
            for (const int stopAt : {1, 2}) {
                PutFile(path, earlier);
                StopAt stop(stopAt);
                const Result<WriteReport> report = WriteModel(plan.Value(), format, path, &stop);
                ASSERT_FALSE(report);
                EXPECT_EQ(report.Failure().kind, FaultKind::Cancelled);
                EXPECT_EQ(stop.reports, stopAt);
                EXPECT_TRUE(ReadWholeFile(path) == earlier) << "the destination changed";
                EXPECT_EQ(FilesIn(folder), std::vector<std::string>{name})
                    << "a temporary file stayed";
            }
            // Not stopped: a report every MiB, rising to the whole.
            StopAt never(0);
            const Result<WriteReport> report = WriteModel(plan.Value(), format, path, &never);
            ASSERT_TRUE(report) << report.Failure().text;
            EXPECT_GE(static_cast<uint64_t>(never.reports),
                      report->bytes / OutputBuffer::kCapacity);
            EXPECT_EQ(never.last, 1.0);
            EXPECT_TRUE(ReadWholeFile(path) == Encoded(plan.Value(), format));
            std::remove(path.c_str());
        }
    }
}

// Once stopped, every encoder ends within a little of the stop instead of encoding the rest
// of a large model for nothing: the bytes it hands on after the first MiB's report are a
// small part of the document.
TEST(CancelledWrite, EncodersEndSoonAfterAStop) {
    const std::shared_ptr<const TerrainGrid> grid = Rough();
    ModelRequest uniform = RoughUniform();
    uniform.shown.writeSea = false;
    ModelRequest simplified = Bounded(0.01);
    for (const ModelRequest* request : {&uniform, &simplified}) {
        const Result<ModelPlan> plan = PlanModel(grid, *request, FormatSet::All());
        ASSERT_TRUE(plan) << plan.Failure().text;
        for (const OutputFormat format : kFormats) {
            // A simplified plan's VRML file is the uniform grid of the proposed size: small.
            if (request == &simplified && format == OutputFormat::Vrml) continue;
            // A package of this model deflates below a few MiB: the 3MF writer's own test
            // stops a larger one.
            if (format == OutputFormat::ThreeMf) continue;
            SCOPED_TRACE(std::string(FormatWord(format)) +
                         (request == &simplified ? ", simplified" : ""));
            const std::string whole = Encoded(plan.Value(), format);
            ASSERT_GT(whole.size(), 3 * OutputBuffer::kCapacity);
            std::string bytes;
            OutputBuffer out(bytes);
            StopAt stop(1);
            out.ReportTo(&stop, whole.size());
            EncodeInto(out, plan.Value(), format);
            EXPECT_TRUE(out.Stopped());
            EXPECT_FALSE(out.Flush());
            // The first MiB went on; nothing after the stop did.
            EXPECT_GT(bytes.size(), 0u);
            EXPECT_LE(bytes.size(), OutputBuffer::kCapacity);
            EXPECT_LT(out.Taken(), 2 * OutputBuffer::kCapacity) << "of " << whole.size();
        }
    }
}
