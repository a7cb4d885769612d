#include "Simplify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SurfaceCheck.h"

namespace {

constexpr float kSea = static_cast<float>(-0.001);  // the sea marker, km

// A height field that owns its heights.
struct Field {
    int32_t cols, rows;
    double cellSizeX, cellSizeY;
    std::vector<float> heightsKm;

    Field(int32_t cols_, int32_t rows_, double cellSizeX_ = 5.0, double cellSizeY_ = 6.0)
        : cols(cols_),
          rows(rows_),
          cellSizeX(cellSizeX_),
          cellSizeY(cellSizeY_),
          heightsKm(static_cast<size_t>(cols) * static_cast<size_t>(rows), 0.0f) {}
    HeightField View() const { return {heightsKm.data(), cols, rows, cellSizeX, cellSizeY}; }
    float& At(int32_t col, int32_t row) { return heightsKm[static_cast<size_t>(row) * cols + col]; }
};

// Rolling hills with a ridge, a cliff across them, fine noise and a coast along the south:
// every feature a simplifier can get wrong, at 5 x 6 m cells.
Field GeneratedTerrain(int32_t cols = 241, int32_t rows = 163) {
    Field field(cols, rows);
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < cols; ++c) {
            const double x = c * 0.04, y = r * 0.05;
            double m = 180.0 + 120.0 * std::sin(x) * std::cos(y * 0.7) +
                       40.0 * std::sin(2.3 * x + 1.7 * y) + 60.0 * std::exp(-std::fabs(c - r));
            if (c > cols / 2) m += 25.0;  // a cliff
            const unsigned hash =
                (static_cast<unsigned>(c) * 73856093u) ^ (static_cast<unsigned>(r) * 19349663u);
            m += (hash % 1000u) * 0.0015;                         // up to 1.5 m of noise
            m -= 260.0 * std::max(0.0, (r - rows * 0.6) / rows);  // down into the sea
            field.At(c, r) = m < 0.0 ? kSea : static_cast<float>(m * 0.001);
        }
    }
    return field;
}

// The committed window of a real DEM5A tile: 32 x 32 points, 5.04 x 6.17 m cells, 内水面 as sea.
Field RealWindow() {
    Field field(32, 32, 5.04, 6.17);
    std::ifstream in(SIMPLIFY_TEST_DATA "/FG-GML-5238-74-00-DEM5A-window.txt");
    EXPECT_TRUE(in) << "missing test data";
    for (float& h : field.heightsKm) {
        double metres = 0.0;
        in >> metres;
        h = metres < -9000.0 ? kSea : static_cast<float>(metres * 0.001);
    }
    EXPECT_TRUE(in) << "the window holds fewer than 32 x 32 heights";
    return field;
}

SimplifiedMesh Simplify(const Field& field, SimplifyOptions options) {
    Result<SimplifiedMesh> result = SimplifyHeightField(field.View(), options);
    EXPECT_TRUE(result.Ok()) << result.Failure().text;
    return result.Ok() ? std::move(result.Value()) : SimplifiedMesh{};
}

SimplifyOptions Bound(double metres) {
    SimplifyOptions options;
    options.maxErrorMetres = metres;
    return options;
}

// The triangulation covers the whole area once, seamlessly, counter-clockwise.
void ExpectWholeArea(const Field& field, const SurfaceCheck& check, const std::string& what) {
    EXPECT_EQ(check.uncovered, 0) << what;
    EXPECT_EQ(check.overlapping, 0) << what;
    EXPECT_EQ(check.notCounterClockwise, 0) << what;
    EXPECT_EQ(check.openInnerEdges, 0) << what;
    EXPECT_EQ(check.areaTwice, 2 * int64_t{field.cols - 1} * (field.rows - 1)) << what;
}

}  // namespace

TEST(SurfaceCheck, FindsTheFaultsItIsMeantToFind) {
    // 3 x 3 points, a pyramid: only the centre is high.
    Field field(3, 3);
    field.At(1, 1) = 0.010f;
    const std::vector<uint32_t> corners = {0, 2, 6, 8};
    // Two triangles over the corners: the centre, on their diagonal, is 10 m above them.
    const std::vector<uint32_t> two = {0, 2, 1, 1, 2, 3};  // nw sw ne, ne sw se
    SurfaceCheck check = CheckSurface(field.View(), corners, two);
    EXPECT_DOUBLE_EQ(check.maxErrorKm, static_cast<double>(0.010f));
    ExpectWholeArea(field, check, "two triangles");
    // One triangle wound clockwise, and one missing.
    check = CheckSurface(field.View(), corners, {0, 1, 2});
    EXPECT_EQ(check.notCounterClockwise, 1);
    check = CheckSurface(field.View(), corners, {0, 2, 1});
    EXPECT_EQ(check.uncovered, 3);  // the points east of the diagonal: 5, 7 and 8
    EXPECT_EQ(check.openInnerEdges, 1);
    // A T-junction: the north-west half split at the centre, the south-east half not. The
    // area is whole, yet three edges have no partner.
    const std::vector<uint32_t> five = {0, 6, 4, 2, 8};  // nw sw centre ne se
    check = CheckSurface(field.View(), five, {0, 1, 2, 0, 2, 3, 3, 1, 4});
    EXPECT_EQ(check.uncovered, 0);
    EXPECT_EQ(check.overlapping, 0);
    EXPECT_EQ(check.areaTwice, 8);
    EXPECT_EQ(check.openInnerEdges, 3);
}

