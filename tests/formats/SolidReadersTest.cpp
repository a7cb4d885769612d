// Solids from tarnquil-convert read by what a printer's user opens them with: admesh (what a
// slicer checks of a solid: its parts, and that nothing needs repair) and PrusaSlicer 2.5
// (--info: manifold, parts, the box in place; --export-gcode: it slices). An island document
// made here as GSI ships one (a 10 m tile of その他 land in データなし, its list starting past
// 0 0 and ending early) prints one part per island on a footprint close to the land's area;
// tiles fit together on one base plane, their cut faces of the same corners.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ConvertCommand.h"
#include "GsiTestFiles.h"

namespace {

// Runs command (through the shell) and returns what it printed on both streams.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char chunk[4096];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, got);
        EXPECT_EQ(::pclose(pipe), 0) << command << "\n" << text;
    }
    return text;
}

// The number after "label" and a colon or an equals sign on the first line that starts with
// label (blanks around it ignored); NaN when there is none.
double Figure(const std::string& text, const std::string& label) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line.compare(start, label.size(), label) != 0) continue;
        const std::size_t mark = line.find_first_of(":=", start + label.size());
        if (mark == std::string::npos) continue;
        return std::atof(line.c_str() + mark + 1);
    }
    return NAN;
}

// What admesh says of a solid: its parts, and that it repaired nothing.
void ExpectSoundParts(const std::string& path, double parts) {
    const std::string report = Output(std::string(TARNQUIL_ADMESH) + " '" + path + "'");
    EXPECT_EQ(Figure(report, "Number of parts"), parts) << report;
    for (const char* repaired :
         {"Total disconnected facets", "Degenerate facets", "Edges fixed", "Facets removed",
          "Facets added", "Facets reversed", "Backwards edges", "Normals fixed"}) {
        EXPECT_EQ(Figure(report, repaired), 0) << repaired << "\n" << report;
    }
}

struct SlicerInfo {
    double minX, maxX, minY, maxY, minZ, maxZ, parts;
    bool manifold;
};

// PrusaSlicer as the tests run it: its settings in a folder of the test's own (--datadir),
// never in the session's home, where the dialog's tests look for what a program left behind.
std::string Prusa() {
    const std::string data = ::testing::TempDir() + "prusa-data-" + std::to_string(::getpid());
    ::mkdir(data.c_str(), 0777);
    return std::string(TARNQUIL_PRUSA_SLICER) + " --datadir '" + data + "'";
}

SlicerInfo PrusaInfo(const std::string& path) {
    const std::string info = Output(Prusa() + " --info '" + path + "'");
    return {Figure(info, "min_x"),           Figure(info, "max_x"),
            Figure(info, "min_y"),           Figure(info, "max_y"),
            Figure(info, "min_z"),           Figure(info, "max_z"),
            Figure(info, "number_of_parts"), info.find("manifold = yes") != std::string::npos};
}

// Slices path with PrusaSlicer's defaults; the G-code it writes must move the head.
void ExpectSlices(const std::string& path) {
    const std::string gcode = path + ".gcode";
    std::remove(gcode.c_str());
    Output(std::string(TARNQUIL_PRUSA_SLICER) + " --export-gcode -o '" + gcode + "' '" + path +
           "'");
    std::ifstream in(gcode);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\nG1 X"), std::string::npos) << gcode;
}

// The corners of a binary STL.
std::vector<std::array<float, 3>> Corners(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::array<float, 3>> corners;
    for (std::size_t at = 84; at + 50 <= bytes.size(); at += 50) {
        for (int k = 0; k < 3; ++k) {
            std::array<float, 3> c;
            std::memcpy(c.data(), bytes.data() + at + 12 + 12 * k, 12);
            corners.push_back(c);
        }
    }
    return corners;
}

class SolidReaders : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = ::testing::TempDir() + "solid-readers-" + std::to_string(::getpid());
        ::mkdir(folder.c_str(), 0777);
    }

    static std::string Convert(std::vector<std::string> arguments) {
        std::ostringstream out, err;
        EXPECT_EQ(RunConvertCommand(arguments, out, err), 0) << err.str();
        return out.str() + err.str();
    }

    static std::string folder;
};

std::string SolidReaders::folder;

