// The 3MF packages of tarnquil-convert as the programs that print them read them: PrusaSlicer
// 2.5 (its --info of the model, and a slice of it to G-code) and lib3mf, the format's own
// library, which checks every part of the package as it reads and tells whether each object
// is a closed, consistently turned mesh.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <Model/COM/NMR_DLLInterfaces.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConvertCommand.h"
#include "MeshGenerator.h"

namespace {

using namespace NMR;  // lib3mf's C interface

// Runs command through the shell; its status, and what it printed on both streams.
int RunCommand(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
    return ::pclose(pipe);
}

// The "key = value" (PrusaSlicer) or "key: value" (--info) lines of text.
std::map<std::string, std::string> Lines(const std::string& text, const std::string& between) {
    std::map<std::string, std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t at = line.find(between);
        if (at == std::string::npos) continue;
        std::string key = line.substr(0, at), value = line.substr(at + between.size());
        while (!key.empty() && key.back() == ' ') key.pop_back();
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        lines[key] = value;
    }
    return lines;
}

// PrusaSlicer's --info: a block of "key = value" lines for each object, in the package's order.
std::vector<std::map<std::string, std::string>> PrusaObjects(const std::string& text) {
    std::vector<std::map<std::string, std::string>> objects;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Each object's block starts with the file's name in brackets (its log lines with a time).
        if (line.size() > 5 && line[0] == '[' && line.compare(line.size() - 5, 5, ".3mf]") == 0)
            objects.emplace_back();
        if (!objects.empty()) {
            for (const auto& [key, value] : Lines(line, " = ")) objects.back()[key] = value;
        }
    }
    return objects;
}

// "WxDxH" of PrusaSlicer's sizes, to the hundredth as --info writes them.
std::string SizeOf(const std::map<std::string, std::string>& object) {
    char size[96];
    std::snprintf(size, sizeof size, "%.2fx%.2fx%.2f", std::atof(object.at("size_x").c_str()),
                  std::atof(object.at("size_y").c_str()), std::atof(object.at("size_z").c_str()));
    return size;
}

// What lib3mf finds in a package.
struct Lib3mfFacts {
    bool read = false;
    unsigned warnings = 0;
    unsigned unit = 99;
    int objects = 0;
    int notClosed = 0;
    long long triangles = 0;
    unsigned colours = 0;             // base materials
    long long colouredTriangles = 0;  // triangles whose property is a base material in range
};

Lib3mfFacts ReadWithLib3mf(const std::string& path) {
    Lib3mfFacts facts;
    PLib3MFModel* model = nullptr;
    if (lib3mf_createmodel(&model) != LIB3MF_OK) return facts;
    PLib3MFModelReader* reader = nullptr;
    if (lib3mf_model_queryreader(model, "3mf", &reader) == LIB3MF_OK &&
        lib3mf_reader_readfromfileutf8(reader, path.c_str()) == LIB3MF_OK) {
        facts.read = true;
        DWORD warnings = 0;
        lib3mf_reader_getwarningcount(reader, &warnings);
        facts.warnings = warnings;
        DWORD unit = 0;
        lib3mf_model_getunit(model, &unit);
        facts.unit = unit;
        PLib3MFModelResourceIterator* materials = nullptr;
        DWORD groupId = 0;
        if (lib3mf_model_getbasematerials(model, &materials) == LIB3MF_OK) {
            BOOL next = false;
            while (lib3mf_resourceiterator_movenext(materials, &next) == LIB3MF_OK && next) {
                PLib3MFModelResource* group = nullptr;
                lib3mf_resourceiterator_getcurrent(materials, &group);
                DWORD count = 0;
                lib3mf_basematerial_getcount(group, &count);
                lib3mf_resource_getresourceid(group, &groupId);
                facts.colours += count;
                lib3mf_release(group);
            }
            lib3mf_release(materials);
        }
        PLib3MFModelResourceIterator* meshes = nullptr;
        if (lib3mf_model_getmeshobjects(model, &meshes) == LIB3MF_OK) {
            BOOL next = false;
            while (lib3mf_resourceiterator_movenext(meshes, &next) == LIB3MF_OK && next) {
                PLib3MFModelResource* mesh = nullptr;
                lib3mf_resourceiterator_getcurrent(meshes, &mesh);
                ++facts.objects;
                BOOL closed = false;
                lib3mf_meshobject_ismanifoldandoriented(mesh, &closed);
                if (!closed) ++facts.notClosed;
                DWORD triangles = 0;
                lib3mf_meshobject_gettrianglecount(mesh, &triangles);
                facts.triangles += triangles;
                PLib3MFPropertyHandler* properties = nullptr;
                if (facts.colours > 0 &&
                    lib3mf_meshobject_createpropertyhandler(mesh, &properties) == LIB3MF_OK) {
                    for (DWORD t = 0; t < triangles; ++t) {
                        DWORD group = 0, index = 0;
                        if (lib3mf_propertyhandler_getbasematerial(properties, t, &group, &index) ==
                                LIB3MF_OK &&
                            group == groupId && index < facts.colours)
                            ++facts.colouredTriangles;
                    }
                    lib3mf_release(properties);
                }
                lib3mf_release(mesh);
            }
            lib3mf_release(meshes);
        }
    }
    if (reader) lib3mf_release(reader);
    lib3mf_release(model);
    return facts;
}