TEST(SimplifyHeightField, ErrorStaysWithinEachBoundAndTrianglesFallAsItGrows) {
    const struct {
        const char* name;
        Field field;
        double bounds[6];
    } cases[] = {
        {"generated terrain", GeneratedTerrain(), {0.25, 0.5, 1.0, 2.0, 5.0, 20.0}},
        {"real DEM5A window", RealWindow(), {0.1, 0.25, 0.5, 1.0, 2.0, 10.0}},
    };
    for (const auto& c : cases) {
        const int64_t fullGrid = 2 * int64_t{c.field.cols - 1} * (c.field.rows - 1);
        int64_t previous = fullGrid + 1;
        for (const double bound : c.bounds) {
            const std::string what = std::string(c.name) + " at " + std::to_string(bound) + " m";
            const SimplifiedMesh mesh = Simplify(c.field, Bound(bound));
            const SurfaceCheck check = CheckSurface(c.field.View(), mesh.points, mesh.triangles);
            ExpectWholeArea(c.field, check, what);
            EXPECT_LE(check.maxErrorKm * 1000.0, bound + 1e-9) << what;
            // The reported error is the measured one.
            EXPECT_NEAR(mesh.errorMetres, check.maxErrorKm * 1000.0, 1e-9) << what;
            const int64_t triangles = static_cast<int64_t>(mesh.triangles.size() / 3);
            EXPECT_LT(triangles, previous) << what;
            previous = triangles;
        }
        // A bound this size keeps far fewer than the grid's triangles.
        EXPECT_LT(previous * 10, fullGrid) << c.name;
    }
}

TEST(SimplifyHeightField, BoundZeroReproducesTheGridExactly) {
    const Field field = RealWindow();
    const SimplifiedMesh mesh = Simplify(field, Bound(0.0));
    const SurfaceCheck check = CheckSurface(field.View(), mesh.points, mesh.triangles);
    ExpectWholeArea(field, check, "bound 0");
    EXPECT_LT(check.maxErrorKm, 1e-12);
    EXPECT_EQ(mesh.errorMetres, check.maxErrorKm * 1000.0);
}

TEST(SimplifyHeightField, ExaggerationScalesTheErrorNotTheTriangles) {
    const Field field = GeneratedTerrain(120, 90);
    const SimplifiedMesh plain = Simplify(field, Bound(1.0));
    SimplifyOptions options = Bound(1.0);
    options.exaggeration = 2.5;
    const SimplifiedMesh tall = Simplify(field, options);
    EXPECT_EQ(tall.points, plain.points);
    EXPECT_EQ(tall.triangles, plain.triangles);
    EXPECT_DOUBLE_EQ(tall.errorMetres, 2.5 * plain.errorMetres);
    // A factor of 0 flattens the model: no error, and only the coast's triangles, which keep
    // their coast though nothing has a height.
    options.exaggeration = 0.0;
    const SimplifiedMesh flat = Simplify(field, options);
    EXPECT_EQ(flat.errorMetres, 0.0);
    EXPECT_LT(flat.triangles.size() * 4, plain.triangles.size());
    const SurfaceCheck check = CheckSurface(field.View(), flat.points, flat.triangles);
    ExpectWholeArea(field, check, "factor 0");
    EXPECT_EQ(check.landOverOpenSea, 0);
    EXPECT_EQ(check.seaOverLand, 0);
    // Without a coast, two triangles.
    Field land = field;
    for (float& h : land.heightsKm) h = std::max(h, 0.0f);
    EXPECT_EQ(Simplify(land, options).triangles.size(), 6u);
}

