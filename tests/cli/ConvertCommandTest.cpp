/*
 * Runs the converter's command, mostly in this process through Convert, and checks the exit
 * status, the text on standard error and the files left behind. Small mesh, DEM and zip inputs are
 * generated in a folder made for the test, and expected bytes come either from a second run of the
 * command or from DialogFile, which takes the library calls directly. The statuses form a
 * contract: 2 for arguments that cannot be accepted, 1 for an input or output that fails, 0
 * otherwise, even when a note is printed. Tests that need a real process, for signals or
 * redirected input, start the program named by TARNQUIL_CONVERT instead.
 */
#include "ConvertCommand.h"

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommandRun.h"
#include "Conversion.h"
#include "GsiTestFiles.h"
#include "MeshGenerator.h"
#include "PlannedModel.h"
#include "PrepareSimplifiedMesh.h"
#include "SettingsText.h"
#include "TerrainGrid.h"
#include "TestFiles.h"

namespace {

// A false answer covers whatever makes access fail, a missing parent folder included, so a path
// below a folder that was not created also counts as absent. The permission to read or write the
// file plays no part.
bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// The names in folder, sorted.
std::vector<std::string> FilesIn(const std::string& folder) {
    // A folder that cannot be opened gives an empty list instead of an error, so a caller
    // comparing with a list of expected names fails there.
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            // Names starting with a dot are kept, apart from the two folder entries:
            // SignalMidWriteLeavesNoTemporary recognises the converter's temporary file by its
            // leading dot.
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
    }
    // readdir promises no order, and the signal test compares the result with a literal list, so
    // without the sort that comparison would depend on the file system.
    std::sort(names.begin(), names.end());
    return names;
}

// Each test works in a fresh folder of its own, with small generated mesh files.
class ConvertCommand : public ::testing::Test {
  protected:
    // The ASSERT macros matter here: after a fatal failure in SetUp, GoogleTest skips the test
    // body, so no test runs in a folder that is stale or missing.
    void SetUp() override {
        // The process id keeps apart two runs of the tests at the same time, and the test's name
        // keeps apart the tests within one process.
        folder_ = ::testing::TempDir() + "convert-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Process ids are reused, so a folder of the same name may be left from an earlier run;
        // mkdir would then fail with EEXIST. The path passes through a shell, where the single
        // quotes hold a temporary folder with blanks together as one argument.
        ASSERT_EQ(std::system(("rm -rf '" + folder_ + "'").c_str()), 0);
        ASSERT_EQ(::mkdir(folder_.c_str(), 0777), 0);
    }
    // Joins without looking at the disk, so a name may hold further folders, even ones that do not
    // exist, as "no/such/folder/out.wrl" does in the test of unwritable destinations.
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // A coastal mesh file of cols x rows points.
    std::string Mesh(const std::string& name, int cols, int rows, uint32_t seed = 1) {
        // The same name, size and seed are meant to stand for the same terrain; tests that want a
        // different one pass another seed. Fields not set here keep the defaults of MeshOptions.
        MeshOptions options;
        options.cols = cols;
        options.rows = rows;
        options.seed = seed;
        options.coast = true;
        const std::string path = Path(name);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so compiles
        // only in a function returning void. The path is returned even after a failure, and the
        // test goes on to fail at its first use.
        EXPECT_TRUE(WriteMeshFile(path, options)) << path;
        return path;
    }

    // What the dialog writes for input with the given options, loaded and normalised as it
    // does; written to a separate file and returned.
    std::string DialogFile(const std::string& input, OutputOptions options) {
        // This path avoids the command's argument parsing: the caller states the options as
        // values, and the bytes are then compared with those the command wrote from its text
        // arguments. A mistake in parsing or in limiting a size shows up as a difference between
        // the two.
        const Result<TerrainGrid> grid = LoadTerrain({input});
        EXPECT_TRUE(grid.Ok());
        // Value must not be reached after a failed load, and EXPECT_TRUE above does not stop the
        // function. The empty string returned here cannot equal a written model.
        if (!grid.Ok()) return {};
        const std::string path = Path("dialog.wrl");
        EXPECT_TRUE(PlanAndWrite(grid.Value(), RequestOf(options), OutputFormat::Vrml, path).Ok());
        const std::string content = ReadWholeFile(path);
        // The name is the same at each call, so removing the file keeps a later call from reading
        // the model of an earlier one, should its own write fail.
        std::remove(path.c_str());
        return content;
    }

    // Set by SetUp, without a separator at its end, which Path adds. It is also used bare: as the
    // folder that FilesIn lists and, in LoadFailuresSayWhy, as an input that is a folder.
    std::string folder_;
};

// Counts the line ends from the start of the Coordinate3 node to the bracket closing its list, one
// point standing on each line. The searched text itself holds two line ends, which are taken off:
// a 12x11 model gives 134 line ends and so 132 points. Without such a node both positions are
// npos, the loop does not run and the result is -2, which matches no real size.
int PointCount(const std::string& vrml) {
    const std::string::size_type begin = vrml.find("\tCoordinate3 {\n\tpoint [\n");
    const std::string::size_type end = vrml.find("\t]\n", begin);
    int lines = 0;
    for (std::string::size_type k = begin; k < end; ++k) lines += vrml[k] == '\n';
    return lines - 2;
}

}  // namespace

TEST_F(ConvertCommand, UsageErrorsNameTheOptionAndWriteNothing) {
    // The mesh is valid, so in the cases that name it the complaint can come only from the
    // options.
    const std::string input = Mesh("in.mem", 12, 11);
    // Numbers sit just outside their range where there is one (101, -1, 360, 91) or off the step
    // (0.05); others are spellings a lenient parser might take in part, such as '4x', '1,5' and
    // '1e3'. The full-width '２００' is refused for its missing separator, not its digits, which
    // WritesWhatTheDialogWrites shows are accepted. With --format wrl and -o x.stl, --base is
    // refused because the format option outranks the name.
    const struct {
        std::vector<std::string> arguments;
        // Holds the middle of the expected text alone; the program's name before it and the hint
        // about --help after it are the same for the whole table and are added in the comparison.
        std::string message;
    } cases[] = {
        {{}, "no INPUT given"},
        {{"--normals"}, "no INPUT given"},
        {{"--intensity", "101", input},
         "--intensity: expected a whole number from 0 to 100, got '101'"},
        {{"--intensity", "-1", input},
         "--intensity: expected a whole number from 0 to 100, got '-1'"},
        {{"--azimuth", "360", input},
         "--azimuth: expected a whole number from 0 to 359, got '360'"},
        {{"--altitude=91", input}, "--altitude: expected a whole number from 0 to 90, got '91'"},
        {{"--altitude", "4x", input}, "--altitude: expected a whole number from 0 to 90, got '4x'"},
        {{"--exaggeration", "0.05", input},
         "--exaggeration: expected a height factor from 0.0 to 10.0 in steps of 0.1, got '0.05'"},
        {{"--exaggeration", "10.1", input},
         "--exaggeration: expected a height factor from 0.0 to 10.0 in steps of 0.1, got '10.1'"},
        {{"--exaggeration", "1,5", input},
         "--exaggeration: expected a height factor from 0.0 to 10.0 in steps of 0.1, got '1,5'"},
        {{"--size", "80", input}, "--size: expected COLSxROWS (each 10..1000), got '80'"},
        {{"--size", "ax20", input}, "--size: expected COLSxROWS (each 10..1000), got 'ax20'"},
        {{"--size", "２００", input}, "--size: expected COLSxROWS (each 10..1000), got '２００'"},
        {{"--intensity"}, "--intensity: missing value"},
        {{input, "--texture"}, "--texture: missing value"},
        {{"--texture", "relief\n.gif", input},
         "--texture: control characters are not allowed in a name"},
        {{"--texture=maps/\trelief.gif", input},
         "--texture: control characters are not allowed in a name"},
        {{"--texture", "relief.gif\x7F", input},
         "--texture: control characters are not allowed in a name"},
        {{"--normals=yes", input}, "--normals: takes no value"},
        {{"--frobnicate", input}, "unknown option '--frobnicate'"},
        {{"-o", Path("x.wrl"), input, input}, "-o/--output: only with one INPUT or with --merge"},
        {{"--merge=all", input}, "--merge: takes no value"},
        {{"--keep-gaps=yes", input}, "--keep-gaps: takes no value"},
        {{"--format", "obj", input},
         "--format: expected wrl, glb, stl, 3mf, html or tif, got 'obj'"},
        {{"--format", "STL", input},
         "--format: expected wrl, glb, stl, 3mf, html or tif, got 'STL'"},
        {{"--print-size", "100", input}, "--print-size: only with STL or 3MF output"},
        {{"--base", "3", "-o", Path("x.glb"), input}, "--base: only with STL or 3MF output"},
        {{"--format", "wrl", "--base", "3", "-o", Path("x.stl"), input},
         "--base: only with STL or 3MF output"},
        {{"--format", "stl", "--print-size", "0", input},
         "--print-size: expected millimetres from 0.1 to 10000, got '0'"},
        {{"--format", "stl", "--print-size", "1,5", input},
         "--print-size: expected millimetres from 0.1 to 10000, got '1,5'"},
        {{"--format", "stl", "--base", "-2", input},
         "--base: expected millimetres from 0.1 to 10000, got '-2'"},
        {{"--format", "stl", "--base", "1e3", input},
         "--base: expected millimetres from 0.1 to 10000, got '1e3'"},
        {{"--max-error", "0", "-o", Path("x.glb"), input},
         "--max-error: expected metres from 0.01 to 10000, got '0'"},
        {{"--max-error", "1,5", input},
         "--max-error: expected metres from 0.01 to 10000, got '1,5'"},
        {{"--max-error", "nan", input},
         "--max-error: expected metres from 0.01 to 10000, got 'nan'"},
        {{"--max-triangles", "1", input},
         "--max-triangles: expected a whole number of triangles from 2 to 2000000000, got '1'"},
        {{"--max-triangles", "5e3", input},
         "--max-triangles: expected a whole number of triangles from 2 to 2000000000, got '5e3'"},
        {{"--colors=", input}, "--colors=: empty file name"},
        {{"--tiles", "2x2", input}, "--tiles: only with STL or 3MF output"},
        {{"--tile-gap", "1", "-o", Path("x.glb"), input},
         "--tile-gap: only with STL or 3MF output"},
        {{"--tile-size", "50", input}, "--tile-size: only with STL or 3MF output"},
        {{"--format", "stl", "--tiles", "0x2", input},
         "--tiles: expected COLSxROWS (each 1..100), got '0x2'"},
        {{"--format", "stl", "--tiles", "101x1", input},
         "--tiles: expected COLSxROWS (each 1..100), got '101x1'"},
        {{"--format", "stl", "--tiles", "3", input},
         "--tiles: expected COLSxROWS (each 1..100), got '3'"},
        {{"--format", "stl", "--tile-gap", "-1", input},
         "--tile-gap: expected millimetres from 0 to 100, got '-1'"},
        {{"--format", "stl", "--tile-gap", "100.5", input},
         "--tile-gap: expected millimetres from 0 to 100, got '100.5'"},
        {{"--format", "stl", "--tile-size", "50", "--print-size", "100", input},
         "--print-size and --tile-size: give one"},
    };
    for (const auto& c : cases) {
        CommandResult run = Convert(c.arguments);
        EXPECT_EQ(run.status, 2) << c.message;
        // Comparing the whole of standard error, not a part, also shows that one mistake gives one
        // message and that no conversion was reported.
        EXPECT_EQ(run.err, "tarnquil-convert: " + c.message + "\nTry 'tarnquil-convert --help'.\n");
        EXPECT_EQ(run.out, "");
    }
    // The in.* names are the default outputs beside the input, the x.* names those given with -o.
    // Looking once after the loop is enough, since nothing in the loop removes a file.
    for (const char* name : {"in.wrl", "in.glb", "in.stl", "x.wrl", "x.glb", "x.stl"}) {
        EXPECT_FALSE(Exists(Path(name))) << name;
    }
}

