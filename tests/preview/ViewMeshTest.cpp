#include "ViewMesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "ColourRamp.h"
#include "GridLayout.h"
#include "GsiTestFiles.h"
#include "PrepareMesh.h"
#include "PrepareSimplifiedMesh.h"
#include "TerrainInput.h"
#include "Triangles.h"
#include "VrmlTestGrid.h"
#include "WithoutDataColour.h"

namespace {

// Rolling land that dips under the sea in its south-west corner.
double Hill(int i, int j) {
    // The wave alone stays between 0.1 and 0.3, so taking off 0.4 where i + j < 5 puts every
    // height there at -0.1 or lower, and no other point falls below zero.
    return 0.2 + 0.1 * std::sin(0.7 * i) * std::cos(0.5 * j) - (i + j < 5 ? 0.4 : 0.0);
}

OutputOptions Options(int32_t cols, int32_t rows) {
    OutputOptions options;
    options.outCols = cols;
    options.outRows = rows;
    return options;
}

// A triangle as its three positions, turned to start at its smallest corner so that the same
// triangle in the same winding compares equal however its corners are listed.
using Corner = std::array<float, 3>;
using Facet = std::array<Corner, 3>;

// Rotates rather than sorts, because swapping two corners would reverse the winding: (C, A, B)
// becomes (A, B, C) and never (A, C, B). The comparison allows equality, so the loop also ends
// when corners coincide.
Facet Turned(Facet f) {
    while (!(f[0] <= f[1] && f[0] <= f[2])) f = {f[1], f[2], f[0]};
    return f;
}

// A multiset keeps repeats, so a triangle drawn twice does not pass for one drawn once.
std::multiset<Facet> DrawnFacets(const ViewMesh& view) {
    std::multiset<Facet> facets;
    for (std::size_t k = 0; k < view.indices.size(); k += 3) {
        Facet f;
        for (int a = 0; a < 3; ++a) {
            // An index counts vertices while positions holds three floats for each, so vertex 5
            // starts at float 15.
            const float* p = &view.positions[3 * view.indices[k + a]];
            f[a] = {p[0], p[1], p[2]};
        }
        facets.insert(Turned(f));
    }
    return facets;
}

// The triangles the file holds: the mesh's kept triangles at its model points, as floats.
std::multiset<Facet> FileFacets(const PreparedMesh& mesh) {
    std::multiset<Facet> facets;
    ForEachTriangle(mesh, [&](const Triangle& t) {
        Facet f;
        const int64_t corners[3] = {t.a, t.b, t.c};
        for (int a = 0; a < 3; ++a) {
            const auto p = mesh.ModelPoint(mesh.vertices[static_cast<std::size_t>(corners[a])]);
            // Narrowed to float because the view stores floats; without this the exact comparison
            // of the two sets would fail on rounding alone.
            f[a] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
        }
        facets.insert(Turned(f));
    });
    return facets;
}

}  // namespace

TEST(ViewMesh, DrawsTheFilesTrianglesAtTheFilesPoints) {
    // Every sea rule, with and without normals, at two factors: the same triangles in the same
    // winding at the same exaggerated points as the file.
    const TerrainGrid grid = RegularGrid(17, 13, Hill);
    for (bool writeSea : {true, false}) {
        for (bool writeNormals : {false, true}) {
            for (double exaggeration : {1.0, 3.5}) {
                OutputOptions options = Options(11, 9);
                options.writeSea = writeSea;
                options.writeNormals = writeNormals;
                options.exaggeration = exaggeration;
                const PreparedMesh mesh = PrepareMesh(grid, options);
                const ViewMesh view = MakeViewMesh(mesh, options, false, 1);
                SCOPED_TRACE(testing::Message() << writeSea << writeNormals << exaggeration);
                EXPECT_EQ(view.TriangleCount(), TriangleCount(mesh));
                EXPECT_EQ(DrawnFacets(view), FileFacets(mesh));
                // Without normals in the file the view is shaded flat, so the flag is the opposite
                // of the option.
                EXPECT_EQ(view.flat, !writeNormals);
                EXPECT_EQ(view.drawnCols, 11);
                EXPECT_EQ(view.drawnRows, 9);
            }
        }
    }
}