TEST(SimplifyHeightField, FlatGroundAndSeaBecomeTwoTriangles) {
    const struct {
        const char* name;
        int32_t cols, rows;
        float heightKm;
    } cases[] = {
        {"flat land", 300, 200, 0.0123f},
        {"flat sea", 180, 240, kSea},
        {"one cell", 2, 2, 0.5f},
        {"a strip two rows deep", 500, 2, 0.0f},
    };
    for (const auto& c : cases) {
        Field field(c.cols, c.rows);
        for (float& h : field.heightsKm) h = c.heightKm;
        const SimplifiedMesh mesh = Simplify(field, Bound(1.0));
        const uint32_t n = static_cast<uint32_t>(c.cols), last = n * (c.rows - 1);
        EXPECT_EQ(mesh.points, (std::vector<uint32_t>{0, n - 1, last, last + n - 1})) << c.name;
        ASSERT_EQ(mesh.triangles.size(), 6u) << c.name;
        ExpectWholeArea(field, CheckSurface(field.View(), mesh.points, mesh.triangles), c.name);
        EXPECT_EQ(mesh.errorMetres, 0.0) << c.name;
    }
}

TEST(SimplifyHeightField, TiltedPlaneKeepsItsCornersCounterClockwise) {
    // Rising to the east: a swapped axis or a flipped row order would show in the heights of
    // the kept points, a wrong winding in the check.
    Field field(50, 30);
    for (int32_t r = 0; r < 30; ++r) {
        for (int32_t c = 0; c < 50; ++c) field.At(c, r) = 0.001f * c;
    }
    const SimplifiedMesh mesh = Simplify(field, Bound(0.01));
    ASSERT_EQ(mesh.triangles.size(), 6u);
    const SurfaceCheck check = CheckSurface(field.View(), mesh.points, mesh.triangles);
    ExpectWholeArea(field, check, "tilted plane");
    EXPECT_LT(check.maxErrorKm, 1e-8);  // the float heights are not quite in line
}

TEST(SimplifyHeightField, DegenerateFieldsGiveNothing) {
    const struct {
        const char* name;
        int32_t cols, rows;
    } cases[] = {{"one point", 1, 1}, {"one row", 40, 1}, {"one column", 1, 40}, {"empty", 0, 0}};
    for (const auto& c : cases) {
        Field field(c.cols, c.rows);
        const SimplifiedMesh mesh = Simplify(field, Bound(1.0));
        EXPECT_TRUE(mesh.points.empty()) << c.name;
        EXPECT_TRUE(mesh.triangles.empty()) << c.name;
    }
    // All at sea, with the sea left out.
    Field sea(60, 40);
    for (float& h : sea.heightsKm) h = kSea;
    SimplifyOptions options = Bound(1.0);
    options.dropSea = true;
    const SimplifiedMesh mesh = Simplify(sea, options);
    EXPECT_TRUE(mesh.points.empty());
    EXPECT_TRUE(mesh.triangles.empty());
    EXPECT_FALSE(mesh.landLeftOut);
}

TEST(SimplifyHeightField, LeftOutSeaNeverHidesLand) {
    // The real window's water points lie in a thin line in the ground: no final triangle
    // has three of them, so nothing is left out.
    const struct {
        const char* name;
        Field field;
        bool seaToLeaveOut;
    } cases[] = {{"generated coast", GeneratedTerrain(), true},
                 {"real window with water", RealWindow(), false}};
    for (const auto& c : cases) {
        SimplifyOptions options = Bound(1.0);
        options.dropSea = true;
        const SimplifiedMesh mesh = Simplify(c.field, options);
        const SurfaceCheck check =
            CheckSurface(c.field.View(), mesh.points, mesh.triangles, /*dropSea=*/true);
        EXPECT_EQ(check.uncovered, 0) << c.name;  // every land point under a triangle
        EXPECT_EQ(check.overlapping, 0) << c.name;
        EXPECT_EQ(check.notCounterClockwise, 0) << c.name;
        EXPECT_LE(check.maxErrorKm * 1000.0, 1.0 + 1e-9) << c.name;
        EXPECT_FALSE(mesh.landLeftOut) << c.name;
        // No triangle with all three corners at sea.
        for (size_t t = 0; t < mesh.triangles.size(); t += 3) {
            int land = 0;
            for (size_t k = 0; k < 3; ++k) {
                land += c.field.heightsKm[mesh.points[mesh.triangles[t + k]]] >= -0.0008f;
            }
            EXPECT_GT(land, 0) << c.name << " triangle " << t / 3;
        }
        const SimplifiedMesh withSea = Simplify(c.field, Bound(1.0));
        if (c.seaToLeaveOut) {
            EXPECT_LT(mesh.triangles.size(), withSea.triangles.size()) << c.name;
        } else {
            ExpectWholeArea(c.field, CheckSurface(c.field.View(), mesh.points, mesh.triangles),
                            c.name);
        }
    }
}