// A 10 m tile of three islands, as GSI ships islands: その他 land in データなし, the list
// starting at row 700 and ending after the last island's row. Heights fall from 15 m to 0 at
// the coast. Returns the document's path; landPoints is the number of land points.
std::string IslandDocument(const std::string& folder, int& landPoints) {
    struct Ellipse {
        double col, row, across, down;
        double Inside(int c, int r) const {
            const double x = (c - col) / across, y = (r - row) / down;
            return x * x + y * y;
        }
    };
    const Ellipse plain{300, 712, 60, 10}, crescent{600, 714, 40, 12}, bay{622, 711, 24, 8},
        rock{900, 708, 9, 5};
    const auto height = [&](int c, int r) -> double {
        const double a = plain.Inside(c, r), b = crescent.Inside(c, r), d = rock.Inside(c, r);
        if (a <= 1) return 15 * (1 - a);
        if (b <= 1 && bay.Inside(c, r) > 1) return 12 * (1 - b);
        if (d <= 1) return 8 * (1 - d);
        return -1;
    };
    DemXmlParts parts;
    parts.meshCode = "392676";
    parts.type = "10mメッシュ（標高）";
    parts.cols = 1125;
    parts.rows = 750;
    parts.startX = 0;
    parts.startY = 700;
    parts.lowerCorner = "26.583333333 126.75";
    parts.upperCorner = "26.666666667 126.875";
    landPoints = 0;
    for (int r = 700; r <= 727; ++r) {
        for (int c = 0; c < 1125; ++c) {
            const double h = height(c, r);
            if (h < 0) {
                parts.tuples += "データなし,-9999.\r\n";
                continue;
            }
            char tuple[48];
            std::snprintf(tuple, sizeof tuple, "その他,%.2f\r\n", h);
            parts.tuples += tuple;
            ++landPoints;
        }
    }
    const std::string path = folder + "/FG-GML-3926-76-DEM10B-islands.xml";
    WriteBytes(path, DemXml(parts));
    return path;
}

}  // namespace

TEST_F(SolidReaders, IslandsPrintOnePartEachOnTheLandsFootprint) {
    int landPoints = 0;
    const std::string document = IslandDocument(folder, landPoints);
    ASSERT_GT(landPoints, 1000);
    const struct {
        const char* name;
        std::vector<std::string> options;
        double parts;
        double lowest, highest;  // footprint over the land's area
    } cases[] = {
        {"every point", {"--no-sea", "--size", "1125x750"}, 3, 0.8, 1.2},
        {"simplified", {"--no-sea", "--max-error", "0.5"}, 3, 0.8, 1.2},
        // The sea kept: the rectangle of the whole tile, one part.
        {"sea kept", {"--size", "1125x750"}, 1, 50, 1e9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/islands-" + std::to_string(&c - cases) + ".stl";
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"-o", path, document});
        Convert(arguments);
        std::vector<std::string> info = c.options;
        info.insert(info.end(), {"--info", document});
        const std::string figures = Convert(info);
        ExpectSoundParts(path, c.parts);
        const SlicerInfo slicer = PrusaInfo(path);
        EXPECT_TRUE(slicer.manifold);
        EXPECT_EQ(slicer.parts, c.parts);
        EXPECT_EQ(Figure(figures, "stl-parts"), c.parts) << figures;
        EXPECT_EQ(slicer.minZ, 0);
        ExpectSlices(path);
        // The land's area in millimetres: a cell of the print a point.
        double width = 0, depth = 0, height = 0;
        const std::size_t at = figures.find("print-size-mm: ");
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(std::sscanf(figures.c_str() + at, "print-size-mm: %lfx%lfx%lf", &width, &depth,
                              &height),
                  3);
        const double cell = 150.0 / 1124;  // the longer side, west to east, over its cells
        const double land = landPoints * cell * cell;
        const double footprint = Figure(figures, "stl-footprint-mm2");
        EXPECT_GE(footprint / land, c.lowest) << figures;
        EXPECT_LE(footprint / land, c.highest) << figures;
    }
}

