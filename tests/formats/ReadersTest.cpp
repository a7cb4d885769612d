// Files from tarnquil-convert, read by the programs people open them with: admesh (what a
// slicer checks of a solid), assimp (what Blender and most tools import through) and the
// Khronos glTF validator (what every glTF viewer is measured against).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "ConvertCommand.h"
#include "MeshGenerator.h"

namespace {

// Runs command (through the shell) and returns what it printed on both streams.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char chunk[4096];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, got);
        // The tool must also end with exit code 0: pclose returns the wait status, which is 0 only
        // then. A failure is recorded with the tool's own words, and the text gathered so far is
        // still returned.
        EXPECT_EQ(::pclose(pipe), 0) << command << "\n" << text;
    }
    return text;
}

// The figure after "label" and a colon on the first line that starts with label (blanks
// around it ignored); -1 when there is none.
long long Figure(const std::string& text, const std::string& label) {
    // The label only has to begin the line, so a short label also matches a longer one that starts
    // with it, and the first such line with a colon wins. Text between label and colon is skipped,
    // and atoll stops at the first character after the number.
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line.compare(start, label.size(), label) != 0) continue;
        const std::size_t colon = line.find(':', start + label.size());
        if (colon == std::string::npos) continue;
        return std::atoll(line.c_str() + colon + 1);
    }
    // No count expected below is -1, so a line the tool no longer prints fails the test, even
    // where 0 is expected.
    return -1;
}

// The figures of assimp's raw import (no joining, no splitting): vertices and faces.
std::pair<long long, long long> AssimpCounts(const std::string& path) {
    const std::string text = Output(std::string(TARNQUIL_ASSIMP) + " info '" + path + "' -r");
    return {Figure(text, "Vertices"), Figure(text, "Faces")};
}

// The fixture holds what the tests share: one folder for their files and one generated mesh, both
// made once before the first test. The tests write under different names there, so their order
// does not matter.
class Readers : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = ::testing::TempDir() + "readers-" + std::to_string(::getpid());
        ::mkdir(folder.c_str(), 0777);
        // A mesh of 57 x 43 points with a coast. The omitted rows are the first, one in the middle
        // and the last, counted from 0; the models made from it at full size are still expected to
        // have 57 x 43 vertices.
        MeshOptions ragged;
        ragged.cols = 57;
        ragged.rows = 43;
        ragged.coast = true;
        ragged.seed = 3;
        ragged.omittedRows = {0, 20, 42};
        raggedPath = folder + "/ragged.mem";
        ASSERT_TRUE(WriteMeshFile(raggedPath, ragged));
    }

    // Runs the converter inside this process rather than through the shell. What it wrote to its
    // error stream is returned also after success, because the tests read the reported size, the
    // triangle count and warnings from there.
    static std::string Convert(std::vector<std::string> arguments, const std::string& output) {
        arguments.insert(arguments.end(), {"-o", output});
        std::ostringstream out, err;
        EXPECT_EQ(RunConvertCommand(arguments, out, err), 0) << err.str();
        return err.str();
    }

    // Static because GoogleTest makes a new fixture object for each test, while the folder and the
    // mesh must outlive them all.
    static std::string folder;
    static std::string raggedPath;
};

std::string Readers::folder;
std::string Readers::raggedPath;

}  // namespace

