// tarnquil-convert --area, --mesh and --info: a part of a joined grid is converted exactly as
// that part cut out by hand, a tile's mesh exactly as that tile's own document, --info tells
// what the files then written hold, and progress shows on a terminal only.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "Conversion.h"
#include "ConvertCommand.h"
#include "GridLayout.h"
#include "GsiTestFiles.h"
#include "MeshGenerator.h"
#include "PlannedModel.h"
#include "SettingsText.h"
#include "ShownSettings.h"
#include "TestFiles.h"

namespace {

constexpr OutputFormat kFormats[] = {OutputFormat::Vrml, OutputFormat::Glb, OutputFormat::Stl};

// The output of a shell command (its standard output, and what it redirects there).
std::string Shell(const std::string& command) {
    std::string output;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
        ::pclose(pipe);
    }
    return output;
}

// A number as typed on a command line: the shortest decimal that reads back as it.
std::string Typed(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The 3rd meshes 53380400, 01, 10 and 11, 15 x 10 points each (3" x 3" cells), joined into
// 30 x 20 points from 35 20 00 N 138 30 00 E.
constexpr double kSouth = 127200;
constexpr double kWest = 498600;
constexpr double kNorth = kSouth + 60;
constexpr double kCell = 3;
const char* const kTiles[] = {"53380400", "53380401", "53380410", "53380411"};

// A tile whose heights tell where they lie, with no data along a ragged stretch of the
// western tiles' coast, so that the sea rule has something to leave out.
std::string Tile(const std::string& meshCode) {
    const int tileRow = meshCode[6] == '0' ? 10 : 0;  // where it lies in the joined grid
    const int tileCol = meshCode[7] == '0' ? 0 : 15;
    std::string tuples;
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 15; ++c) {
            const int row = tileRow + r;
            const int col = tileCol + c;
            if (col + (row % 3) < 4) {
                tuples += "データなし,-9999.\r\n";
                continue;
            }
            char number[32];
            const double metres = 12.25 + 7.5 * col + 3.75 * row + 40 * std::sin(col * row * 0.1);
            const auto end =
                std::to_chars(number, number + sizeof number, metres, std::chars_format::fixed, 2);
            tuples += "地表面," + std::string(number, end.ptr) + "\r\n";
        }
    }
    DemXmlParts parts;
    parts.meshCode = meshCode;
    parts.cols = 15;
    parts.rows = 10;
    parts.tuples = tuples;
    return DemXml(parts);
}

class AreaCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = ::testing::TempDir() + "area-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(std::system(("rm -rf '" + folder_ + "'").c_str()), 0);
        ASSERT_EQ(::mkdir(folder_.c_str(), 0777), 0);
        std::vector<std::pair<std::string, std::string>> members;
        for (const char* code : kTiles) {
            const std::string name = std::string("FG-GML-5338-04-") + (code + 6) + "-DEM5A.xml";
            members.push_back({name, Tile(code)});
            WriteBytes(Path(std::string(code) + ".xml"), members.back().second);
        }
        zip_ = Path("FG-GML-5338-04-DEM5A.zip");
        WriteBytes(zip_, ZipBytes(members));
    }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    std::string folder_;
    std::string zip_;
};

// The options the converter takes for a grid of cols x rows points with these flags: the
// size it proposes, everything else as the dialog starts.
OutputOptions ProposedOptions(int cols, int rows, bool normals) {
    ShownSettings shown = InitialShownSettings();
    shown.outColsText = ProposedOutputSize(cols);
    shown.outRowsText = ProposedOutputSize(rows);
    shown.writeNormals = normals;
    return OptionsFromShownSettings(shown);
}

// rows x cols points of grid from (firstRow, firstCol), copied point by point, its rows
// without data alike, and placed by the corners given (seconds): the grid of a file of just
// that part, made without the converter's own cropping.
TerrainGrid HandCrop(const TerrainGrid& grid, int firstRow, int firstCol, int rows, int cols,
                     double south, double west, double north, double east) {
    TerrainGrid part = MakeGrid(cols, rows);
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) part.Row(j)[i] = grid.Height(firstRow + j, firstCol + i);
        if (grid.RowWithoutData(firstRow + j)) {
            part.rowWithoutData.resize(static_cast<std::size_t>(rows));
            part.rowWithoutData[static_cast<std::size_t>(j)] = true;
        }
    }
    SetGridSpacing(part, south, west, north, east);
    part.usable = true;
    return part;
}