TEST_F(ConvertCommand, HelpAndVersionGoToStandardOutput) {
    CommandResult version = Convert({"--version"});
    EXPECT_EQ(version.status, 0);
    // The version is spelled out, so raising the converter's version means changing this line too.
    EXPECT_EQ(version.out, "tarnquil-convert 1.0.0.1\n");
    EXPECT_EQ(version.err, "");
    for (const char* option : {"-h", "--help"}) {
        CommandResult help = Convert({option});
        EXPECT_EQ(help.status, 0);
        // rfind with position 0 can match only at the very start, which makes it a test for a
        // prefix; it gives 0 on a match and npos otherwise. Other tests here use the same form for
        // first bytes and first words.
        EXPECT_EQ(help.out.rfind("Usage: tarnquil-convert [options] INPUT...\n", 0), 0u);
        for (const char* listed :
             {"--output", "--size", "--intensity", "--azimuth", "--altitude", "--exaggeration",
              "--texture", "--texcoords", "--hypsometric", "--normals", "--no-sea", "--version",
              "--format", "--print-size", "--base", "--keep-gaps"}) {
            EXPECT_NE(help.out.find(listed), std::string::npos) << listed;
        }
    }
}

// The number the help gives after "(default " on the line of option.
std::string StatedDefault(const std::string& help, const std::string& option) {
    // The line end and two blanks before the name, and the blank after it, tie the match to the
    // start of an option's own entry, so a mention inside another option's text does not count,
    // nor does a longer option that begins with the same letters.
    const std::string::size_type line = help.find("\n  " + option + " ");
    if (line == std::string::npos) return "";
    // The match begins with the line end of the line before, so the search starts one character
    // later; from line itself it would find that same line end and the entry would seem empty.
    const std::string::size_type end = help.find('\n', line + 1);
    const std::string::size_type at = help.find("(default ", line);
    // A "(default " beyond the end of the line belongs to a later option. Without this check an
    // option that states no default would be given its neighbour's value.
    if (at == std::string::npos || at > end) return "";
    // 9 is the length of "(default ". The value then runs to the first ';' or ')', so "(default
    // 100)" gives "100" and a remark after a semicolon is left out.
    const std::string::size_type begin = at + 9;
    return help.substr(begin, help.find_first_of(";)", begin) - begin);
}

// Giving each option the default the help states writes the bytes of leaving it out.
TEST_F(ConvertCommand, HelpStatesTheDefaultsItUses) {
    const std::string help = Convert({"--help"}).out;
    const std::string input = Mesh("in.mem", 40, 30, 4);
    // The extension has to suit the format in the first two elements, because a differing one
    // would put a note on standard error. --print-size and --base appear with stl alone: for wrl
    // they are usage errors.
    const struct {
        std::vector<std::string> options;  // the format, then the options whose defaults count
        const char* extension;
    } cases[] = {
        {{"--format", "wrl", "--intensity", "--azimuth", "--altitude", "--exaggeration"}, "wrl"},
        {{"--format", "stl", "--print-size", "--base"}, "stl"},
    };
    for (const auto& c : cases) {
        const std::string plain = Path(std::string("plain.") + c.extension);
        const std::string stated = Path(std::string("stated.") + c.extension);
        ASSERT_EQ(Convert({c.options[0], c.options[1], "-o", plain, input}).status, 0);
        std::vector<std::string> arguments{c.options[0], c.options[1], "-o", stated, input};
        // Starts at 2 to pass over "--format" and its value, which are already in the arguments.
        for (std::size_t k = 2; k < c.options.size(); ++k) {
            const std::string value = StatedDefault(help, c.options[k]);
            // StatedDefault gives an empty string both for an option the help does not list and
            // for one listed without a default, so either stops the test here instead of passing
            // an empty value on.
            ASSERT_FALSE(value.empty()) << "the help states no default for " << c.options[k];
            // Inserting in front keeps the option next to its value and leaves the output and the
            // input behind them undisturbed. The options end up in reverse order, which the
            // comparison of the two files relies on not mattering.
            arguments.insert(arguments.begin(), {c.options[k], value});
        }
        ASSERT_EQ(Convert(arguments).status, 0) << c.extension;
        EXPECT_EQ(ReadWholeFile(stated), ReadWholeFile(plain)) << c.extension;
    }
    // The triangle budget of a simplification, the ceiling it has when none is given.
    const std::string budget = StatedDefault(help, "--max-triangles");
    ASSERT_EQ(budget, "5000000");
    // Both runs carry --max-error so that both simplify. With --max-triangles as the sole
    // difference and no error bound, the plain run would write the full grid and the two files
    // would differ for that reason.
    const std::vector<std::string> simplified = {"--format", "glb", "--max-error", "0.01"};
    std::vector<std::string> plain = simplified, stated = simplified;
    plain.insert(plain.end(), {"-o", Path("plain.glb"), input});
    stated.insert(stated.end(), {"--max-triangles", budget, "-o", Path("stated.glb"), input});
    ASSERT_EQ(Convert(plain).status, 0);
    ASSERT_EQ(Convert(stated).status, 0);
    EXPECT_EQ(ReadWholeFile(Path("stated.glb")), ReadWholeFile(Path("plain.glb")));
}

