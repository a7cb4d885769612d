// Coasts kept by the simplifier, on small drawn maps: a triangle lies on land, on sea or
// within the band of points along the coast, whatever the bound, with the sea kept or left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Simplify.h"
#include "SurfaceCheck.h"

namespace {

constexpr float kSea = static_cast<float>(-0.001);  // the sea marker, km

// A map drawn a row a line, north first: '~' sea, a digit land that many metres high.
struct DrawnMap {
    const char* name;
    std::vector<std::string> rows;
};

const DrawnMap kMaps[] = {
    {"island",
     {"~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~",
      "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~11~~~~~~~~~~~~~~~",
      "~~~~~~~~~~~~~~12321~~~~~~~~~~~~~", "~~~~~~~~~~~~~1235431~~~~~~~~~~~~",
      "~~~~~~~~~~~~123567421~~~~~~~~~~~", "~~~~~~~~~~~12357898531~~~~~~~~~~",
      "~~~~~~~~~~~1246899864211~~~~~~~~", "~~~~~~~~~~~~1357887654321~~~~~~~",
      "~~~~~~~~~~~~~12466543221~~~~~~~~", "~~~~~~~~~~~~~~1234432~~~~~~~~~~~",
      "~~~~~~~~~~~~~~~12221~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~111~~~~~~~~~~~~~",
      "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~",
      "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"}},
    // Low land round a wide bay open to the south: a metre above the sea marker.
    {"bay", {"99999888887777766666555554444433", "88888777776666655555444443333322",
             "77777666665555544444333332222211", "66666555554444433333222221111100",
             "55555444443333322222111110000000", "44444333332222211111000000000000",
             "33333222221111100000000000000000", "22222111110000~~~~~~000000000000",
             "11111000000~~~~~~~~~~~0000000000", "0000000~~~~~~~~~~~~~~~~~00000000",
             "000000~~~~~~~~~~~~~~~~~~~0000000", "00000~~~~~~~~~~~~~~~~~~~~~000000",
             "0000~~~~~~~~~~~~~~~~~~~~~~~00000", "000~~~~~~~~~~~~~~~~~~~~~~~~~0000",
             "000~~~~~~~~~~~~~~~~~~~~~~~~~~000", "00~~~~~~~~~~~~~~~~~~~~~~~~~~~000",
             "00~~~~~~~~~~~~~~~~~~~~~~~~~~~~00", "0~~~~~~~~~~~~~~~~~~~~~~~~~~~~~00",
             "0~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~0", "0~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~0"}},
    // A spit one cell wide and a metre high, reaching east from a coast.
    {"spit",
     {"3210~~~~~~~~~~~~~~~~~~~~~~~~~~~~", "3210~~~~~~~~~~~~~~~~~~~~~~~~~~~~",
      "43210~~~~~~~~~~~~~~~~~~~~~~~~~~~", "43210~~~~~~~~~~~~~~~~~~~~~~~~~~~",
      "54321~~~~~~~~~~~~~~~~~~~~~~~~~~~", "5432100~~~~~~~~~~~~~~~~~~~~~~~~~",
      "6543211111111111111111111~~~~~~~", "5432100~~~~~~~~~~~~~~~~~~~~~~~~~",
      "54321~~~~~~~~~~~~~~~~~~~~~~~~~~~", "43210~~~~~~~~~~~~~~~~~~~~~~~~~~~",
      "43210~~~~~~~~~~~~~~~~~~~~~~~~~~~", "3210~~~~~~~~~~~~~~~~~~~~~~~~~~~~",
      "3210~~~~~~~~~~~~~~~~~~~~~~~~~~~~", "210~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"}},
};

// The heights of map, km, row-major; its size in cols and rows.
std::vector<float> Heights(const DrawnMap& map, int32_t& cols, int32_t& rows) {
    cols = static_cast<int32_t>(map.rows[0].size());
    rows = static_cast<int32_t>(map.rows.size());
    std::vector<float> heights;
    for (const std::string& row : map.rows) {
        EXPECT_EQ(row.size(), map.rows[0].size()) << map.name << ": rows of one width";
        for (const char c : row) heights.push_back(c == '~' ? kSea : 0.001f * (c - '0'));
    }
    return heights;
}

}  // namespace

TEST(SimplifyCoast, TrianglesLieOnLandOnSeaOrAlongTheCoast) {
    for (const DrawnMap& map : kMaps) {
        int32_t cols = 0, rows = 0;
        const std::vector<float> heights = Heights(map, cols, rows);
        const HeightField field{heights.data(), cols, rows, 5.0, 6.0};
        for (const bool dropSea : {false, true}) {
            for (const double bound : {0.5, 1.0, 3.0}) {
                SCOPED_TRACE(std::string(map.name) + (dropSea ? ", sea left out" : ", sea kept") +
                             ", bound " + std::to_string(bound));
                SimplifyOptions options;
                options.maxErrorMetres = bound;
                options.dropSea = dropSea;
                const Result<SimplifiedMesh> mesh = SimplifyHeightField(field, options);
                ASSERT_TRUE(mesh.Ok());
                const SurfaceCheck check =
                    CheckSurface(field, mesh->points, mesh->triangles, dropSea);
                EXPECT_EQ(check.landOverOpenSea, 0);
                EXPECT_EQ(check.seaOverLand, 0);
                EXPECT_EQ(check.openSeaErrorKm, 0.0);  // the sea away from the coast as it is
                EXPECT_EQ(check.uncovered, 0);         // every land point, or every point
                EXPECT_EQ(check.overlapping, 0);
                EXPECT_EQ(check.notCounterClockwise, 0);
                EXPECT_LE(check.maxErrorKm * 1000.0, bound + 1e-9);
                if (!dropSea) {
                    EXPECT_EQ(check.openInnerEdges, 0);
                    EXPECT_EQ(check.areaTwice, 2 * int64_t{cols - 1} * (rows - 1));
                }
            }
        }
    }
}