// The file the service writes of grid with options in format.
std::string ModelOf(const TerrainGrid& grid, const OutputOptions& options, OutputFormat format,
                    const std::string& path) {
    const Result<WriteReport> report = PlanAndWrite(grid, RequestOf(options), format, path);
    EXPECT_TRUE(report) << report.Failure().text;
    const std::string bytes = ReadWholeFile(path);
    std::remove(path.c_str());
    return bytes;
}

// --info's lines as keys and values; a key given more than once keeps its last value.
std::map<std::string, std::string> InfoFacts(const std::string& out) {
    std::map<std::string, std::string> facts;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string::size_type colon = line.find(": ");
        EXPECT_NE(colon, std::string::npos) << line;
        if (colon != std::string::npos) facts[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return facts;
}

// The three numbers of "WxDxH".
std::vector<double> Measures(const std::string& text) {
    std::vector<double> values;
    std::istringstream in(text);
    std::string piece;
    while (std::getline(in, piece, 'x')) values.push_back(std::stod(piece));
    return values;
}

}  // namespace

// --area of the joined tiles, across both tile borders and within one tile, gives in every
// format the bytes of the same cells cut out by hand; corners are widened to whole cells and
// may come in any order.
TEST_F(AreaCommand, AreaIsTheGridCutOutByHand) {
    const Result<TerrainGrid> joined = LoadTerrain({zip_});
    ASSERT_TRUE(joined) << joined.Failure().text;
    ASSERT_EQ(joined->cols, 30);
    ASSERT_EQ(joined->rows, 20);
    const struct {
        const char* name;
        int firstRow, firstCol, rows, cols;
        bool swapped;  // the corners given north-east first
        std::vector<std::string> options;
        bool normals, writeSea;
        int outCols, outRows;  // 0: as proposed for the area
    } cases[] = {
        {"across both tile borders", 5, 10, 10, 15, false, {"--normals"}, true, true, 0, 0},
        {"corners swapped", 5, 10, 10, 15, true, {}, false, true, 0, 0},
        {"within the north-west tile, sea left out",
         1,
         2,
         7,
         11,
         false,
         {"--no-sea"},
         false,
         false,
         0,
         0},
        {"a strip across the whole width",
         12,
         0,
         3,
         30,
         false,
         {"--size", "12x3"},
         false,
         true,
         12,
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double north = kNorth - c.firstRow * kCell;
        const double south = kNorth - (c.firstRow + c.rows) * kCell;
        const double west = kWest + c.firstCol * kCell;
        const double east = kWest + (c.firstCol + c.cols) * kCell;
        // Each corner a third of a cell inside its cell: widened outward to the cell edges.
        std::string lat1 = Typed((south + 1) / 3600), lon1 = Typed((west + 1) / 3600);
        std::string lat2 = Typed((north - 1) / 3600), lon2 = Typed((east - 1) / 3600);
        if (c.swapped) {
            std::swap(lat1, lat2);
            std::swap(lon1, lon2);
        }
        const std::string area = lat1 + "," + lon1 + "," + lat2 + "," + lon2;
        const TerrainGrid part = HandCrop(joined.Value(), c.firstRow, c.firstCol, c.rows, c.cols,
                                          south, west, north, east);
        OutputOptions options = ProposedOptions(c.cols, c.rows, c.normals);
        options.writeSea = c.writeSea;
        if (c.outCols > 0) {
            options.outCols = c.outCols;
            options.outRows = c.outRows;
        }
        for (const OutputFormat format : kFormats) {
            if (format == OutputFormat::Stl && !options.writeSea) continue;
            const std::string output = Path("area" + std::string(FormatExtension(format)));
            std::vector<std::string> arguments = c.options;
            for (const std::string& more :
                 {std::string("--area"), area, std::string("-o"), output, zip_}) {
                arguments.push_back(more);
            }
            const CommandResult run = Convert(arguments);
            ASSERT_EQ(run.status, 0) << run.err;
            const std::string expected = ModelOf(part, options, format, Path("hand.model"));
            EXPECT_TRUE(ReadWholeFile(output) == expected) << FormatExtension(format);
            EXPECT_EQ(run.err, "tarnquil-convert: wrote " + output + " (" +
                                   std::to_string(options.outCols) + "x" +
                                   std::to_string(options.outRows) + ") from " + zip_ + "\n");
        }
    }
}

// --mesh of a tile of the joined zip gives the bytes of that tile's own document converted
// alone; a 2nd or 1st mesh around the whole grid gives the whole grid.
TEST_F(AreaCommand, MeshIsTheTileAlone) {
    for (const char* code : kTiles) {
        SCOPED_TRACE(code);
        for (const OutputFormat format : kFormats) {
            const std::string extension = FormatExtension(format);
            const CommandResult byMesh =
                Convert({"--normals", "--mesh", code, "-o", Path("mesh" + extension), zip_});
            ASSERT_EQ(byMesh.status, 0) << byMesh.err;
            const CommandResult alone = Convert(
                {"--normals", "-o", Path("alone" + extension), Path(std::string(code) + ".xml")});
            ASSERT_EQ(alone.status, 0) << alone.err;
            EXPECT_TRUE(ReadWholeFile(Path("mesh" + extension)) ==
                        ReadWholeFile(Path("alone" + extension)))
                << extension;
        }
    }
    ASSERT_EQ(Convert({"-o", Path("whole.glb"), zip_}).status, 0);
    for (const char* code : {"533804", "5338"}) {
        ASSERT_EQ(Convert({"--mesh", code, "-o", Path("around.glb"), zip_}).status, 0);
        EXPECT_TRUE(ReadWholeFile(Path("around.glb")) == ReadWholeFile(Path("whole.glb"))) << code;
    }
}

// An area or mesh that the grid does not reach is refused with the grid's corners, and
// nothing is written; malformed values are usage errors.
TEST_F(AreaCommand, RefusalsSayWhatTheGridCovers) {
    const std::string corners =
        "the area lies outside the grid, whose corners are 35.333333333,138.5 (south-west) and "
        "35.35,138.525 (north-east)";
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } outside[] = {
        {{"--area", "36,139,36.1,139.1"}, corners},
        {{"--area", "35.35,138.5,35.4,138.525"}, corners},  // touching the north edge only
        {{"--mesh", "53380402"}, corners},
    };
    for (const auto& c : outside) {
        SCOPED_TRACE(c.arguments[1]);
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("-o");
        arguments.push_back(Path("out.wrl"));
        arguments.push_back(zip_);
        const CommandResult run = Convert(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "tarnquil-convert: " + zip_ + ": " + c.message + "\n");
        EXPECT_NE(::access(Path("out.wrl").c_str(), F_OK), 0);
    }
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } usage[] = {
        {{"--area", "35,138"}, "--area: expected LAT1,LON1,LAT2,LON2 in degrees, got '35,138'"},
        {{"--area", "35,138,36,139,"},
         "--area: expected LAT1,LON1,LAT2,LON2 in degrees, got '35,138,36,139,'"},
        {{"--area", "35,138,36,1e2"},
         "--area: expected LAT1,LON1,LAT2,LON2 in degrees, got '35,138,36,1e2'"},
        {{"--area", "95,138,36,139"},
         "--area: expected LAT1,LON1,LAT2,LON2 in degrees, got '95,138,36,139'"},
        {{"--area", "35,181,36,139"},
         "--area: expected LAT1,LON1,LAT2,LON2 in degrees, got '35,181,36,139'"},
        {{"--area", "35, 138,36,139"},
         "--area: expected LAT1,LON1,LAT2,LON2 in degrees, got '35, 138,36,139'"},
        // What is wrong with a code is told before the input is read: which digit is out of
        // range, how many digits it has, which character is no digit.
        {{"--mesh", "53388400"},
         "--mesh: \"53388400\" is not a mesh code: its 5th digit is 8, where a 2nd mesh's two "
         "digits run from 0 to 7"},
        {{"--mesh", "533848"},
         "--mesh: \"533848\" is not a mesh code: its 6th digit is 8, where a 2nd mesh's two "
         "digits run from 0 to 7"},
        {{"--mesh", "12345"},
         "--mesh: \"12345\" is not a mesh code: it has 5 digits, where a mesh code has 4, 6 or 8"},
        {{"--mesh", "5338O4"},
         "--mesh: \"5338O4\" is not a mesh code: its 5th character is not a digit"},
        {{"--mesh", "5338", "--area", "35,138,36,139"}, "--area and --mesh: give one"},
    };
    for (const auto& c : usage) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back(zip_);
        const CommandResult run = Convert(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "tarnquil-convert: " + c.message + "\nTry 'tarnquil-convert --help'.\n");
    }
}