TEST_F(ConvertCommand, DefaultOutputSitsBesideInput) {
    // Only the last extension of the last path component is replaced: "a.b.mem" keeps its "a.b",
    // and the dot in "dir.d/noext" belongs to the folder, so ".wrl" is appended there. Separators
    // at the end are dropped first; otherwise "tiles/dem_png/" would lead to a file named ".wrl"
    // inside the folder.
    const struct {
        const char* input;
        const char* output;
    } cases[] = {
        {"a.b.mem", "a.b.wrl"},
        {"maps/x.mem", "maps/x.wrl"},
        {"noext", "noext.wrl"},
        {"dir.d/noext", "dir.d/noext.wrl"},
        {"/abs/path/m.MEM", "/abs/path/m.wrl"},
        {"./m.dem", "./m.wrl"},
        // A folder of elevation tiles, with a separator after it or not.
        {"tiles/dem_png/", "tiles/dem_png.wrl"},
        {"tiles/dem_png//", "tiles/dem_png.wrl"},
        {"dem5a_png", "dem5a_png.wrl"},
    };
    for (const auto& c : cases) EXPECT_EQ(DefaultOutputPath(c.input), c.output);
    // The calls above leave the format out and get VRML names; here it is passed, and it alone
    // decides the new extension, whatever the input's was.
    EXPECT_EQ(DefaultOutputPath("maps/a.b.mem", OutputFormat::Glb), "maps/a.b.glb");
    EXPECT_EQ(DefaultOutputPath("noext", OutputFormat::Stl), "noext.stl");
    EXPECT_EQ(DefaultOutputPath("m.MEM", OutputFormat::Vrml), "m.wrl");
}

TEST_F(ConvertCommand, FormatFromOptionOrOutputName) {
    const std::string input = Mesh("in.mem", 12, 11);
    // Extensions are matched without regard to case, as "m.STL" and "m.Glb" show, and ".vrml"
    // stands for the same format as ".wrl". The first bytes tell the formats apart independently
    // of the names: "glTF" opens a binary glTF file, and a binary STL file opens with a header of
    // free text, here the converter's name.
    const struct {
        std::vector<std::string> arguments;
        const char* written;  // the file that must appear
        const char* start;    // its first bytes
    } cases[] = {
        {{"--format", "stl"}, "in.stl", "tarnquil "},
        {{"--format", "glb"}, "in.glb", "glTF"},
        {{"--format", "wrl"}, "in.wrl", "#VRML V1.0 ascii\n"},
        {{"-o", Path("m.STL")}, "m.STL", "tarnquil "},
        {{"-o", Path("m.Glb")}, "m.Glb", "glTF"},
        {{"-o", Path("m.vrml")}, "m.vrml", "#VRML V1.0 ascii\n"},
        // --format wins over the name, which is used as given.
        {{"--format", "stl", "-o", Path("s.wrl")}, "s.wrl", "tarnquil "},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back(input);
        const CommandResult run = Convert(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadWholeFile(Path(c.written)).rfind(c.start, 0), 0u) << c.written;
        std::remove(Path(c.written).c_str());
    }
}

TEST_F(ConvertCommand, StlSaysWhatDoesNotApplyAndWhatCannotBeMade) {
    const std::string input = Mesh("in.mem", 12, 11);
    CommandResult noSea = Convert({"--format", "stl", "--no-sea", input});
    // Leaving the sea out of a solid is what was asked for, so the note on it follows the "wrote"
    // line and the status stays 0. The two cases below have nothing to write and give 1.
    EXPECT_EQ(noSea.status, 0);
    EXPECT_EQ(noSea.err, "tarnquil-convert: wrote " + Path("in.stl") + " (12x11) from " + input +
                             "\ntarnquil-convert: " + Path("in.stl") +
                             ": the solid has 1 part: the sea and points without data are left "
                             "out\n");

    // Nothing but sea, left out: no solid, and no file.
    MeshOptions sea;
    sea.cols = 12;
    sea.rows = 11;
    // Lists the whole range of the 11 rows, 0 to 10, so no row is left with data. Changing the
    // number of rows means changing this list as well, or some land would remain.
    sea.omittedRows = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::string seaInput = Path("sea.mem");
    ASSERT_TRUE(WriteMeshFile(seaInput, sea));
    CommandResult nothing = Convert({"--format", "stl", "--no-sea", seaInput});
    // A solid of nothing is refused, unlike a wrl or glb model of nothing, which
    // ModelWithoutTrianglesIsNamed expects to be written with status 0.
    EXPECT_EQ(nothing.status, 1);
    EXPECT_EQ(nothing.err, "tarnquil-convert: " + seaInput +
                               ": cannot make a solid: every point is sea or without data, and "
                               "the sea is left out\n");
    EXPECT_FALSE(Exists(Path("sea.stl")));

    // Equal corner latitudes: a grid without horizontal extent.
    MeshOptions flat;
    flat.cols = 12;
    flat.rows = 11;
    flat.lat2 = flat.lat1;
    const std::string flatInput = Path("flat.mem");
    ASSERT_TRUE(WriteMeshFile(flatInput, flat));
    CommandResult refused = Convert({"--format", "stl", flatInput});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "tarnquil-convert: " + flatInput +
                               ": cannot make a solid: the grid has no horizontal extent (equal "
                               "corner latitudes, or fewer than two rows or columns)\n");
    EXPECT_FALSE(Exists(Path("flat.stl")));
}

// The VRML file's points as x, z pairs (km), in file order.
std::vector<std::pair<double, double>> VrmlGroundPoints(const std::string& vrml) {
    // Gives the points in file order, which is row by row, so the point below index k is at k plus
    // the number of columns; the test of equal corners depends on that. Height is read but
    // dropped.
    std::vector<std::pair<double, double>> points;
    const std::string::size_type begin = vrml.find("\tpoint [\n");
    const std::string::size_type end = vrml.find("\t]\n", begin);
    // 9 is the length of the searched "\tpoint [\n", so the stream starts with the first point's
    // line and stops before the closing bracket.
    std::istringstream lines(vrml.substr(begin + 9, end - begin - 9));
    std::string line;
    while (std::getline(lines, line)) {
        double x = 0, y = 0, z = 0;
        // sscanf stops after the third number and ignores what follows on the line, such as a
        // separating comma. A line without three numbers is passed over in silence, which is why
        // the callers check the number of points before they use them.
        if (std::sscanf(line.c_str(), " %lf %lf %lf", &x, &y, &z) == 3) points.push_back({x, z});
    }
    return points;
}

// A mesh file whose header corners have equal latitudes: the VRML file is what the format
// gives, every point at x = z = 0; a glb, simplified or not, is refused as the solid is, for
// want of extent, saying why, and --info says so with an extent of zero. Equal longitudes give
// square cells, and every format.
TEST_F(ConvertCommand, CornersOfEqualLatitudesHaveNoExtent) {
    MeshOptions flat;
    flat.cols = 12;
    flat.rows = 11;
    flat.lat2 = flat.lat1;
    const std::string input = Path("flat.mem");
    ASSERT_TRUE(WriteMeshFile(input, flat));
    const CommandResult vrml = Convert({input});
    EXPECT_EQ(vrml.status, 0) << vrml.err;
    const std::vector<std::pair<double, double>> points =
        VrmlGroundPoints(ReadWholeFile(Path("flat.wrl")));
    // The grid is smaller than the 80 points a side used by default, so its full 12x11 points are
    // written. ASSERT is needed because an empty list would let the loop below pass without
    // checking anything.
    ASSERT_EQ(points.size(), 12u * 11u);
    for (const auto& [x, z] : points) {
        // Exact comparison is right here: an extent of zero must give zero itself, not a small
        // remainder of rounding.
        EXPECT_EQ(x, 0.0);
        EXPECT_EQ(z, 0.0);
    }
    const std::string glbRefusal =
        "tarnquil-convert: " + input +
        ": cannot write: the model has no horizontal extent: the grid's corners have equal "
        "latitudes\n";
    // The three ways to a glb, the full grid, an error bound and a triangle budget, must end in
    // the same words. The first element spells out its type because the element type of the list
    // is deduced from it; the bare braces after it could not supply one.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, {"--max-error", "1"}, {"--max-triangles", "100"}}) {
        std::vector<std::string> arguments = {"--format", "glb", "-o", Path("flat.glb")};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(input);
        const CommandResult glb = Convert(arguments);
        EXPECT_EQ(glb.status, 1);
        EXPECT_EQ(glb.err, glbRefusal);
        EXPECT_FALSE(Exists(Path("flat.glb")));
    }
    const CommandResult info = Convert({"--info", "--max-error", "1", input});
    // --info succeeds for a grid that most formats refuse: the refusals are facts it reports, with
    // 0 bytes beside them, and not failures of its own.
    ASSERT_EQ(info.status, 0) << info.err;
    for (const char* line :
         {"extent-km: 0.000x0.000\n", "glb-bytes: 0\n", "stl-bytes: 0\n",
          "simplified-triangles: 0\n",
          "glb-refused: cannot write: the model has no horizontal extent: the grid's corners "
          "have equal latitudes\n",
          "stl-refused: cannot make a solid: the grid has no horizontal extent (equal corner "
          "latitudes, or fewer than two rows or columns)\n",
          "3mf-bytes: 0\n", "html-bytes: 0\n",
          "3mf-refused: cannot make a solid: the grid has no horizontal extent (equal corner "
          "latitudes, or fewer than two rows or columns)\n",
          "html-refused: cannot write: the model has no horizontal extent: the grid's corners "
          "have equal latitudes\n"}) {
        EXPECT_NE(info.out.find(line), std::string::npos) << line << info.out;
    }
    EXPECT_EQ(info.out.find("wrl-refused"), std::string::npos);

    MeshOptions narrow = flat;
    // The options are copied from flat, so the latitudes have to be set apart again before the
    // longitudes are made equal; otherwise both directions would be without extent.
    narrow.lat2 = DmsAngle{35, 5, 0};
    narrow.lon2 = narrow.lon1;
    const std::string squared = Path("narrow.mem");
    ASSERT_TRUE(WriteMeshFile(squared, narrow));
    for (const char* format : {"wrl", "glb", "stl"}) {
        const CommandResult run = Convert({"--format", format, squared});
        EXPECT_EQ(run.status, 0) << format << run.err;
    }
    const std::vector<std::pair<double, double>> cells =
        VrmlGroundPoints(ReadWholeFile(Path("narrow.wrl")));
    ASSERT_EQ(cells.size(), 12u * 11u);
    // Index 1 is the next point in the first row and index 12 the first point of the second row.
    // Both differences are taken from the first point, and the check below needs them positive,
    // since x and z fall in file order.
    const double across = cells[0].first - cells[1].first;
    const double down = cells[0].second - cells[12].second;
    EXPECT_GT(across, 0.1);
    // The coordinates were read back from decimal text, so the two sides of a cell agree to a
    // tolerance and not to the last bit. The check before it rules out the trivial agreement of
    // two zeros.
    EXPECT_NEAR(across, down, 1e-5);
    const std::string narrowInfo = Convert({"--info", squared}).out;
    EXPECT_EQ(narrowInfo.find("-refused"), std::string::npos) << narrowInfo;
}