TEST_F(SolidReaders, TilesFitTogetherOnOneBase) {
    int landPoints = 0;
    const std::string document = IslandDocument(folder, landPoints);
    // The three islands, one in each column of three, and sea to the north of them: with two
    // rows of tiles the northern row is wholly at sea.
    const std::vector<std::string> area = {"--area", "26.583333333,126.765,26.6,126.855"};
    const struct {
        const char* name;
        std::vector<std::string> options;
        int cols, rows;
        bool shaped;
    } cases[] = {
        {"rectangle 3 x 2", {"--tiles", "3x2", "--size", "300x60"}, 3, 2, false},
        {"island 3 x 1", {"--tiles", "3x1", "--no-sea", "--size", "300x60"}, 3, 1, true},
        {"simplified island 2 x 2",
         {"--tiles", "2x2", "--no-sea", "--max-error", "0.5"},
         2,
         2,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = folder + "/tiles-" + std::to_string(&c - cases);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), area.begin(), area.end());
        std::vector<std::string> info = arguments;
        arguments.insert(arguments.end(), {"-o", base + ".stl", document});
        info.insert(info.end(), {"--info", document});
        const std::string said = Convert(arguments);
        const std::string figures = Convert(info);
        std::vector<SlicerInfo> tiles;
        std::vector<std::string> paths;
        for (int r = 1; r <= c.rows; ++r) {
            for (int k = 1; k <= c.cols; ++k) {
                const std::string name = std::to_string(k) + "-" + std::to_string(r);
                const std::string path = base + "-" + name + ".stl";
                paths.push_back(path);
                const std::string line = "stl-tile-" + name + ": ";
                const std::size_t at = figures.find(line);
                ASSERT_NE(at, std::string::npos) << figures;
                if (figures.compare(at + line.size(), 3, "at ") == 0) {
                    // Wholly at sea: not written, and said so.
                    struct stat status;
                    EXPECT_NE(::stat(path.c_str(), &status), 0) << path;
                    EXPECT_NE(said.find("not written: "), std::string::npos) << said;
                    tiles.push_back({NAN, NAN, NAN, NAN, NAN, NAN, 0, false});
                    continue;
                }
                long long bytes = 0, facets = 0;
                double parts = 0;
                std::sscanf(figures.c_str() + at + line.size(), "%lld bytes, %lld facets, %lf",
                            &bytes, &facets, &parts);
                SCOPED_TRACE(path);
                ExpectSoundParts(path, parts);
                tiles.push_back(PrusaInfo(path));
                EXPECT_TRUE(tiles.back().manifold);
                EXPECT_EQ(tiles.back().minZ, 0);  // every tile on the same base plane
            }
        }
        ExpectSlices(paths.back());
        if (!c.shaped) {
            // The boxes tile the whole footprint edge to edge, as PrusaSlicer reads them (its
            // boxes move by a float's last places; the figures have two decimals).
            double width = 0, depth = 0, height = 0;
            const std::size_t at = figures.find("print-size-mm: ");
            std::sscanf(figures.c_str() + at, "print-size-mm: %lfx%lfx%lf", &width, &depth,
                        &height);
            for (int r = 0; r < c.rows; ++r) {
                for (int k = 0; k < c.cols; ++k) {
                    const SlicerInfo& t = tiles[r * c.cols + k];
                    if (k == 0) {
                        EXPECT_NEAR(t.minX, 0, 1e-4);
                    } else {
                        EXPECT_NEAR(t.minX, tiles[r * c.cols + k - 1].maxX, 1e-4);
                    }
                    if (r == 0) {
                        EXPECT_NEAR(t.maxY, depth, 0.006);
                    } else {
                        EXPECT_NEAR(t.maxY, tiles[(r - 1) * c.cols + k].minY, 1e-4);
                    }
                    if (k + 1 == c.cols) {
                        EXPECT_NEAR(t.maxX, width, 0.006);
                    }
                    if (r + 1 == c.rows) {
                        EXPECT_NEAR(t.minY, 0, 1e-4);
                    }
                }
            }
        }
        // Shared cut corners are equal: those on the line between two written neighbours.
        for (int r = 0; r < c.rows; ++r) {
            for (int k = 0; k + 1 < c.cols; ++k) {
                const SlicerInfo& west = tiles[r * c.cols + k];
                const SlicerInfo& east = tiles[r * c.cols + k + 1];
                if (std::isnan(west.minX) || std::isnan(east.minX)) continue;
                const auto westCorners = Corners(paths[r * c.cols + k]);
                const auto eastCorners = Corners(paths[r * c.cols + k + 1]);
                float line = -1;  // the east tile's western side, where the cut lies
                for (const auto& corner : eastCorners) {
                    if (line < 0 || corner[0] < line) line = corner[0];
                }
                std::set<std::array<float, 3>> onWest, onEast;
                for (const auto& corner : westCorners) {
                    if (corner[0] == line) onWest.insert(corner);
                }
                for (const auto& corner : eastCorners) {
                    if (corner[0] == line) onEast.insert(corner);
                }
                if (!c.shaped) {
                    EXPECT_EQ(onWest, onEast);
                }
                // Shaped, the east tile's side may be its coast; every corner of the cut the
                // west tile holds lies on the east tile too.
                for (const auto& corner : onWest) EXPECT_EQ(onEast.count(corner), 1u);
            }
        }
    }
}