// An area of one row or one column of points has no area: the VRML file holds its points and
// no triangle, and says why; a glb, simplified or not, and an STL solid are refused for want of
// extent, saying why; --info tells the same.
TEST_F(AreaCommand, AnAreaOfOneRowOrColumnSaysItHasNoArea) {
    const std::string noSolid =
        "cannot make a solid: the grid has no horizontal extent (equal corner latitudes, or "
        "fewer than two rows or columns)";
    const struct {
        const char* area;
        const char* size;
        const char* reason;
    } areas[] = {
        // 35.34 N is 127224": the row of cells from 127224"; 138.505 to 138.52 E, 498618" to
        // 498672": 18 columns.
        {"35.34,138.505,35.34,138.52", "18x1", "one row of points has no area"},
        {"35.335,138.51,35.345,138.51", "1x12", "one column of points has no area"},
    };
    for (const auto& a : areas) {
        SCOPED_TRACE(a.area);
        const std::string output = Path("line.wrl");
        const CommandResult vrml = Convert({"--area", a.area, "-o", output, zip_});
        EXPECT_EQ(vrml.status, 0);
        EXPECT_EQ(vrml.err, "tarnquil-convert: wrote " + output + " (" + a.size + ") from " + zip_ +
                                "\ntarnquil-convert: " + output +
                                ": the model has no triangles: " + a.reason + "\n");
        const std::string glbRefusal =
            "tarnquil-convert: " + zip_ +
            ": cannot write: the model has no horizontal extent: " + a.reason + "\n";
        const struct {
            std::vector<std::string> options;
            std::string err;
        } refused[] = {
            {{"--format", "glb"}, glbRefusal},
            {{"--format", "glb", "--max-error", "1"}, glbRefusal},
            {{"--format", "glb", "--max-triangles", "10"}, glbRefusal},
            {{"--format", "stl", "--max-error", "1"},
             "tarnquil-convert: " + zip_ + ": " + noSolid + "\n"},
        };
        for (const auto& r : refused) {
            SCOPED_TRACE(r.options.back());
            std::vector<std::string> arguments = r.options;
            arguments.insert(arguments.end(), {"--area", a.area, "-o", Path("line.model"), zip_});
            const CommandResult run = Convert(arguments);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, r.err);
            EXPECT_NE(::access(Path("line.model").c_str(), F_OK), 0);
        }
        const CommandResult info = Convert({"--info", "--max-error", "1", "--area", a.area, zip_});
        ASSERT_EQ(info.status, 0) << info.err;
        const std::map<std::string, std::string> facts = InfoFacts(info.out);
        EXPECT_EQ(facts.at("area-size"), a.size);
        EXPECT_EQ(facts.at("simplified-size"), a.size);
        EXPECT_EQ(facts.at("triangles"), "0");
        EXPECT_EQ(facts.at("glb-bytes"), "0");
        EXPECT_EQ(facts.at("glb-refused"),
                  std::string("cannot write: the model has no horizontal extent: ") + a.reason);
        EXPECT_EQ(facts.at("stl-refused"), noSolid);
        EXPECT_EQ(facts.count("wrl-refused"), 0u);
    }
}