TEST(ViewMesh, ASimplifiedMeshIsDrawnWholeAsTheFileListsIt) {
    // The listed triangles at every step (a simplified mesh has no coarser level); flat, each
    // triangle's three corners are its own and face as its facet, up.
    const TerrainGrid grid = RegularGrid(30, 24, Hill);
    for (bool writeSea : {true, false}) {
        for (bool writeNormals : {false, true}) {
            OutputOptions options = Options(30, 24);
            options.maxErrorMetres = 2.0;
            options.writeSea = writeSea;
            options.writeNormals = writeNormals;
            options.exaggeration = 2.0;
            const Result<PreparedMesh> made = PrepareSimplifiedMesh(grid, options);
            ASSERT_TRUE(made) << made.Failure().text;
            const PreparedMesh& mesh = made.Value();
            ASSERT_TRUE(mesh.listed);
            ASSERT_LT(TriangleCount(mesh), 2 * 29 * 23);
            EXPECT_EQ(CoarseStep(mesh, 10), 1);
            for (int32_t step : {1, 4}) {
                SCOPED_TRACE(testing::Message() << writeSea << writeNormals << step);
                const ViewMesh view = MakeViewMesh(mesh, options, false, step);
                EXPECT_EQ(DrawnFacets(view), FileFacets(mesh));
                EXPECT_EQ(view.flat, !writeNormals);
                if (writeNormals) {
                    EXPECT_EQ(view.VertexCount(), mesh.VertexCount());
                    continue;
                }
                EXPECT_EQ(view.VertexCount(), 3 * view.TriangleCount());
                for (std::size_t k = 0; k < view.indices.size(); ++k) {
                    const std::size_t first = 3 * (k / 3);
                    EXPECT_EQ(view.indices[k], k);
                    EXPECT_GT(view.normals[3 * k + 1], 0.0f);
                    for (int axis = 0; axis < 3; ++axis)
                        EXPECT_EQ(view.normals[3 * k + axis], view.normals[3 * first + axis]);
                }
            }
        }
    }
}

TEST(ViewMesh, FlatTrianglesEachEndOnACornerOfTheirOwnFacingAsTheFacet) {
    const TerrainGrid grid = RegularGrid(9, 7, Hill);
    OutputOptions options = Options(9, 7);
    options.exaggeration = 4.0;
    const ViewMesh view = MakeViewMesh(PrepareMesh(grid, options), options, false, 1);
    ASSERT_TRUE(view.flat);
    // Each facet's normal is read from its triangle's last corner. If two triangles ended on the
    // same vertex, one normal would have to serve two facets, so every last corner must be new to
    // this set.
    std::set<uint32_t> lastCorners;
    for (std::size_t k = 0; k < view.indices.size(); k += 3) {
        const uint32_t last = view.indices[k + 2];
        EXPECT_TRUE(lastCorners.insert(last).second) << "corner " << last << " shared";
        const float* a = &view.positions[3 * view.indices[k]];
        const float* b = &view.positions[3 * view.indices[k + 1]];
        const float* c = &view.positions[3 * last];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // The cross product of the edges from a to b and from a to c. Its sign follows the
        // winding, so a triangle listed the other way round would point down and fail the check on
        // n[1].
        double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                       u[0] * v[1] - u[1] * v[0]};
        // Brought to length 1 to match the stored normals; the comparison below is only near, as
        // this normal is worked out again from positions rounded to float.
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double& x : n) x /= length;
        // The file's triangles run counter-clockwise seen from above: facets face up.
        EXPECT_GT(n[1], 0.0);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(view.normals[3 * last + axis], n[axis], 1e-5) << k << " " << axis;
    }
}

TEST(ViewMesh, SmoothShadingUsesTheNormalsTheFileCarries) {
    const TerrainGrid grid = RegularGrid(12, 10, Hill);
    OutputOptions options = Options(12, 10);
    options.writeNormals = true;
    options.exaggeration = 2.0;
    const PreparedMesh mesh = PrepareMesh(grid, options);
    const ViewMesh view = MakeViewMesh(mesh, options, false, 1);
    // Smooth vertices match the mesh's one for one and in the same order, so k can index both
    // sides below. A count that differs must stop the test, or the loop could read past the view's
    // buffers.
    ASSERT_EQ(view.VertexCount(), mesh.VertexCount());
    for (int64_t k = 0; k < mesh.VertexCount(); ++k) {
        const auto normal = PreparedMesh::ModelNormal(mesh.vertices[static_cast<std::size_t>(k)]);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(view.normals[static_cast<std::size_t>(3 * k + axis)],
                      static_cast<float>(normal[static_cast<std::size_t>(axis)]));
    }
}