// Islands in a sea that --no-sea leaves out, simplified within a budget too small for them:
// land points then lie under the sea triangles left out, and the converter says so on stderr
// and in --info; with the sea kept, or a budget that suffices, it says nothing of the kind.
TEST_F(ConvertCommand, LandABudgetLeavesOutIsTold) {
    MeshOptions sea;
    sea.cols = 40;
    sea.rows = 30;
    // -9999 marks sea in these heights. The grid starts as sea throughout, and the loop below puts
    // the islands into it.
    std::vector<int> heights(static_cast<std::size_t>(sea.cols * sea.rows), -9999);
    // Sixteen islands of a point each, scattered over the sea.
    for (int island = 0; island < 16; ++island) {
        // The remainders keep row within 2 to 27 and column within 2 to 37, so an island has at
        // least two points of sea between it and the border of the 40x30 grid. Island 4, for
        // example, lies at row 4 and column 10, index 170, with height 540.
        const int row = 2 + (island * 7) % 26;
        const int col = 2 + (island * 11) % 36;
        heights[static_cast<std::size_t>(row * sea.cols + col)] = 500 + 10 * island;
    }
    const std::string input = Path("islands.mem");
    {
        std::ofstream out(input, std::ios::binary);
        out << FormatMeshFile(sea, heights);
    }
    const std::string note =
        "tarnquil-convert: " + Path("islands.glb") +
        ": the budget of 10 triangles was spent before every land point was in the model; some "
        "lie under sea that --no-sea leaves out\n";
    // Ten triangles cannot reach sixteen separate points. The command still writes the model and
    // returns 0; the note is the sole sign that land is lacking.
    const CommandResult small =
        Convert({"--format", "glb", "--no-sea", "--max-triangles", "10", input});
    EXPECT_EQ(small.status, 0) << small.err;
    EXPECT_NE(small.err.find(note), std::string::npos) << small.err;
    const CommandResult info = Convert({"--info", "--no-sea", "--max-triangles", "10", input});
    EXPECT_NE(info.out.find("\nland-left-out: yes\n"), std::string::npos) << info.out;
    // Each set changes one condition of the run above: the sea is kept, the budget is large, or
    // there is an error bound in place of a budget. The note has to vanish in all three, so it
    // depends on the sea being left out and on the budget running out together.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--max-triangles", "10"},
          {"--no-sea", "--max-triangles", "100000"},
          {"--no-sea", "--max-error", "1"}}) {
        SCOPED_TRACE(options[0] + " " + options[1]);
        std::vector<std::string> arguments = {"--format", "glb"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(input);
        const CommandResult run = Convert(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("land point"), std::string::npos) << run.err;
        // Removes "--format" and "glb", the first two arguments, and puts --info in their place,
        // so the figures are asked for with the same simplification options and input as the file
        // just written.
        arguments.erase(arguments.begin(), arguments.begin() + 2);
        arguments.insert(arguments.begin(), "--info");
        EXPECT_EQ(Convert(arguments).out.find("land-left-out"), std::string::npos);
    }
}

// Tiles: one file each, named by column and row, those wholly at sea left out and said; the
// files are the sizes --info gives them.
TEST_F(ConvertCommand, TilesAreWrittenOneFileEachAndTheSeasAreSaid) {
    // Sea in the northern half (rows without data lie at the sea marker), land in the south.
    MeshOptions options;
    options.cols = 30;
    options.rows = 20;
    // Row 0 is the northernmost, so these eleven rows cover the upper tiles of a 2x2 division
    // completely. The tile names give the column first and then the row: 1-1 and 2-1 are the two
    // northern tiles.
    options.omittedRows = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::string input = Path("half.mem");
    ASSERT_TRUE(WriteMeshFile(input, options));
    // --size is the grid's own size, so the points are used as they are and the lower edge of the
    // sea stays where the omitted rows put it. The same options serve the --info run and the
    // writing run, whose figures must agree.
    const std::vector<std::string> tiles = {"--tiles", "2x2", "--no-sea", "--size", "30x20"};
    std::vector<std::string> info = tiles;
    info.insert(info.end(), {"--info", input});
    const CommandResult figures = Convert(info);
    ASSERT_EQ(figures.status, 0) << figures.err;
    EXPECT_NE(figures.out.find("stl-tiles: 2x2\n"), std::string::npos);
    EXPECT_NE(figures.out.find("stl-tile-1-1: at sea, not written\n"), std::string::npos);
    EXPECT_NE(figures.out.find("stl-tile-2-1: at sea, not written\n"), std::string::npos);
    std::vector<std::string> write = tiles;
    write.insert(write.end(), {"-o", Path("t.stl"), input});
    const CommandResult run = Convert(write);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string expected;
    for (const char* name : {"1-2", "2-2"}) {
        const std::string path = Path(std::string("t-") + name + ".stl");
        const std::string bytes = ReadWholeFile(path);
        // A binary STL file is an 80-byte header, a 4-byte facet count and 50 bytes for a facet,
        // so the facet count follows from the size: 5084 bytes would be (5084 - 84) / 50 = 100
        // facets. The reported figures are thus checked against the file itself.
        const std::string line = std::string("stl-tile-") + name + ": " +
                                 std::to_string(bytes.size()) + " bytes, " +
                                 std::to_string((bytes.size() - 84) / 50) + " facets, 1 part, ";
        EXPECT_NE(figures.out.find(line), std::string::npos) << line << "\n" << figures.out;
        expected += "tarnquil-convert: wrote " + path + " (tile " + name + " of 2x2, " +
                    std::to_string((bytes.size() - 84) / 50) + " facets)\n";
    }
    EXPECT_FALSE(Exists(Path("t-1-1.stl")));
    EXPECT_FALSE(Exists(Path("t-2-1.stl")));
    // The name given with -o serves as a pattern: the tile's column and row go before the
    // extension, as in t-1-2.stl, and no file of the plain name appears. The messages still use
    // the plain name for the model as a whole.
    EXPECT_FALSE(Exists(Path("t.stl")));
    expected += "tarnquil-convert: " + Path("t.stl") +
                ": tiles wholly at sea, not written: 1-1, 2-1\n"
                "tarnquil-convert: wrote 2 tiles of " +
                Path("t.stl") + " (30x20) from " + input + "\ntarnquil-convert: " + Path("t.stl") +
                ": the solid has 2 parts: the sea and points without data are left out\n";
    // The order is part of what is checked: the tiles written, then those at sea, then the
    // summary, then the note on the sea. Each of the two tiles has one part, hence the 2 parts in
    // the last line.
    EXPECT_EQ(run.err, expected);

    // More tiles than cells: nothing written.
    const CommandResult refused =
        Convert({"--tiles", "40x1", "--size", "30x20", "-o", Path("many.stl"), input});
    // 40x1 lies within the 1 to 100 that --tiles accepts, so the arguments alone are in order.
    // Only the loaded grid shows that its 30 columns of points make just 29 cells, which is why
    // the status is 1 and not 2.
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "tarnquil-convert: " + input + ": cannot make 40 x 1 tiles of 29 x 19 cells\n");
    EXPECT_FALSE(Exists(Path("many-1-1.stl")));
}