// A mesh file's header gives two corners of its sheet: an area of it works as of a DEM, its
// rows without a data line cut along with it.
TEST_F(AreaCommand, AreaOfAMeshFile) {
    MeshOptions mesh;  // 35 00 00 N 139 00 00 E to 35 05 00 N 139 07 30 E
    mesh.cols = 60;
    mesh.rows = 60;  // 5" x 7.5" cells
    mesh.coast = true;
    mesh.omittedRows = {15, 40};
    const std::string input = Path("sheet.mem");
    ASSERT_TRUE(WriteMeshFile(input, mesh));
    const Result<TerrainGrid> grid = LoadTerrain({input});
    ASSERT_TRUE(grid);
    // Rows 10 to 29 and columns 20 to 39.
    const TerrainGrid part = HandCrop(grid.Value(), 10, 20, 20, 20, 126150, 500550, 126250, 500700);
    ASSERT_EQ(part.rowWithoutData.size(), 20u);
    const CommandResult run = Convert({"--normals", "--area", "35.0418,139.0418,35.0694,139.0833",
                                       "-o", Path("part.wrl"), input});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ReadWholeFile(Path("part.wrl")) ==
                ModelOf(part, ProposedOptions(20, 20, true), OutputFormat::Vrml, Path("hand.wrl")));
    const CommandResult info = Convert({"--info", "--mesh", "523940", input});
    ASSERT_EQ(info.status, 0) << info.err;
    const std::map<std::string, std::string> facts = InfoFacts(info.out);
    EXPECT_EQ(facts.at("input-kind"), "elevation mesh file");
    EXPECT_EQ(facts.at("grid-bounds"), "35,139,35.083333333,139.125");
    EXPECT_EQ(facts.at("area-bounds"), "35,139,35.083333333,139.125");
}