TEST(ViewMesh, TextureCoordinatesAreTheFiles) {
    const TerrainGrid grid = RegularGrid(10, 8, Hill);
    for (bool hypsometric : {false, true}) {
        OutputOptions options = Options(6, 5);
        options.textureName = "relief.png";
        options.writeTexCoords = true;
        options.hypsometric = hypsometric;
        const PreparedMesh mesh = PrepareMesh(grid, options);
        const ViewMesh view = MakeViewMesh(mesh, options, true, 1);
        ASSERT_EQ(view.texCoords.size(), 2 * static_cast<std::size_t>(view.VertexCount()));
        // Both copies of output point k carry its coordinates.
        for (std::size_t v = 0; v < static_cast<std::size_t>(view.VertexCount()); ++v) {
            // The two copies lie side by side, so halving finds the point: vertices 6 and 7 both
            // belong to point 3.
            const GridVertex& point = mesh.vertices[v / 2];
            // With the hypsometric option t follows the point's height through the mesh's tint,
            // and the point's own t is not used; s is the point's own either way.
            const float t = hypsometric ? static_cast<float>(mesh.tint.At(point.y)) : point.t;
            EXPECT_EQ(view.texCoords[2 * v], point.s) << hypsometric << " " << v;
            EXPECT_EQ(view.texCoords[2 * v + 1], t) << hypsometric << " " << v;
            // Under a texture the colour is white: the image alone colours the model.
            EXPECT_EQ(view.colours[3 * v], 255);
            EXPECT_EQ(view.colours[3 * v + 2], 255);
        }
    }
}

TEST(ViewMesh, TintRunsFromTheLowestLandToWhiteWithTheSeaApart) {
    // Heights 0 m (sea marker in column 0), then 10, 20, ... 80 m eastward.
    const TerrainGrid grid =
        RegularGrid(9, 3, [](int i, int) { return i == 0 ? -0.001 : 0.01 * i; });
    const OutputOptions options = Options(9, 3);
    const ViewMesh view = MakeViewMesh(PrepareMesh(grid, options), options, false, 1);
    const ColourRamp ramp = DefaultColourRamp();
    const auto colour = [&view](int point) {
        // Three channels times two copies for each point: point 8 has its first copy at byte 48.
        const std::size_t k = 3 * 2 * static_cast<std::size_t>(point);  // first copy
        return Rgb{view.colours[k], view.colours[k + 1], view.colours[k + 2]};
    };
    EXPECT_EQ(colour(0), *ramp.noData);
    EXPECT_EQ(colour(1), ramp.stops.front().colour);  // the lowest land
    EXPECT_EQ(colour(8), ramp.stops.back().colour);   // the highest
    // Point 17 is the last column of the second row, as high as point 8, so its tint must be the
    // same.
    EXPECT_EQ(colour(9 + 8), ramp.stops.back().colour);
    EXPECT_TRUE(view.texCoords.empty());
}