class ThreeMfReaders : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = ::testing::TempDir() + "threemf-readers-" + std::to_string(::getpid());
        ::mkdir(folder.c_str(), 0777);
        // PrusaSlicer keeps its settings in a folder of the test's own.
        ::mkdir((folder + "/prusa").c_str(), 0777);
        MeshOptions coast;
        coast.cols = 97;
        coast.rows = 83;
        coast.coast = true;
        coast.seed = 5;
        input = folder + "/coast.mem";
        ASSERT_TRUE(WriteMeshFile(input, coast));
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder); }

    static std::string folder;
    static std::string input;
};

std::string ThreeMfReaders::folder;
std::string ThreeMfReaders::input;

}  // namespace

// PrusaSlicer and lib3mf read every package as --info tells it: the print size to the
// hundredth of a millimetre, every facet, closed (manifold) and in millimetres, nothing to
// warn of; coloured, every triangle carries one of the base materials; and PrusaSlicer slices
// it.
TEST_F(ThreeMfReaders, PrusaSlicerAndLib3mfReadThePackageAsInfoTellsIt) {
    const struct {
        const char* name;
        std::vector<std::string> options;
        bool coloured;
    } cases[] = {
        {"default", {}, false},
        {"coloured by height", {"--colors"}, true},
        {"simplified, coloured, small",
         {"--max-error", "2", "--colors", "--print-size", "60", "--base", "4"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool tiled = c.options.size() > 1 && c.options[0] == "--tiles";
        const std::string path = folder + "/model.3mf";
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"--format", "3mf", "-o", path, input});
        std::ostringstream out, err;
        ASSERT_EQ(RunConvertCommand(arguments, out, err), 0) << err.str();
        arguments.push_back("--info");
        std::ostringstream info, infoErr;
        ASSERT_EQ(RunConvertCommand(arguments, info, infoErr), 0) << infoErr.str();
        const std::map<std::string, std::string> told = Lines(info.str(), ": ");
        EXPECT_EQ(std::to_string(std::filesystem::file_size(path)), told.at("3mf-bytes"));

        std::string output;
        ASSERT_EQ(RunCommand(std::string(TARNQUIL_PRUSA_SLICER) + " --datadir '" + folder +
                                 "/prusa' --info '" + path + "'",
                             output),
                  0)
            << output;
        const std::vector<std::map<std::string, std::string>> objects = PrusaObjects(output);
        ASSERT_EQ(std::to_string(objects.size()), told.at("stl-parts"));
        for (std::size_t k = 0; k < objects.size(); ++k) {
            const std::map<std::string, std::string>& prusa = objects[k];
            SCOPED_TRACE("object " + std::to_string(k + 1));
            EXPECT_EQ(prusa.at("manifold"), "yes");
            EXPECT_EQ(prusa.at("min_z"), "0.000000");
            if (!tiled) {
                EXPECT_EQ(SizeOf(prusa), told.at("print-size-mm"));
                EXPECT_EQ(prusa.at("number_of_facets"), told.at("stl-facets"));
                continue;
            }
            // The tiles row by row from the north, as --info lists them.
            const std::string tile =
                "stl-tile-" + std::to_string(k % 2 + 1) + "-" + std::to_string(k / 2 + 1);
            EXPECT_EQ(
                " " + prusa.at("number_of_facets") + " facets, 1 part, " + SizeOf(prusa) + " mm",
                told.at(tile).substr(told.at(tile).find(" bytes,") + 7));
        }

        const Lib3mfFacts facts = ReadWithLib3mf(path);
        ASSERT_TRUE(facts.read);
        EXPECT_EQ(facts.warnings, 0u);
        EXPECT_EQ(facts.unit, static_cast<unsigned>(MODELUNIT_MILLIMETER));
        EXPECT_EQ(std::to_string(facts.objects), told.at("stl-parts"));
        EXPECT_EQ(facts.notClosed, 0);
        EXPECT_EQ(std::to_string(facts.triangles), told.at("stl-facets"));
        if (c.coloured) {
            EXPECT_GE(facts.colours, 2u);
            EXPECT_EQ(facts.colouredTriangles, facts.triangles);
        } else {
            EXPECT_EQ(facts.colours, 0u);
        }
    }
    // Sliced: a small one, centred on the bed of PrusaSlicer's default printer.
    const std::string small = folder + "/small.3mf";
    std::ostringstream out, err;
    ASSERT_EQ(RunConvertCommand({"--print-size", "40", "-o", small, input}, out, err), 0)
        << err.str();
    std::string output;
    const std::string gcode = folder + "/small.gcode";
    ASSERT_EQ(RunCommand(std::string(TARNQUIL_PRUSA_SLICER) + " --datadir '" + folder +
                             "/prusa' --center 100,100 --export-gcode --output '" + gcode + "' '" +
                             small + "'",
                         output),
              0)
        << output;
    EXPECT_GT(std::filesystem::file_size(gcode), 10000u) << output;
}