TEST_F(Readers, AdmeshFindsOneClosedPartAndRepairsNothing) {
    // A uniform grid has two facets per cell and three more per border edge for walls and bottom.
    // The sample's 80 x 80 points give 2 x 79 x 79 = 12482 and 3 x 4 x 79 = 948, together 13430.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        long long facets;  // -1: as many as the file's header says (a simplified surface)
    } cases[] = {
        {"sample", {TARNQUIL_SAMPLE_MESH}, 2 * 79 * 79 + 3 * 4 * 79},
        // Simplified: the surface's own triangles, walls under the kept border points, and a
        // bottom of as few facets as they need; flat ground is two of each, and its coast
        // the triangles that keep it.
        {"simplified", {"--max-error", "0.5", TARNQUIL_SAMPLE_MESH}, -1},
        // (With --no-sea the solid is shaped to the land: SolidReadersTest.)
        {"simplified ragged, sea kept",
         {"--max-error", "2", "--exaggeration", "3", raggedPath},
         -1},
        {"simplified to a budget", {"--max-triangles", "300", "--size", "40x30", raggedPath}, -1},
        {"simplified flat", {"--max-error", "1", "--exaggeration", "0", raggedPath}, -1},
        {"ragged",
         {"--size", "57x43", "--exaggeration", "3", "--print-size", "90", "--base", "5",
          raggedPath},
         2 * 56 * 42 + 3 * (2 * 56 + 2 * 42)},
        {"flat",
         {"--size", "20x30", "--exaggeration", "0", "--base", "0.1", raggedPath},
         2 * 19 * 29 + 3 * (2 * 19 + 2 * 29)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name + ".stl";
        const std::string err = Convert(c.arguments, path);
        long long facets = c.facets;
        // How many triangles a simplified surface keeps is not known beforehand. The count is
        // taken from the file's header, checked against the uniform surface, and then has to match
        // what both readers find.
        if (facets < 0) {
            // Fewer than the uniform surface of the reported size, walls and base aside.
            long long cols = 0, rows = 0;
            // The converter's message gives the size in brackets as columns x rows. If it cannot
            // be parsed, cols stays 0 and the check on cols below fails.
            const std::size_t at = err.find(" (");
            ASSERT_NE(at, std::string::npos) << err;
            std::sscanf(err.c_str() + at, " (%lldx%lld", &cols, &rows);
            std::ifstream in(path, std::ios::binary);
            unsigned char header[84] = {};
            in.read(reinterpret_cast<char*>(header), sizeof header);
            // A binary STL has 80 bytes of header and then the facet count in four bytes, lowest
            // first. For 13430 they are 0x76, 0x34, 0, 0. The top byte is widened before the shift
            // so that it cannot reach the sign bit of an int.
            facets = header[80] | header[81] << 8 | header[82] << 16 | (long long)header[83] << 24;
            EXPECT_LT(facets, 2 * (cols - 1) * (rows - 1)) << err;
            EXPECT_GT(cols, 0);
        }
        // admesh mends what it finds wrong and reports how often. Each zero below therefore means
        // that the solid was already closed, evenly oriented and free of degenerate facets as
        // written.
        const std::string report = Output(std::string(TARNQUIL_ADMESH) + " '" + path + "'");
        EXPECT_EQ(Figure(report, "Number of facets"), facets) << report;
        EXPECT_EQ(Figure(report, "Number of parts"), 1) << report;
        EXPECT_EQ(Figure(report, "Total disconnected facets"), 0) << report;
        EXPECT_EQ(Figure(report, "Degenerate facets"), 0) << report;
        EXPECT_EQ(Figure(report, "Edges fixed"), 0) << report;
        EXPECT_EQ(Figure(report, "Facets removed"), 0) << report;
        EXPECT_EQ(Figure(report, "Facets added"), 0) << report;
        EXPECT_EQ(Figure(report, "Facets reversed"), 0) << report;
        EXPECT_EQ(Figure(report, "Backwards edges"), 0) << report;
        EXPECT_EQ(Figure(report, "Normals fixed"), 0) << report;
        EXPECT_GT(report.find("Volume   :  "), 0u);

        // A second reader with its own parser must find the same number of facets.
        const auto [vertices, faces] = AssimpCounts(path);
        EXPECT_EQ(faces, facets);
        EXPECT_EQ(vertices, 3 * facets);  // STL carries three corners per facet
    }
}

TEST_F(Readers, GltfValidatorFindsNoErrorAndNoWarning) {
    // Textures beside the output, of each type the dialog offers.
    unsigned char pixels[8 * 8 * 3];
    // 8 x 8 pixels of three bytes are 192 bytes, and a row is 24, the stride handed to the PNG
    // writer. The stb functions return 0 when they fail.
    for (int k = 0; k < 192; ++k) pixels[k] = static_cast<unsigned char>(k);
    ASSERT_NE(stbi_write_png((folder + "/relief.png").c_str(), 8, 8, 3, pixels, 24), 0);
    ASSERT_NE(stbi_write_jpg((folder + "/relief.jpg").c_str(), 8, 8, 3, pixels, 90), 0);
    ASSERT_NE(stbi_write_bmp((folder + "/relief.bmp").c_str(), 8, 8, 3, pixels), 0);
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        // Leaving out the sea drops triangles but not vertices: that case still expects all 57 x
        // 43 = 2451 points, with the triangles only bounded by 2 x 56 x 42 = 4704.
        long long vertices, triangles;  // -1: fewer than all, sea left out
    } cases[] = {
        {"plain", {TARNQUIL_SAMPLE_MESH}, 6400, 2 * 79 * 79},
        {"every part",
         {"--normals", "--texcoords", "--texture", "relief.png", TARNQUIL_SAMPLE_MESH},
         6400,
         2 * 79 * 79},
        {"height tint, no sea, jpeg",
         {"--texcoords", "--hypsometric", "--texture", "relief.jpg", "--no-sea", "--size", "57x43",
          raggedPath},
         57 * 43,
         -1},
        {"bitmap re-encoded, no light",
         {"--intensity", "0", "--texcoords", "--texture", "relief.bmp", "--normals", raggedPath},
         57 * 43,
         2 * 56 * 42},
        {"32-bit indices",
         {"--size", "200x200", "--normals", "--exaggeration", "10", TARNQUIL_SAMPLE_MESH},
         40000,
         2 * 199 * 199},
        {"flat, steep light",
         {"--exaggeration", "0", "--altitude", "90", "--azimuth", "359", "--size", "10x10",
          raggedPath},
         100,
         2 * 9 * 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name + ".glb";
        const std::string err = Convert(c.arguments, path);
        // An image that cannot be read does not make the conversion fail; it only leaves this
        // message. Without the check a case could pass with its texture merely named.
        EXPECT_EQ(err.find("could not be read"), std::string::npos) << err;
        const std::string report =
            Output(std::string(TARNQUIL_NODE) + " '" + TARNQUIL_VALIDATE_SCRIPT + "' '" +
                   TARNQUIL_GLTF_VALIDATOR + "' '" + path + "'");
        EXPECT_NE(report.find("errors 0 warnings 0 "), std::string::npos) << report;
        EXPECT_NE(report.find("generator tarnquil "), std::string::npos) << report;
        // The validator judges the form of the file, not whether the right model is in it; the
        // counts from assimp cover that.
        const auto [vertices, faces] = AssimpCounts(path);
        EXPECT_EQ(vertices, c.vertices);
        if (c.triangles >= 0) {
            EXPECT_EQ(faces, c.triangles);
        } else {
            // Above 0 also rules out the -1 of a missing figure, and below the full count shows
            // that some triangles were left out.
            EXPECT_GT(faces, 0);
            EXPECT_LT(faces, 2 * 56 * 42);
        }
    }
}