TEST(ViewMesh, CoarserLevelsTakeEveryStepthLineAndTheLast) {
    const TerrainGrid grid = RegularGrid(30, 30, Hill);
    struct Case {
        int32_t cols, rows, step;
        std::vector<int32_t> drawnCols;  // output columns the level draws
        int32_t drawnRows;
    };
    const Case cases[] = {
        {10, 7, 3, {0, 3, 6, 9}, 3},      // 7 rows: 0, 3, 6
        {11, 8, 3, {0, 3, 6, 9, 10}, 4},  // the last line added: 0, 3, 6, 7
        {5, 5, 1, {0, 1, 2, 3, 4}, 5},
        {5, 5, 0, {0, 1, 2, 3, 4}, 5},  // below 1 counts as 1
        {5, 5, 9, {0, 4}, 2},
    };
    for (const Case& c : cases) {
        const OutputOptions options = Options(c.cols, c.rows);
        const PreparedMesh mesh = PrepareMesh(grid, options);
        const ViewMesh view = MakeViewMesh(mesh, options, false, c.step);
        SCOPED_TRACE(testing::Message() << c.cols << "x" << c.rows << " step " << c.step);
        ASSERT_EQ(view.drawnCols, static_cast<int32_t>(c.drawnCols.size()));
        EXPECT_EQ(view.drawnRows, c.drawnRows);
        // Two triangles for each cell between drawn lines: 11 x 8 points at step 3 leave 5 x 4
        // lines, so 2 * 4 * 3 = 24 triangles.
        EXPECT_EQ(view.TriangleCount(), 2 * (view.drawnCols - 1) * (view.drawnRows - 1));
        // The first row's points, first copies, are the output points of those columns.
        for (std::size_t k = 0; k < c.drawnCols.size(); ++k) {
            const auto p = mesh.ModelPoint(mesh.Vertex(0, c.drawnCols[k]));
            // Two copies of three floats make six for each drawn point, so the first copy of the
            // k-th drawn column starts at 6 * k.
            EXPECT_EQ(view.positions[6 * k], static_cast<float>(p[0])) << k;
            EXPECT_EQ(view.positions[6 * k + 1], static_cast<float>(p[1])) << k;
        }
        // The last drawn point is the mesh's last.
        const auto last = mesh.ModelPoint(mesh.vertices.back());
        // The last three floats are the last vertex's x, y and z. They match the mesh's last point
        // only if the final row and column are drawn even when the step does not land on them.
        EXPECT_EQ(view.positions[view.positions.size() - 3], static_cast<float>(last[0]));
        EXPECT_EQ(view.positions[view.positions.size() - 1], static_cast<float>(last[2]));
    }
}

TEST(ViewMesh, CoarseStepIsTheSmallestWithinTheBudget) {
    const TerrainGrid grid = RegularGrid(101, 101, Hill);
    const PreparedMesh mesh = PrepareMesh(grid, Options(101, 101));  // 20000 triangles
    EXPECT_EQ(CoarseStep(mesh, 20000), 1);
    EXPECT_EQ(CoarseStep(mesh, 19999), 2);  // 51 x 51 lines: 5000 triangles
    // The budget is inclusive: step 2 gives 2 * 50 * 50 = 5000 triangles, exactly what is allowed.
    EXPECT_EQ(CoarseStep(mesh, 5000), 2);
    EXPECT_EQ(CoarseStep(mesh, 4999), 3);  // 0, 3, ... 99, 100: 35 lines, 2312 triangles
    // Step 100 still draws two triangles, more than the budget of 0, but no coarser level exists,
    // so the search ends there.
    EXPECT_EQ(CoarseStep(mesh, 0), 100);   // no budget: the corners alone
}

TEST(ViewMesh, TooFewPointsDrawNothing) {
    const TerrainGrid grid = RegularGrid(5, 5, Hill);
    // A single line of points in either direction encloses no cell, and so gives no triangle; the
    // same goes for no points at all.
    for (const auto& size : {std::array<int32_t, 2>{1, 5}, {5, 1}, {0, 0}}) {
        const OutputOptions options = Options(size[0], size[1]);
        const ViewMesh view = MakeViewMesh(PrepareMesh(grid, options), options, false, 1);
        EXPECT_TRUE(view.Empty()) << size[0] << "x" << size[1];
    }
}

namespace {

// The normal a drawn flat triangle is shaded with: its last corner's.
std::array<float, 3> TriangleNormal(const ViewMesh& view, std::size_t triangle) {
    const float* n = &view.normals[3 * static_cast<std::size_t>(view.indices[3 * triangle + 2])];
    return {n[0], n[1], n[2]};
}

}  // namespace