// --info writes nothing and tells what the conversion then writes: each format's bytes, the
// triangles, the output size and the solid's size as admesh measures the STL file.
TEST_F(AreaCommand, InfoIsWhatTheFilesHold) {
    const std::vector<std::string> options = {"--area",         "35.3375,138.51,35.346,138.52",
                                              "--normals",      "--texcoords",
                                              "--exaggeration", "2.5",
                                              "--size",         "20x12",
                                              "--print-size",   "120",
                                              "--base",         "3.5"};
    std::vector<std::string> arguments = {"--info"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(zip_);
    const CommandResult info = Convert(arguments);
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.err, "");
    const std::map<std::string, std::string> facts = InfoFacts(info.out);
    EXPECT_EQ(facts.at("input"), zip_);
    EXPECT_EQ(facts.at("input-kind"), "DEM zip archive");
    EXPECT_EQ(facts.at("grid-size"), "30x20");
    EXPECT_EQ(facts.at("grid-bounds"), "35.333333333,138.5,35.35,138.525");
    // 35.3375 is 127215" and 35.346 127245.6", 138.51 498636" and 138.52 498672": cells from
    // 127215 to 127248 by 3", 498636 to 498672.
    EXPECT_EQ(facts.at("area-size"), "12x11");
    EXPECT_EQ(facts.at("area-bounds"), "35.3375,138.51,35.346666667,138.52");
    EXPECT_EQ(facts.at("output-size"), "12x11");
    // Nothing was written: the folder holds the inputs only.
    EXPECT_NE(::access(Path("FG-GML-5338-04-DEM5A.wrl").c_str(), F_OK), 0);

    for (const OutputFormat format : kFormats) {
        const std::string extension = FormatExtension(format);
        const std::string output = Path("model" + extension);
        std::vector<std::string> write = options;
        write.push_back("--format");
        write.push_back(extension.substr(1));
        write.push_back("-o");
        write.push_back(output);
        write.push_back(zip_);
        if (format != OutputFormat::Stl) {
            // Print measures are for STL alone outside --info.
            write.erase(write.begin() + 8, write.begin() + 12);
        }
        const CommandResult run = Convert(write);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find(" (" + facts.at("output-size") + ") "), std::string::npos);
        const std::string bytes = ReadWholeFile(output);
        EXPECT_EQ(std::to_string(bytes.size()), facts.at(extension.substr(1) + "-bytes"));
        if (format == OutputFormat::Vrml) {
            std::size_t triangles = 0;
            for (std::string::size_type at = bytes.find(",-1"); at != std::string::npos;
                 at = bytes.find(",-1", at + 1)) {
                ++triangles;
            }
            EXPECT_EQ(std::to_string(triangles), facts.at("triangles"));
        }
        if (format == OutputFormat::Stl) {
            uint32_t facets = 0;
            std::memcpy(&facets, bytes.data() + 80, 4);
            EXPECT_EQ(std::to_string(facets), facts.at("stl-facets"));
            const std::string report = Shell(std::string(TARNQUIL_ADMESH) + " '" + output + "'");
            const std::vector<double> size = Measures(facts.at("print-size-mm"));
            ASSERT_EQ(size.size(), 3u);
            for (const auto& [axis, measure] :
                 {std::pair{"X", size[0]}, std::pair{"Y", size[1]}, std::pair{"Z", size[2]}}) {
                const std::string key = std::string("Max ") + axis + " = ";
                const std::string::size_type at = report.find(key);
                ASSERT_NE(at, std::string::npos) << report;
                EXPECT_NEAR(std::stod(report.substr(at + key.size())), measure, 0.0051) << axis;
            }
            EXPECT_NEAR(std::max(size[0], size[1]), 120.0, 0.0051);
        }
    }
}