// Options that do less than they seem to are named on stderr, and the conversion goes ahead
// as asked.
TEST_F(ConvertCommand, NotesSayWhatAnOptionDoesNotDo) {
    const std::string input = Mesh("in.mem", 12, 11);
    const std::string textureNote =
        "tarnquil-convert: --texture without --texcoords: no texture is written\n";
    const struct {
        std::vector<std::string> arguments;
        std::string written;
        std::string note;  // what stderr holds before the "wrote" line
        const char* start;
    } cases[] = {
        {{"--texture", "relief.png"}, "in.wrl", textureNote, "#VRML V1.0 ascii\n"},
        {{"--texture", "relief.png", "--format", "glb"}, "in.glb", textureNote, "glTF"},
        {{"--texture", "relief.png", "--texcoords"}, "in.wrl", "", "#VRML V1.0 ascii\n"},
        {{"--format", "glb", "-o", Path("x.stl")},
         "x.stl",
         "tarnquil-convert: " + Path("x.stl") +
             ": the name's extension and --format glb differ; writing glb\n",
         "glTF"},
        {{"--format", "stl", "-o", Path("x.WRL")},
         "x.WRL",
         "tarnquil-convert: " + Path("x.WRL") +
             ": the name's extension and --format stl differ; writing stl\n",
         "tarnquil "},
        // A name with no model extension, or the format's own, is no contradiction.
        {{"--format", "glb", "-o", Path("x.model")}, "x.model", "", "glTF"},
        {{"--format", "glb", "-o", Path("y.GLB")}, "y.GLB", "", "glTF"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back(input);
        const CommandResult run = Convert(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string written = Path(c.written);
        // The comparison covers the whole text, so a case with an empty note also shows that
        // nothing is said when the options and the name agree.
        EXPECT_EQ(run.err,
                  c.note + "tarnquil-convert: wrote " + written + " (12x11) from " + input + "\n");
        EXPECT_EQ(ReadWholeFile(written).rfind(c.start, 0), 0u) << c.written;
        // Two cases write in.wrl. Without the removal, the later one could find its first bytes in
        // the file left by the earlier one.
        std::remove(written.c_str());
    }
}

// A model of nothing but sea, with --no-sea, is written as asked (no triangle, status 0), and
// the converter says why it is empty; one with land says nothing of the kind.
TEST_F(ConvertCommand, ModelWithoutTrianglesIsNamed) {
    MeshOptions sea;
    sea.cols = 12;
    sea.rows = 11;
    const std::string allSea = Path("sea.mem");
    // The sea is written as explicit markers here, whereas
    // StlSaysWhatDoesNotApplyAndWhatCannotBeMade leaves the rows out of the file.
    std::vector<int> heights(static_cast<std::size_t>(sea.cols * sea.rows), -9999);
    {
        std::ofstream out(allSea, std::ios::binary);
        out << FormatMeshFile(sea, heights);
    }
    const std::string land = Mesh("land.mem", 12, 11);
    for (const char* format : {"wrl", "glb"}) {
        const std::string output = Path(std::string("sea.") + format);
        const CommandResult run = Convert({"--no-sea", "--format", format, allSea});
        // An empty wrl or glb file is still a valid answer to --no-sea, so the run succeeds and
        // the explanation comes after the "wrote" line.
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "tarnquil-convert: wrote " + output + " (12x11) from " + allSea +
                               "\n"
                               "tarnquil-convert: " +
                               output +
                               ": the model has no triangles: every point is sea or without "
                               "data, and --no-sea leaves those out\n");
        EXPECT_TRUE(Exists(output)) << format;
        // The same options on a mesh with land show that the explanation follows from the empty
        // model and not from --no-sea as such.
        const CommandResult landRun = Convert({"--no-sea", "--format", format, land});
        EXPECT_EQ(landRun.err.find("no triangles"), std::string::npos) << format;
    }
}

TEST_F(ConvertCommand, WritesWhatTheDialogWrites) {
    const std::string input = Mesh("sheet.mem", 120, 90);
    // These settings differ from the defaults, with azimuth 0 and altitude 90 at the ends of their
    // ranges, so an option that is parsed but not passed on changes the file and is noticed.
    OutputOptions full;
    full.intensity = 7;
    full.azimuth = 0;
    full.altitude = 90;
    full.exaggeration = 2.5;
    full.outCols = 30;
    full.outRows = 20;
    // The command is given "/some/folder/relief.gif"; the bare name here states that the folder
    // must not reach the model.
    full.textureName = "relief.gif";
    full.writeTexCoords = true;
    full.hypsometric = true;
    full.writeNormals = true;
    full.writeSea = false;
    OutputOptions defaults;  // 100, 180, 30, 1.0, all sea, no lists
    // 80 a side is what the command takes for a larger grid when no --size is given, and this
    // 120x90 mesh exceeds it both ways.
    defaults.outCols = 80;
    defaults.outRows = 80;
    OutputOptions third = defaults;
    third.exaggeration = 0.3;  // the double nearest 0.3, as the dialog reads "0.3" back
    third.intensity = 0;
    third.outCols = 10;  // 5 is raised to 10
    third.outRows = 90;  // 2000 is lowered to 1000, then to the grid's 90
    third.textureName = "地図.gif";
    third.writeTexCoords = true;
    // Full-width digits, a full-width 'ｘ' and a full-width plus sign must be read like their ASCII
    // forms, with the limits applied afterwards: 1000 rows become 90.
    OutputOptions fullWidth = defaults;  // sizes typed as a Japanese input method types them
    fullWidth.outCols = 30;
    fullWidth.outRows = 90;  // 1000 lowered to the grid's 90
    OutputOptions driveFolder = defaults;
    driveFolder.textureName = "relief.gif";
    driveFolder.writeTexCoords = true;
    const struct {
        std::vector<std::string> arguments;
        OutputOptions options;
    } cases[] = {
        {{"--size", "30x20", "--intensity", "7", "--azimuth", "0", "--altitude", "90",
          "--exaggeration", "2.5", "--texture", "/some/folder/relief.gif", "--texcoords",
          "--hypsometric", "--normals", "--no-sea"},
         full},
        {{}, defaults},
        {{"--size=5x2000", "--exaggeration=0.3", "--intensity=0", "--texture=地図.gif",
          "--texcoords"},
         third},
        {{"--size", "３０ｘ１０００"}, fullWidth},
        {{"--size=＋３０X１０００"}, fullWidth},
        // A drive and folders of either kind are dropped, as the dialog drops them.
        {{"--texture", "C:\\maps\\relief.gif", "--texcoords"}, driveFolder},
        {{"--texture=D:relief.gif", "--texcoords"}, driveFolder},
        {{"--texture", "tex/maps\\relief.gif", "--texcoords"}, driveFolder},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back(input);
        CommandResult run = Convert(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string written = ReadWholeFile(Path("sheet.wrl"));
        // Written as a comparison inside EXPECT_TRUE because EXPECT_EQ would print both models,
        // thousands of lines, on a difference.
        EXPECT_TRUE(written == DialogFile(input, c.options)) << "differs from the dialog's file";
        // Counts the points independently of DialogFile, so a mistake in the size shared by both
        // routes would still show.
        EXPECT_EQ(PointCount(written), c.options.outCols * c.options.outRows);
        // The report must give the size actually written, after the limits: "5x2000" is reported
        // as 10x90.
        EXPECT_EQ(run.err, "tarnquil-convert: wrote " + Path("sheet.wrl") + " (" +
                               std::to_string(c.options.outCols) + "x" +
                               std::to_string(c.options.outRows) + ") from " + input + "\n");
    }
}

TEST_F(ConvertCommand, ExaggerationIsTheNumberTheDialogShows) {
    // 0.3 is written as the double nearest 0.3, not 3 * 0.1 (which differs in the last bit).
    const std::string input = Mesh("steep.mem", 40, 40, 3);
    // The trailing zero is deliberate: "0.30" has to be read as the same number as "0.3". No
    // --size is needed, since 40x40 lies below the default of 80 a side.
    ASSERT_EQ(Convert({"--exaggeration", "0.30", input}).status, 0);
    const std::string written = ReadWholeFile(Path("steep.wrl"));
    OutputOptions options;
    options.outCols = 40;
    options.outRows = 40;
    // Goes the way the number takes in the dialog: a count of tenths becomes text and the text is
    // read back. Multiplying instead, 3 * 0.1, gives 0.30000000000000004, and the exact comparison
    // below would fail.
    options.exaggeration = LeadingDecimal(FormatExaggeration(3));
    EXPECT_EQ(options.exaggeration, 0.3);
    EXPECT_TRUE(written == DialogFile(input, options)) << "differs from the dialog's file";
}

TEST_F(ConvertCommand, SeveralInputsEachBesideItself) {
    const std::string first = Mesh("first.mem", 20, 15);
    const std::string second = Mesh("second.mem", 200, 150, 2);
    const std::string missing = Path("missing.mem");
    const std::string rejected = Path("rejected.mem");
    {
        std::ofstream bad(rejected);
        bad << std::string(23, ' ') << "  9 10\n";  // 9 points per row
    }
    // The two bad inputs stand between two good ones, so the second good one is converted only if
    // a failure does not end the run. The status still becomes 1 for the whole command, and the
    // messages follow the order of the arguments.
    CommandResult run = Convert({first, missing, rejected, second});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tarnquil-convert: wrote " + Path("first.wrl") + " (20x15) from " + first +
                           "\n"
                           "tarnquil-convert: " +
                           missing +
                           ": cannot open: No such file or directory\n"
                           "tarnquil-convert: " +
                           rejected +
                           ": neither an elevation mesh file nor a DEM document (header "
                           "rejected)\n"
                           "tarnquil-convert: wrote " +
                           Path("second.wrl") + " (80x80) from " + second + "\n");
    // The first mesh keeps its own 20x15 points because it is below the default size; the second,
    // 200x150, is brought down to 80x80.
    EXPECT_EQ(PointCount(ReadWholeFile(Path("first.wrl"))), 20 * 15);
    EXPECT_EQ(PointCount(ReadWholeFile(Path("second.wrl"))), 80 * 80);
    EXPECT_FALSE(Exists(Path("missing.wrl")));
    EXPECT_FALSE(Exists(Path("rejected.wrl")));
    // All good: status 0.
    EXPECT_EQ(Convert({first, second}).status, 0);
}

TEST_F(ConvertCommand, ExplicitOutputAndUnwritableDestination) {
    const std::string input = Mesh("in.mem", 12, 11);
    CommandResult run = Convert({"-o", Path("chosen"), input});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(Exists(Path("chosen")));  // no extension is added
    EXPECT_FALSE(Exists(Path("in.wrl")));

    const std::string nowhere = Path("no/such/folder/out.wrl");
    run = Convert({"--output", nowhere, input});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "tarnquil-convert: " + nowhere + ": cannot write: No such file or directory\n");

    // An input that would be replaced by its own output is refused.
    run = Convert({"-o", input, input});
    // The check has to come before the destination is touched. The status is 1, not 2: the
    // arguments are well formed, and what fails is writing to that file.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tarnquil-convert: " + input + ": cannot write: it is the input\n");
    // The mesh file still starts with its own header digits, so the refused run neither emptied
    // nor replaced it.
    EXPECT_EQ(ReadWholeFile(input).substr(0, 6), "523950");
}