TEST(ViewMesh, ACoarserLevelSeenFromAnEyeTakesTheFacetsItSees) {
    // Ridges 20 m high every two columns (50 m cells, about 22 degrees): the file's facets face
    // east and west in turn; drawn at every 4th column, each drawn triangle covers both kinds.
    // The model frame's x falls eastward.
    const TerrainGrid ridges = RegularGrid(41, 41, [](int i, int) { return 0.02 * (i % 2); });
    const TerrainGrid flat = RegularGrid(41, 41, [](int, int) { return 0.1; });
    struct Case {
        const char* name;
        const TerrainGrid* grid;
        std::array<double, 3> eye;    // km, the sheet 2 km across centred on the origin
        double eastShare, westShare;  // of the drawn triangles; -1: between 0.35 and 0.65
    };
    const Case cases[] = {
        {"from the east, low", &ridges, {-20.0, 3.0, 0.0}, 1.0, 0.0},
        {"from the west, low", &ridges, {20.0, 3.0, 0.0}, 0.0, 1.0},
        {"from straight above", &ridges, {0.0, 50.0, 0.0}, -1.0, -1.0},
        {"from below the east, low", &ridges, {-20.0, -3.0, 0.0}, 0.0, 1.0},
        {"from straight below", &ridges, {0.0, -50.0, 0.0}, -1.0, -1.0},
        {"a flat patch from the east, low", &flat, {-20.0, 3.0, 0.0}, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OutputOptions options = Options(41, 41);
        const PreparedMesh mesh = PrepareMesh(*c.grid, options);
        // The file's facets: the normals the whole mesh is drawn with.
        const ViewMesh whole = MakeViewMesh(mesh, options, false, 1);
        std::set<std::array<float, 3>> fileNormals;
        for (std::size_t t = 0; t < static_cast<std::size_t>(whole.TriangleCount()); ++t)
            fileNormals.insert(TriangleNormal(whole, t));
        ViewMesh view = MakeViewMesh(mesh, options, false, 4);
        ShadeAsSeenFrom(view, mesh, c.eye);
        const auto triangles = static_cast<std::size_t>(view.TriangleCount());
        ASSERT_EQ(triangles, 2u * 10 * 10);
        double east = 0.0;
        double west = 0.0;
        for (std::size_t t = 0; t < triangles; ++t) {
            const std::array<float, 3> n = TriangleNormal(view, t);
            EXPECT_EQ(fileNormals.count(n), 1u) << "triangle " << t << " is no facet of the file";
            east += n[0] < -0.1f ? 1.0 : 0.0;
            west += n[0] > 0.1f ? 1.0 : 0.0;
        }
        east /= static_cast<double>(triangles);
        west /= static_cast<double>(triangles);
        if (c.eastShare < 0.0) {
            // Both kinds are seen alike: each is picked about as often.
            EXPECT_NEAR(east, 0.5, 0.15);
            EXPECT_NEAR(west, 0.5, 0.15);
            EXPECT_DOUBLE_EQ(east + west, 1.0);
        } else {
            EXPECT_DOUBLE_EQ(east, c.eastShare);
            EXPECT_DOUBLE_EQ(west, c.westShare);
        }
    }
}

TEST(ViewMesh, SeenFacetsAreTheSameAtEveryCallAndLeaveOtherViewsAsTheyAre) {
    const TerrainGrid grid = RegularGrid(41, 33, Hill);
    const std::array<double, 3> eye{-3.0, 4.0, -6.0};
    for (bool writeNormals : {false, true}) {
        for (int32_t step : {1, 3}) {
            SCOPED_TRACE(testing::Message() << writeNormals << " step " << step);
            OutputOptions options = Options(41, 33);
            options.writeNormals = writeNormals;
            options.exaggeration = 3.0;
            const PreparedMesh mesh = PrepareMesh(grid, options);
            const ViewMesh made = MakeViewMesh(mesh, options, false, step);
            ViewMesh seen = made;
            ShadeAsSeenFrom(seen, mesh, eye);
            ViewMesh again = made;
            ShadeAsSeenFrom(again, mesh, eye);
            EXPECT_EQ(seen.normals, again.normals);
            EXPECT_EQ(seen.positions, made.positions);
            EXPECT_EQ(seen.indices, made.indices);
            EXPECT_EQ(seen.colours, made.colours);
            // Only a coarser level's flat triangles take other facets.
            if (writeNormals || step == 1)
                EXPECT_EQ(seen.normals, made.normals);
            else
                EXPECT_NE(seen.normals, made.normals);
        }
    }
}

TEST(ViewMesh, ALevelColoursAHeightAsEveryOtherLevelDoes) {
    // The tint spreads over every output point's land, not only the drawn points': the
    // highest point (column 8) is left out at step 3, and the drawn points keep their colours.
    const TerrainGrid grid = RegularGrid(10, 4, [](int i, int) { return i == 8 ? 0.5 : 0.01 * i; });
    const OutputOptions options = Options(10, 4);
    const PreparedMesh mesh = PrepareMesh(grid, options);
    const ViewMesh whole = MakeViewMesh(mesh, options, false, 1);
    const ViewMesh coarse = MakeViewMesh(mesh, options, false, 3);
    ASSERT_EQ(coarse.drawnCols, 4);  // columns 0, 3, 6, 9
    for (int k = 0; k < 4; ++k) {
        const std::size_t inCoarse = 3 * 2 * static_cast<std::size_t>(k);
        const std::size_t inWhole = 3 * 2 * static_cast<std::size_t>(3 * k);
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(coarse.colours[inCoarse + a], whole.colours[inWhole + a]) << k;
    }
}

TEST(ViewMesh, BlocksHoldEveryTriangleOnceAndTheViewDrawsAllItSees) {
    const TerrainGrid grid = RegularGrid(300, 200, Hill);
    for (bool writeSea : {true, false}) {
        OutputOptions options = Options(300, 200);
        options.writeSea = writeSea;
        const PreparedMesh mesh = PrepareMesh(grid, options);
        for (int32_t step : {1, 3}) {
            SCOPED_TRACE(testing::Message() << writeSea << " step " << step);
            const ViewMesh view = MakeViewMesh(mesh, options, false, step);
            // The blocks run through the indices in order, each box holding its triangles.
            std::size_t next = 0;
            for (const ViewBlock& block : view.blocks) {
                ASSERT_EQ(block.firstIndex, next);
                next += block.indexCount;
                for (std::size_t k = block.firstIndex; k < next; ++k) {
                    const float* p = &view.positions[3 * view.indices[k]];
                    for (int a = 0; a < 3; ++a) {
                        EXPECT_GE(p[a], block.box.low[a]);
                        EXPECT_LE(p[a], block.box.high[a]);
                    }
                }
            }
            EXPECT_EQ(next, view.indices.size());
            EXPECT_GT(view.blocks.size(), 1u);

            // At home the view sees every block; brought near, fewer, and every triangle with a
            // corner in the view among them.
            const std::vector<IndexRun> all =
                VisibleRuns(view, CameraView(HomeCamera(), view.box, 640, 480));
            ASSERT_EQ(all.size(), 1u);
            EXPECT_EQ(all[0].count, view.indices.size());
            OrbitCamera nearer = HomeCamera();
            nearer.pitch = 80.0;
            nearer.zoom = 6.0;
            nearer.panX = 0.6;
            const CameraMatrices camera = CameraView(nearer, view.box, 640, 480);
            std::vector<bool> drawn(view.indices.size() / 3, false);
            std::size_t drawnCount = 0;
            for (const IndexRun& run : VisibleRuns(view, camera)) {
                drawnCount += run.count;
                for (std::size_t k = run.first; k < run.first + run.count; k += 3)
                    drawn[k / 3] = true;
            }
            EXPECT_LT(drawnCount, view.indices.size() / 2);
            for (std::size_t t = 0; t < drawn.size(); ++t) {
                for (int corner = 0; corner < 3; ++corner) {
                    const float* p = &view.positions[3 * view.indices[3 * t + corner]];
                    double x = 0.0, y = 0.0;
                    const bool shows = ProjectToView(camera, 640, 480, {p[0], p[1], p[2]}, x, y) &&
                                       x >= 0 && x <= 640 && y >= 0 && y <= 480;
                    if (shows && !drawn[t])
                        ADD_FAILURE() << "triangle " << t << " shows but is left out";
                }
            }
        }
    }
}

// Every drawn vertex of a download with points without data (InlandMosaicZip) takes the colour
// of its grid point's class: the grey of no data where a tile is missing and where a gap opens
// to the edge, the ramp's sea blue on the sea, the tint of its height on the ground (white
// under a texture, where no data keeps its grey): at every level, flat and smooth, sampled,
// and simplified.
TEST(ViewMesh, EachPointIsColouredByItsClass) {
    const std::string path = GsiTempPath("FG-GML-5238-74-DEM5A.zip");
    WriteBytes(path, InlandMosaicZip());
    Result<TerrainGrid> loaded = LoadTerrainInputs({path});
    ASSERT_TRUE(loaded) << loaded.Failure().text;
    const TerrainGrid& grid = loaded.Value();
    // The grid point under a drawn vertex, by its place: x the column's, z the row's, reversed.
    std::map<float, int32_t> columnAt, rowAt;
    for (int32_t c = 0; c < grid.cols; ++c) columnAt[ColumnX(grid, c)] = c;
    for (int32_t r = 0; r < grid.rows; ++r) rowAt[RowZ(grid, r)] = r;
    const struct {
        const char* name;
        int32_t cols, rows, step;
        bool smooth, simplified, textured;
    } cases[] = {
        {"every point, flat", 90, 60, 1, false, false, false},
        {"every point, smooth", 90, 60, 1, true, false, false},
        {"sampled, a coarser level", 70, 45, 4, false, false, false},
        {"simplified, flat", 90, 60, 1, false, true, false},
        {"simplified, smooth", 90, 60, 1, true, true, false},
        {"textured", 90, 60, 1, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutputOptions options = Options(c.cols, c.rows);
        options.writeNormals = c.smooth;
        options.maxErrorMetres = c.simplified ? 1.0 : 0.0;
        PreparedMesh mesh;
        if (c.simplified) {
            Result<PreparedMesh> made = PrepareSimplifiedMesh(grid, options);
            ASSERT_TRUE(made) << made.Failure().text;
            mesh = std::move(made.Value());
        } else {
            mesh = PrepareMesh(grid, options);
        }
        const ColourRamp tint = ViewTint(mesh);
        const ViewMesh view = MakeViewMesh(mesh, options, c.textured, c.step, tint);
        ASSERT_GT(view.VertexCount(), 0);
        std::map<InlandPoint, int> seen;
        for (int64_t k = 0; k < view.VertexCount(); ++k) {
            const float* p = &view.positions[3 * k];
            const uint8_t* colour = &view.colours[3 * k];
            ASSERT_EQ(columnAt.count(p[0]), 1u) << k;
            ASSERT_EQ(rowAt.count(-p[2]), 1u) << k;
            const int32_t col = columnAt[p[0]];
            const int32_t row = rowAt[-p[2]];
            InlandPoint point = InlandPointAt(col, row);
            if (point == InlandPoint::Filled) point = InlandPoint::Ground;
            ++seen[point];
            Rgb expected;
            switch (point) {
                case InlandPoint::NoData:
                    expected = kWithoutDataColour;
                    break;
                case InlandPoint::Sea:
                    expected = c.textured ? Rgb{255, 255, 255} : *tint.noData;
                    break;
                default:
                    expected = c.textured ? Rgb{255, 255, 255}
                                          : RampColour(tint, grid.Height(row, col) * 1000.0);
                    break;
            }
            const Rgb drawn{colour[0], colour[1], colour[2]};
            ASSERT_TRUE(drawn == expected)
                << "at " << col << "," << row << ": " << int{drawn.r} << "," << int{drawn.g} << ","
                << int{drawn.b} << " instead of " << int{expected.r} << "," << int{expected.g}
                << "," << int{expected.b};
        }
        // Each class is drawn, the grey apart from the tint's colours.
        EXPECT_GT(seen[InlandPoint::NoData], 0);
        EXPECT_GT(seen[InlandPoint::Sea], 0);
        EXPECT_GT(seen[InlandPoint::Ground], 0);
        EXPECT_FALSE(*tint.noData == kWithoutDataColour);
    }
}

// A mesh file's row without data is grey too; the sea beside it keeps its blue.
TEST(ViewMesh, ARowWithoutDataIsGrey) {
    TerrainGrid grid =
        RegularGrid(6, 5, [](int i, int j) { return j == 2 || i == 0 ? -0.001 : 0.3; });
    grid.rowWithoutData = {false, false, true, false, false};
    OutputOptions options = Options(6, 5);
    const PreparedMesh mesh = PrepareMesh(grid, options);
    const ViewMesh view = MakeViewMesh(mesh, options, false, 1);
    const ColourRamp tint = ViewTint(mesh);
    ASSERT_EQ(view.VertexCount(), 2 * 30);  // flat: every point twice
    for (int32_t r = 0; r < 5; ++r) {
        for (int32_t c = 0; c < 6; ++c) {
            const uint8_t* colour = &view.colours[3 * 2 * (r * 6 + c)];
            const Rgb drawn{colour[0], colour[1], colour[2]};
            const Rgb expected = r == 2   ? kWithoutDataColour
                                 : c == 0 ? *tint.noData
                                          : RampColour(tint, 300.0);
            EXPECT_TRUE(drawn == expected) << c << "," << r;
        }
    }
}