TEST(SimplifyHeightField, SeaRuleSplitsTheLandFromAFlatSea) {
    // A flat island of 4 x 3 points in a flat sea: the land needs its own triangles, the sea
    // around it only the few that reach the island.
    Field field(40, 30);
    for (float& h : field.heightsKm) h = kSea;
    for (int32_t r = 12; r < 15; ++r) {
        for (int32_t c = 20; c < 24; ++c) field.At(c, r) = 0.0f;
    }
    SimplifyOptions options = Bound(5.0);  // the island is only 1 m above the sea marker
    options.dropSea = true;
    const SimplifiedMesh mesh = Simplify(field, options);
    const SurfaceCheck check = CheckSurface(field.View(), mesh.points, mesh.triangles, true);
    EXPECT_EQ(check.uncovered, 0);
    EXPECT_GT(mesh.triangles.size(), 0u);
    EXPECT_LE(mesh.triangles.size() / 3, 30u);
    // With the sea kept, the whole sheet is within 5 m of one plane, yet the island is not
    // drawn into the sea: a few triangles keep it within a cell of its coast.
    const SimplifiedMesh withSea = Simplify(field, Bound(5.0));
    const SurfaceCheck seaCheck = CheckSurface(field.View(), withSea.points, withSea.triangles);
    ExpectWholeArea(field, seaCheck, "the sea kept");
    EXPECT_EQ(seaCheck.seaOverLand, 0);
    EXPECT_EQ(seaCheck.landOverOpenSea, 0);
    EXPECT_LE(withSea.triangles.size() / 3, 30u);
}

TEST(SimplifyHeightField, BudgetCapsTheTrianglesAndReportsTheErrorReached) {
    const Field field = GeneratedTerrain();
    double previous = 1e9;
    for (const int64_t budget : {1, 2, 50, 400, 3000}) {
        SimplifyOptions options = Bound(0.0);
        options.maxTriangles = budget;
        const SimplifiedMesh mesh = Simplify(field, options);
        const int64_t triangles = static_cast<int64_t>(mesh.triangles.size() / 3);
        EXPECT_LE(triangles, std::max<int64_t>(budget, 2)) << budget;
        EXPECT_GE(triangles, std::max<int64_t>(budget, 2) - 1) << budget;
        const SurfaceCheck check = CheckSurface(field.View(), mesh.points, mesh.triangles);
        ExpectWholeArea(field, check, "budget " + std::to_string(budget));
        EXPECT_NEAR(mesh.errorMetres, check.maxErrorKm * 1000.0, 1e-9) << budget;
        EXPECT_LE(mesh.errorMetres, previous) << budget;
        previous = mesh.errorMetres;
    }
    // A bound reached before the budget ends the refinement there.
    SimplifyOptions options = Bound(20.0);
    options.maxTriangles = 100000;
    EXPECT_EQ(Simplify(field, options).triangles, Simplify(field, Bound(20.0)).triangles);
}

TEST(SimplifyHeightField, TooSmallABudgetSaysLandWasLeftOut) {
    Field field(40, 30);
    for (float& h : field.heightsKm) h = kSea;
    field.At(20, 15) = 0.1f;
    SimplifyOptions options = Bound(1.0);
    options.dropSea = true;
    options.maxTriangles = 2;
    const SimplifiedMesh mesh = Simplify(field, options);
    EXPECT_TRUE(mesh.landLeftOut);
    EXPECT_TRUE(mesh.triangles.empty());
}

TEST(SimplifyHeightField, TheSameTrianglesOnOneThreadOrTwo) {
    // Large enough that the helper thread shares the first scans and the last measure.
    const Field terrain = GeneratedTerrain(601, 401);
    const struct {
        const char* name;
        double bound;
        int64_t budget;
        bool dropSea;
    } cases[] = {{"fine bound", 0.25, 0, false},
                 {"coarse bound without the sea", 5.0, 0, true},
                 {"budget", 0.0, 20000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimplifyOptions options = Bound(c.bound);
        options.maxTriangles = c.budget;
        options.dropSea = c.dropSea;
        options.threads = 1;
        const SimplifiedMesh alone = Simplify(terrain, options);
        ASSERT_GT(alone.triangles.size(), 6u);
        for (const int threads : {2, 0}) {
            options.threads = threads;
            const SimplifiedMesh shared = Simplify(terrain, options);
            EXPECT_EQ(shared.points, alone.points) << threads;
            EXPECT_EQ(shared.triangles, alone.triangles) << threads;
            EXPECT_EQ(shared.errorMetres, alone.errorMetres) << threads;
            EXPECT_EQ(shared.landLeftOut, alone.landLeftOut) << threads;
        }
    }
}