TEST_F(ConvertCommand, FailedWriteLeavesExistingFileUntouched) {
    const std::string input = Mesh("big.mem", 300, 300);
    const std::string output = Path("big.wrl");
    {
        std::ofstream old(output);
        old << "an earlier model";
    }
    // Kept so that the old limit can be put back. Convert runs inside the test's process, so the
    // lowered limit would otherwise hold for whatever this process writes later.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit, rlim_cur, is lowered. An ordinary process may raise that again up to
    // its hard limit, but could not undo a lowered hard limit.
    struct rlimit limited = saved;
    limited.rlim_cur = 100 * 1024;  // the input fits, the output does not
    // Crossing the file size limit raises SIGXFSZ, whose default action ends the process, here the
    // test runner. With the signal ignored, the write fails with EFBIG instead, which is the "File
    // too large" expected below.
    auto previous = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // 300x300 points with normals make the output far larger than the 100 KiB allowed, so the
    // failure comes in the middle of writing. The limit and the signal's action are restored
    // before the checks, so a failing check cannot leave them changed.
    CommandResult run = Convert({"--size", "300x300", "--normals", input});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tarnquil-convert: " + output + ": cannot write: File too large\n");
    // Old content that is complete shows that the new model is not written over the destination as
    // it is produced.
    EXPECT_EQ(ReadWholeFile(output), "an earlier model");
}