// A download of ground along rivers (InlandMosaicZip): --info's heights are those of the
// points with data (the sea at -1, points without data left out), and its share of points
// without data is that of the area: a missing tile, a gap open to the grid's edge.
TEST_F(AreaCommand, InfoLeavesPointsWithoutDataOutOfTheHeights) {
    const std::string zip = Path("FG-GML-5238-74-DEM5A.zip");
    WriteBytes(zip, InlandMosaicZip());
    // The ground's highest and lowest point of the columns and rows given, as --info writes a
    // height read from a document.
    const auto ground = [](int firstCol, int cols, int firstRow, int rows, bool lowest) {
        double found = lowest ? 1e9 : -1e9;
        for (int r = firstRow; r < firstRow + rows; ++r) {
            for (int c = firstCol; c < firstCol + cols; ++c) {
                if (InlandPointAt(c, r) != InlandPoint::Ground) continue;
                const double metres = static_cast<float>(InlandHeight(c, r) * 0.001) * 1000.0;
                found = lowest ? std::min(found, metres) : std::max(found, metres);
            }
        }
        char text[32];
        return std::string(
            text, std::to_chars(text, text + sizeof text, found, std::chars_format::fixed, 2).ptr);
    };
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string heights;
        std::string share;
    } cases[] = {
        {"the whole download",
         {"--size", "90x60"},
         "-1.00.." + ground(0, 90, 0, 60, false),
         "26.85"},  // 1450 of 5400 points
        {"the north-western tile, with a gap open to the edge",
         {"--mesh", "52387410", "--size", "45x30"},
         ground(0, 45, 0, 30, true) + ".." + ground(0, 45, 0, 30, false),
         "7.41"},  // 100 of 1350
        {"the missing tile", {"--mesh", "52387401", "--size", "45x30"}, "none", "100.00"},
        {"the north-eastern tile, its gap filled",
         {"--mesh", "52387411"},
         ground(45, 45, 0, 30, true) + ".." + ground(45, 45, 0, 30, false),
         "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"--info"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(zip);
        const CommandResult info = Convert(arguments);
        ASSERT_EQ(info.status, 0) << info.err;
        const std::map<std::string, std::string> facts = InfoFacts(info.out);
        EXPECT_EQ(facts.at("heights-m"), c.heights);
        EXPECT_EQ(facts.at("no-data-percent"), c.share);
    }
}

// Progress is for a person watching: on a terminal the load's GDAL-style line comes before
// the report; through a pipe there is only the report.
TEST_F(AreaCommand, ProgressOnATerminalOnly) {
    const std::string convert =
        std::string(TARNQUIL_CONVERT) + " -o '" + Path("shown.wrl") + "' '" + zip_ + "'";
    const std::string terminal = Shell("script -qec \"" + convert + "\" /dev/null");
    EXPECT_NE(terminal.find("0...10...20...30...40...50...60...70...80...90...100 - done.\r\n"
                            "tarnquil-convert: wrote "),
              std::string::npos)
        << terminal;
    const std::string piped = Shell(convert + " 2>&1 | cat");
    EXPECT_EQ(piped,
              "tarnquil-convert: wrote " + Path("shown.wrl") + " (30x20) from " + zip_ + "\n");
    EXPECT_FALSE(ReadWholeFile(Path("shown.wrl")).empty());
}