TEST_F(Readers, GltfNamesATextureThatCannotBeRead) {
    // The model refers to the image by name; once the image is put beside it, the validator
    // finds it there.
    const std::string path = folder + "/named.glb";
    // The conversion has to come before the image is written, otherwise it would be found and no
    // message would appear.
    const std::string err =
        Convert({"--texcoords", "--texture", "later.png", TARNQUIL_SAMPLE_MESH}, path);
    EXPECT_NE(err.find("tarnquil-convert: " + path +
                       ": texture later.png could not be read; the model refers to it by name\n"),
              std::string::npos)
        << err;
    // A black image is enough, since only its presence beside the model matters here.
    unsigned char pixels[4 * 4 * 3] = {};
    ASSERT_NE(stbi_write_png((folder + "/later.png").c_str(), 4, 4, 3, pixels, 12), 0);
    const std::string report = Output(std::string(TARNQUIL_NODE) + " '" + TARNQUIL_VALIDATE_SCRIPT +
                                      "' '" + TARNQUIL_GLTF_VALIDATOR + "' '" + path + "'");
    EXPECT_NE(report.find("errors 0 warnings 0 "), std::string::npos) << report;
    // The validator's code for a GLB that refers to an outside file. It ranks below a warning, so
    // it can stand beside the zero counts above, and it proves that the name went into the model.
    EXPECT_NE(report.find("URI_GLB"), std::string::npos) << report;
}

TEST_F(Readers, GltfValidatorAndAssimpReadSimplifiedAndColouredModels) {
    const std::string rampPath = folder + "/ramp.txt";
    // The temporary stream is closed at the end of the statement, so the ramp is complete on disk
    // before the converter reads it.
    std::ofstream(rampPath) << "nv 0 0 128\n0% 20 120 20\n50% 200 200 40\n100% 250 250 250\n";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        long long triangles;  // -1: as the converter reports (simplified)
    } cases[] = {
        {"simplified", {"--max-error", "1", "--normals", TARNQUIL_SAMPLE_MESH}, -1},
        {"simplified, no sea, coloured",
         {"--max-error", "0.5", "--no-sea", "--colors", "--exaggeration", "2", raggedPath},
         -1},
        {"budget, user ramp, 32-bit indices",
         {"--max-triangles", "140000", "--colors=" + rampPath, "--normals", TARNQUIL_SAMPLE_MESH},
         -1},
        {"tint without a texture", {"--texcoords", "--hypsometric", raggedPath}, 2 * 56 * 42},
        {"coloured, no light", {"--colors", "--intensity", "0", TARNQUIL_SAMPLE_MESH}, 2 * 79 * 79},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name + ".glb";
        const std::string err = Convert(c.arguments, path);
        long long triangles = c.triangles;
        if (triangles < 0) {
            const std::size_t at = err.find("simplified to ");
            ASSERT_NE(at, std::string::npos) << err;
            // The text searched for is 14 characters long, so the number starts right behind it.
            // An empty search result is caught above, before this offset is used.
            triangles = std::atoll(err.c_str() + at + 14);
        }
        const std::string report =
            Output(std::string(TARNQUIL_NODE) + " '" + TARNQUIL_VALIDATE_SCRIPT + "' '" +
                   TARNQUIL_GLTF_VALIDATOR + "' '" + path + "'");
        EXPECT_NE(report.find("errors 0 warnings 0 "), std::string::npos) << report;
        // The blank before and the line end after pin the whole number: a count of 1248 would not
        // pass for 12482.
        EXPECT_NE(report.find(" triangles " + std::to_string(triangles) + "\n"), std::string::npos)
            << report;
        const auto [vertices, faces] = AssimpCounts(path);
        // For simplified models three counts agree here: the converter's message, the validator's
        // and assimp's.
        EXPECT_EQ(faces, triangles);
        EXPECT_GT(vertices, 2);
    }
}