// Checks that the statuses Convert returns are also those the program itself ends with, which a
// run inside this process cannot show.
TEST_F(ConvertCommand, ProgramExitStatus) {
    const std::string input = Mesh("in.mem", 12, 11);
    const std::string program = TARNQUIL_CONVERT;
    const auto status = [&](const std::string& arguments) {
        const int raw =
            std::system((program + " " + arguments + " 2>/dev/null >/dev/null").c_str());
        // system returns a wait status, not an exit code, so it has to be unpacked: an exit code
        // of 2 is usually the raw value 512. A run ended by a signal has no exit code and gives
        // -1, which matches none of the expected values.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    EXPECT_EQ(status("--version"), 0);
    EXPECT_EQ(status("'" + input + "'"), 0);
    EXPECT_TRUE(Exists(Path("in.wrl")));
    EXPECT_EQ(status("'" + Path("absent.mem") + "'"), 1);
    EXPECT_EQ(status("--azimuth 999 '" + input + "'"), 2);
}

// The converter ended by a signal while it writes a large model: the temporary file is gone
// and the earlier model is intact.
TEST_F(ConvertCommand, SignalMidWriteLeavesNoTemporary) {
    // Nearly a million points, together with normals and texture coordinates, make the writing
    // last long enough for a signal to arrive before it is finished.
    const std::string input = Mesh("big.mem", 999, 999);
    const std::string output = Path("big.wrl");
    // The child is a new process in each round, and the earlier model is written anew, so the
    // three signals are tested independently of one another.
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        {
            std::ofstream old(output);
            old << "an earlier model";
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Whatever the test runner ignores, the converter starts with the default actions.
            for (int s : {SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
            std::freopen("/dev/null", "w", stderr);
            ::execl(TARNQUIL_CONVERT, TARNQUIL_CONVERT, "--size", "1000x1000", "--normals",
                    "--texcoords", "-o", output.c_str(), input.c_str(),
                    static_cast<char*>(nullptr));
            // Reached only if execl fails. _Exit leaves without running exit handlers or flushing
            // buffers copied from the parent, so the child cannot repeat the test runner's output.
            std::_Exit(127);
        }
        // The signal goes as soon as the temporary file is there.
        bool seen = false;
        // Polls about once a millisecond for up to 60000 rounds, roughly a minute, and stops once
        // a name with a leading dot appears. A fixed delay would be too short on one machine and
        // too long on another.
        for (int wait = 0; wait < 60000 && !seen; ++wait) {
            for (const std::string& name : FilesIn(folder_)) seen |= name[0] == '.';
            if (!seen) ::usleep(1000);
        }
        // A non-fatal check, so that the signal is still sent and the child still collected when
        // the temporary file was not seen; returning here would leave the child running.
        EXPECT_TRUE(seen);
        ::kill(child, signalNumber);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The converter must end by the signal itself, not by an ordinary exit after cleaning up,
        // so that a calling shell can tell that it was interrupted.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
        // An exact list of the folder shows the temporary file gone whatever its name was, and
        // nothing else added.
        EXPECT_EQ(FilesIn(folder_), (std::vector<std::string>{"big.mem", "big.wrl"}));
        EXPECT_EQ(ReadWholeFile(output), "an earlier model");
    }
}

// Pipes and devices named by -o are written into, never replaced.
TEST_F(ConvertCommand, OutputToTheNullDevice) {
    const std::string input = Mesh("in.mem", 12, 11);
    const CommandResult run = Convert({"-o", "/dev/null", input});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "tarnquil-convert: wrote /dev/null (12x11) from " + input + "\n");
    struct stat status {};
    // lstat looks at the entry itself without following a link, so the check below sees whatever
    // now stands at that path. Writing beside it and renaming over it would leave a regular file
    // in place of the character device.
    ASSERT_EQ(::lstat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

// A pipe, standard input and a device are each read through once; what cannot be a whole mesh
// file is reported for what it is, and nothing is written for it.
TEST_F(ConvertCommand, InputsThatAreNotPlainFiles) {
    const std::string input = Mesh("in.mem", 30, 20);
    const std::string text = ReadWholeFile(input);
    // The same mesh read from a plain file sets the bytes that the pipe and standard input must
    // reproduce.
    ASSERT_EQ(Convert({"-o", Path("plain.wrl"), input}).status, 0);
    const std::string expected = ReadWholeFile(Path("plain.wrl"));

    const std::string fifo = Path("in.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until it is opened for reading, so the writer needs a
    // thread of its own while Convert reads on this one. The bytes can be taken from the pipe
    // once, so a reader that went back to the start would not get them again.
    std::thread feeder([&] {
        std::ofstream out(fifo, std::ios::binary);
        out << text;
    });
    const CommandResult fromFifo = Convert({"-o", Path("fifo.wrl"), fifo});
    // Joined before the checks: destroying a std::thread that is still joinable ends the whole
    // program, and the thread uses fifo and text by reference.
    feeder.join();
    EXPECT_EQ(fromFifo.status, 0) << fromFifo.err;
    EXPECT_TRUE(ReadWholeFile(Path("fifo.wrl")) == expected);

    // The real program, with standard input from the file, and on an endless device (the
    // test's time limit guards against a hang).
    const std::string program = TARNQUIL_CONVERT;
    const std::string errors = Path("errors.txt");
    // Standard error goes to a file that the shell empties at each run, so the file holds the
    // messages of the latest run alone.
    const auto run = [&](const std::string& arguments) {
        const int raw = std::system((program + " " + arguments + " 2>'" + errors + "'").c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    EXPECT_EQ(run("-o '" + Path("stdin.wrl") + "' /dev/stdin <'" + input + "'"), 0);
    EXPECT_TRUE(ReadWholeFile(Path("stdin.wrl")) == expected);
    // /dev/zero delivers zero bytes without end and without a line end. Waiting for the end of the
    // line or of the file would not finish, so the reader must give up at a line length no mesh
    // file reaches.
    EXPECT_EQ(run("-o '" + Path("zero.wrl") + "' /dev/zero"), 1);
    EXPECT_EQ(ReadWholeFile(errors),
              "tarnquil-convert: /dev/zero: line longer than any elevation mesh file\n");
    EXPECT_FALSE(Exists(Path("zero.wrl")));

    const std::string truncated = Path("truncated.mem");
    {
        std::ofstream out(truncated, std::ios::binary);
        // Half the text keeps the header, and with it the promise of 20 rows, but not the rows
        // themselves. The load must fail rather than fill the gap.
        out << text.substr(0, text.size() / 2);
    }
    const CommandResult cut = Convert({truncated});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, "tarnquil-convert: " + truncated + ": file ends before its last row\n");
    EXPECT_FALSE(Exists(Path("truncated.wrl")));
}

// A height field of "3e42 " is 3e38 km, a float; ten times that is not, and is written as the
// largest float so that float readers accept every number.
TEST_F(ConvertCommand, ExaggeratedHeightsAreFloats) {
    const std::string input = Mesh("huge.mem", 12, 11);
    std::string text = ReadWholeFile(input);
    // The header is the first line, so the first row of heights begins just after its line end.
    const std::string::size_type firstRow = text.find('\n') + 1;
    // Skips the 9 characters that open a row and overwrites the first height field, which is 5
    // characters wide. The replacement has the same length, blank included, so the columns after
    // it do not move.
    text.replace(firstRow + 9, 5, "3e42 ");
    {
        std::ofstream out(input, std::ios::binary);
        out << text;
    }
    ASSERT_EQ(Convert({"--exaggeration", "10", input}).status, 0);
    const std::string written = ReadWholeFile(Path("huge.wrl"));
    const std::string::size_type begin = written.find("point [\n");
    const std::string::size_type end = written.find("\t]", begin);
    // 8 is the length of the searched "point [\n", which starts after the tab, unlike the 9 in
    // VrmlGroundPoints.
    std::istringstream points(written.substr(begin + 8, end - begin - 8));
    std::string line;
    int heights = 0;
    double highest = 0.0;
    while (std::getline(points, line)) {
        double x = 0, y = 0, z = 0;
        // Strict here, where VrmlGroundPoints skips lines: a height written as "inf" or in another
        // odd form must not be passed over, and a line that lacks three numbers ends the test.
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf", &x, &y, &z), 3) << line;
        highest = std::max(highest, y);
        ++heights;
    }
    EXPECT_EQ(heights, 12 * 11);
    // The exaggerated height would be 3e39 km, beyond the largest float of about 3.4e38. The
    // comparison is exact, so the decimal text must carry enough digits to read back as that float
    // and must not be rounded above it.
    EXPECT_EQ(highest, static_cast<double>(std::numeric_limits<float>::max()));
}

// 基盤地図情報 DEM downloads: a zip of tiles is one model; --merge joins separate inputs into
// one, the same model whichever way the tiles arrive.
TEST_F(ConvertCommand, DemInputsMakeOneModel) {
    // Makes a document of 20x15 points for one mesh code. The two tiles get different first
    // values, 100 and 300, so exchanging them would change the model's bytes.
    auto tile = [](const std::string& meshCode, double first) {
        DemXmlParts parts;
        parts.meshCode = meshCode;
        parts.cols = 20;
        parts.rows = 15;
        parts.tuples = LandTuples(20 * 15, first, 0.5);
        return DemXml(parts);
    };
    // The two codes name neighbouring tiles, the second to the east, so together they form one
    // grid of 40x15 points without a gap.
    const std::string west = tile("52387400", 100);
    const std::string east = tile("52387401", 300);
    const std::string zip = Path("FG-GML-5238-74-DEM5A.zip");
    WriteBytes(zip, ZipBytes({{"FG-GML-5238-74-00-DEM5A.xml", west},
                              {"FG-GML-5238-74-01-DEM5A.xml", east}}));
    const std::string westFile = Path("west.xml");
    const std::string eastFile = Path("east.zip");
    WriteBytes(westFile, west);
    WriteBytes(eastFile, ZipBytes({{"east.xml", east}}));

    CommandResult run = Convert({"--normals", zip});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "tarnquil-convert: wrote " + Path("FG-GML-5238-74-DEM5A.wrl") +
                           " (40x15) from " + zip + "\n");
    const std::string fromZip = ReadWholeFile(Path("FG-GML-5238-74-DEM5A.wrl"));
    EXPECT_EQ(PointCount(fromZip), 40 * 15);

    // The inputs come in the reverse order, and one is a bare document while the other is zipped.
    // The place of a tile must follow from its mesh code, or the bytes would differ from those
    // made from the single zip.
    run = Convert({"--normals", "--merge", "-o", Path("merged.wrl"), eastFile, westFile});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "tarnquil-convert: wrote " + Path("merged.wrl") + " (40x15) from " +
                           eastFile + " and 1 more\n");
    EXPECT_EQ(ReadWholeFile(Path("merged.wrl")), fromZip);

    // Without --merge each input is a model of its own, beside itself.
    run = Convert({westFile, eastFile});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(PointCount(ReadWholeFile(Path("west.wrl"))), 20 * 15);
    EXPECT_EQ(PointCount(ReadWholeFile(Path("east.wrl"))), 20 * 15);

    // --merge without -o names the model after the first input.
    EXPECT_EQ(Convert({"--merge", westFile, eastFile}).status, 0);
    // The same west.wrl was written a moment ago with 300 points; 600 now shows that the merged
    // model replaced it.
    EXPECT_EQ(PointCount(ReadWholeFile(Path("west.wrl"))), 40 * 15);
}

TEST_F(ConvertCommand, DemRefusalsWriteNothing) {
    DemXmlParts parts;
    // The first line is valid and the second has a word where the number belongs, so the refusal
    // comes after some points have been read. The line number in the message counts lines of the
    // whole document, not of this list.
    parts.tuples = "地表面,12.5\r\n地表面,twelve\r\n";
    const std::string bad = Path("bad.xml");
    WriteBytes(bad, DemXml(parts));
    const std::string empty = Path("empty.zip");
    WriteBytes(empty, ZipBytes({{"readme.txt", "no elevation here"}}));
    const std::string mesh = Mesh("sheet.mem", 12, 11);
    // Two inputs that fail for different reasons show that each gets its own message; the second
    // is still tried after the first has failed.
    CommandResult run = Convert({bad, empty});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tarnquil-convert: " + bad +
                           ": line 18: \"地表面,twelve\" is not a label and a number\n"
                           "tarnquil-convert: " +
                           empty + ": no DEM (基盤地図情報 数値標高モデル) in the zip archive\n");
    // One bad input among those to be merged stops the whole model; the good mesh is not written
    // on its own in its place.
    run = Convert({"--merge", "-o", Path("merged.wrl"), bad, mesh});
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(Exists(Path("bad.wrl")));
    EXPECT_FALSE(Exists(Path("empty.wrl")));
    EXPECT_FALSE(Exists(Path("merged.wrl")));
}

// Each way a load fails has its own words.
TEST_F(ConvertCommand, LoadFailuresSayWhy) {
    const std::string input = Mesh("in.mem", 12, 11);
    const std::string text = ReadWholeFile(input);
    const std::string headerOnly = Path("header-only.mem");
    {
        std::ofstream out(headerOnly, std::ios::binary);
        // Keeps the header with its line end and nothing after it, so the header is accepted and
        // the failure comes at the first row.
        out << text.substr(0, text.find('\n') + 1);
    }
    const std::string empty = Path("empty.mem");
    std::ofstream(empty, std::ios::binary).close();
    const std::string prose = Path("notes.txt");
    std::ofstream(prose, std::ios::binary) << "Hakone, 2026\r\nnothing to see here\r\n";
    // A source of memory that returns null for whatever size is asked, which brings about the
    // failure without using up real memory. The second function has nothing to give back. The
    // object is static because its address is handed over, and so it has to outlive the calls that
    // use it.
    static const GridBlockSource refusing{[](std::size_t) -> void* { return nullptr; },
                                          [](void*) {}};
    const struct {
        std::string input;
        bool refuseMemory;
        std::string message;
    } cases[] = {
        {Path("missing.mem"), false, "cannot open: No such file or directory"},
        // A folder is read as elevation tiles; this one holds none.
        {folder_, false, "holds no elevation tiles ({z}/{x}/{y}.png or .txt)"},
        {headerOnly, false, "file ends before its last row"},
        {input, true, "not enough memory"},
        // Neither kind: what the input is cannot be told, so the message names both.
        {empty, false, "neither an elevation mesh file nor a DEM document (header rejected)"},
        {prose, false, "neither an elevation mesh file nor a DEM document (header rejected)"},
    };
    for (const auto& c : cases) {
        // Installed for the one case that asks for it; a null pointer stands for the ordinary
        // source. It is taken out again straight after the run, before the checks, because the
        // setting lies outside this test and would affect later loads.
        SetGridBlockSource(c.refuseMemory ? &refusing : nullptr);
        // An explicit output keeps the results in one known place, even for the input that is the
        // test's folder itself, whose default output would lie outside that folder.
        const CommandResult run = Convert({"-o", Path("out.wrl"), c.input});
        SetGridBlockSource(nullptr);
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_EQ(run.err, "tarnquil-convert: " + c.input + ": " + c.message + "\n");
        EXPECT_FALSE(Exists(Path("out.wrl"))) << c.message;
    }
}

TEST_F(ConvertCommand, SimplifiesFromEveryPointAndColoursByHeight) {
    // 120 x 90 points: more than the 80 a side proposed when no --size is given.
    const std::string input = Mesh("in.mem", 120, 90);
    // Simplification starts from the full 120x90 points unless --size says otherwise, while a
    // plain grid is cut to 80x80. The last two cases carry an option their format cannot use: it
    // is named in a note, and the grid is written as if it had not been given.
    const struct {
        std::vector<std::string> arguments;
        std::string size;  // as the report line shows it
        std::string note;  // what comes before the report line
        bool simplified;
    } cases[] = {
        {{"--format", "glb", "--max-error", "1", input}, "120x90", "", true},
        {{"--format", "stl", "--max-triangles", "500", input}, "120x90", "", true},
        {{"--format", "glb", "--max-error", "1", "--size", "60x45", input}, "60x45", "", true},
        {{"--max-error", "1", input},
         "80x80",
         "tarnquil-convert: --max-error and --max-triangles apply to glb, STL, 3MF and the page: "
         "VRML keeps the grid\n",
         false},
        {{"--format", "stl", "--colors", input},
         "80x80",
         "tarnquil-convert: --colors applies to glb, 3MF and the page only: STL has no colour\n",
         false},
    };
    for (const auto& c : cases) {
        const std::string joined = c.arguments[1] + " " + c.arguments[2];
        SCOPED_TRACE(joined);
        const CommandResult run = Convert(c.arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.rfind(c.note + "tarnquil-convert: wrote ", 0), 0u) << run.err;
        // The size is followed either by ")" or by the start of the simplification report, so the
        // same search checks the size and which of the two kinds of report was printed.
        EXPECT_NE(run.err.find(" (" + c.size + (c.simplified ? ", simplified to " : ")")),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("largest vertical error ") != std::string::npos, c.simplified);
    }

    // A budget reached first reports the error it left; a bound reached first stays within it.
    const CommandResult budget =
        Convert({"--format", "glb", "--max-error", "0.01", "--max-triangles", "100", input});
    // The number follows the 23 characters of "largest vertical error ", and atof stops at the
    // first character that is not part of it. The count of triangles is read in the same way after
    // the 14 characters of "simplified to ".
    const std::size_t at = budget.err.find("largest vertical error ");
    ASSERT_NE(at, std::string::npos) << budget.err;
    // The budget of 100 triangles is far too small for a bound of 0.01 m on this terrain, so the
    // error left must exceed the bound while the count stays within the budget.
    EXPECT_GT(std::atof(budget.err.c_str() + at + 23), 0.01) << budget.err;
    const std::size_t count = budget.err.find("simplified to ");
    ASSERT_NE(count, std::string::npos);
    EXPECT_LE(std::atoll(budget.err.c_str() + count + 14), 100) << budget.err;
    // ... and says which budget stopped it short of the bound.
    EXPECT_NE(budget.err.find(": the budget of 100 triangles was spent before every point was "
                              "within 0.01 m\n"),
              std::string::npos)
        << budget.err;
    EXPECT_EQ(Convert({"--format", "glb", "--max-error", "1", input}).err.find("budget"),
              std::string::npos);

    // --info tells of both: the uniform grid the VRML file keeps and the glb simplified from
    // every point, each format's bytes those of the file then written.
    const CommandResult info = Convert({"--info", "--format", "glb", "--max-error", "1", input});
    ASSERT_EQ(info.status, 0) << info.err;
    // Both files are really written so that the sizes --info foretells can be compared with them.
    // --max-error is given for the VRML file too, where it changes nothing but the notes.
    ASSERT_EQ(Convert({"--max-error", "1", "-o", Path("uniform.wrl"), input}).status, 0);
    ASSERT_EQ(
        Convert({"--format", "glb", "--max-error", "1", "-o", Path("every.glb"), input}).status, 0);
    // The ceiling of the simplification's cost comes first, known before it starts: every
    // triangle of the grid here (the default ceiling is far above), and the memory of that.
    OutputOptions every;
    every.outCols = 120;
    every.outRows = 90;
    // The grid has 119 x 89 cells of two triangles, which makes 21182 as the ceiling, far below
    // the default budget. The two sizes stand side by side because the VRML file keeps the reduced
    // grid while the glb is simplified from the full one.
    const std::string facts[] = {
        "output-size: 80x80",
        "simplified-size: 120x90",
        "simplify-ceiling-triangles: " + std::to_string(2 * 119 * 89),
        "simplify-ceiling-bytes: " + std::to_string(SimplifiedMeshCost(every, 120, 90).bytes),
        "wrl-bytes: " + std::to_string(ReadWholeFile(Path("uniform.wrl")).size()),
        "glb-bytes: " + std::to_string(ReadWholeFile(Path("every.glb")).size())};
    for (const std::string& fact : facts)
        EXPECT_NE(info.out.find("\n" + fact + "\n"), std::string::npos) << fact << "\n" << info.out;
}

TEST_F(ConvertCommand, BadRampFilesAreRefusedBeforeAnythingIsWritten) {
    const std::string input = Mesh("in.mem", 12, 11);
    const std::string ramp = Path("ramp.txt");
    std::ofstream(ramp) << "# layer tints\n0 10 20 30\n100 10 20\n";
    const CommandResult bad = Convert({"--format", "glb", "--colors=" + ramp, input});
    // A ramp file is part of the options, so a bad one is a usage error with status 2, as is a
    // missing one below, although a missing input gives 1.
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err.rfind("tarnquil-convert: " + ramp + ": line 3: ", 0), 0u) << bad.err;
    EXPECT_FALSE(Exists(Path("in.glb")));
    const CommandResult missing =
        Convert({"--format", "glb", "--colors=" + Path("none.txt"), input});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err.rfind("tarnquil-convert: " + Path("none.txt") + ": cannot open", 0), 0u)
        << missing.err;
    // A later bare --colors goes back to the default ramp, and a good file is taken.
    EXPECT_EQ(Convert({"--format", "glb", "--colors=" + ramp, "--colors", input}).status, 0);
    // Opening the stream again empties the file first, so the good ramp replaces the bad one under
    // the same name.
    std::ofstream(ramp) << "0 10 20 30\n100 10 20 40\n";
    EXPECT_EQ(Convert({"--format", "glb", "--colors=" + ramp, input}).status, 0);
    EXPECT_TRUE(Exists(Path("in.glb")));
}
