// The conversion service writes a grid as a model file: the very bytes the format's encoder
// makes of the prepared mesh, a report of what it wrote, and on every refusal the destination
// as it was. The destinations the system refuses (folders, modes, full disks, pipes) are in
// DestinationsTest.
#include "Conversion.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ModelFiles.h"
#include "PrepareMesh.h"
#include "StlWriter.h"
#include "TextureImage.h"
#include "Triangles.h"
#include "VrmlTestGrid.h"

namespace {

constexpr OutputFormat kFormats[] = {OutputFormat::Vrml, OutputFormat::Glb, OutputFormat::Stl};

OutputOptions Options(int outCols = 10, int outRows = 10) {
    OutputOptions options;
    options.outCols = outCols;
    options.outRows = outRows;
    return options;
}

// A coast of 12 x 11 points: sea in the north-west corner, land rising to the south-east.
class Conversion : public ::testing::Test {
  protected:
    const TerrainGrid grid_ =
        RegularGrid(12, 11, [](int i, int j) { return i + j < 6 ? -0.001 : 0.01 * (i + j); });
};

}  // namespace

TEST_F(Conversion, FileHoldsWhatTheEncoderMakesAndTheReportSaysSo) {
    OutputOptions options = Options(10, 10);  // sampled from 12 x 11
    options.exaggeration = 2.0;
    options.writeNormals = true;
    options.writeTexCoords = true;
    options.writeSea = false;
    const PreparedMesh mesh = MeshOf(grid_, options);
    const std::string folder = FreshFolder("report");
    for (const OutputFormat format : kFormats) {
        const std::string path = folder + "/" + ModelName(format);
        SCOPED_TRACE(path);
        const ModelOrder request = Request(path, format, options);
        const Result<WriteReport> report = WriteOrder(grid_, request);
        ASSERT_TRUE(report) << report.Failure().text;
        const std::string content = ReadWholeFile(path);
        EXPECT_TRUE(content == Encoded(mesh, request));
        EXPECT_EQ(report->format, format);
        EXPECT_EQ(report->path, path);
        EXPECT_EQ(report->outCols, 10);
        EXPECT_EQ(report->outRows, 10);
        EXPECT_EQ(report->bytes, content.size());
        EXPECT_EQ(report->unreadTexture, "");
        // The sea corner drops triangles from the VRML and glb models, and the cells that
        // touch the sea from the solid, which its walls close.
        const int64_t expected =
            format == OutputFormat::Stl ? SolidFacets(mesh, true) : TriangleCount(mesh);
        EXPECT_EQ(report->triangles, expected);
        EXPECT_LT(TriangleCount(mesh), 2 * 9 * 9);
        if (format == OutputFormat::Vrml) {
            EXPECT_EQ(content.find('\r'), std::string::npos);
            std::size_t triangles = 0;
            for (std::size_t at = content.find(",-1"); at != std::string::npos;
                 at = content.find(",-1", at + 1)) {
                ++triangles;
            }
            EXPECT_EQ(static_cast<int64_t>(triangles), report->triangles);
        }
    }
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"model.glb", "model.stl", "model.wrl"}));
}

TEST_F(Conversion, LargeDocumentCrossesBufferBoundaries) {
    const TerrainGrid grid = RegularGrid(
        300, 300, [](int i, int j) { return 0.001 * ((i * 31 + j * 17) % 400) - 0.05; });
    OutputOptions options = Options(300, 300);
    options.writeNormals = true;
    options.writeTexCoords = true;
    options.writeSea = false;
    const std::string path = FreshFolder("large") + "/large.wrl";
    const ModelOrder request = Request(path, OutputFormat::Vrml, options);
    ASSERT_TRUE(WriteOrder(grid, request));
    const std::string content = ReadWholeFile(path);
    EXPECT_GT(content.size(), 3 * OutputBuffer::kCapacity);
    EXPECT_TRUE(SameText(content, Encoded(MeshOf(grid, options), request)));
}

TEST_F(Conversion, ExistingFileIsReplacedEntirely) {
    const std::string folder = FreshFolder("replace");
    for (const OutputFormat format : kFormats) {
        const std::string path = folder + "/" + ModelName(format);
        SCOPED_TRACE(path);
        PutFile(path, std::string(5 * OutputBuffer::kCapacity, 'x'));
        const ModelOrder request = Request(path, format, Options());
        ASSERT_TRUE(WriteOrder(grid_, request));
        EXPECT_TRUE(ReadWholeFile(path) == Encoded(MeshOf(grid_, Options()), request));
    }
    EXPECT_EQ(FilesIn(folder).size(), 3u);
}

// What the service refuses before it writes: each refusal says why in its kind and its words,
// names the file at fault, and leaves an earlier file at the destination as it was.
TEST_F(Conversion, RefusalsSayWhyAndLeaveTheDestinationAsItWas) {
    TerrainGrid unusable = RegularGrid(12, 11, [](int, int) { return 0.1; });
    unusable.usable = false;  // a reader that did not finish
    const TerrainGrid nothing;
    TerrainGrid flat = RegularGrid(10, 10, [](int, int) { return 0.1; });
    flat.cellSizeX = 0.0;  // equal corner latitudes
    flat.cellSizeY = 0.0;
    // A grid of one row or column, whose size the output's follows (the size edits are
    // normalised against it).
    const TerrainGrid oneRow = RegularGrid(12, 1, [](int, int) { return 0.1; });
    const TerrainGrid oneColumn = RegularGrid(1, 11, [](int, int) { return 0.1; });
    const std::string folder = FreshFolder("refusals");
    const std::string noSolid =
        "cannot make a solid: the grid has no horizontal extent (equal corner latitudes, or "
        "fewer than two rows or columns)";
    // A glb has no surface without extent either, simplified or not, and says why.
    const std::string noExtent = "cannot write: the model has no horizontal extent: ";
    OutputOptions bounded = Options();
    bounded.maxErrorMetres = 1.0;
    OutputOptions rowBounded = Options(10, 1);
    rowBounded.maxErrorMetres = 1.0;
    OutputOptions columnBudget = Options(1, 10);
    columnBudget.maxTriangles = 10;
    const struct {
        const char* name;
        const TerrainGrid* grid;
        OutputFormat format;
        OutputOptions options;
        const char* destinationIs;  // the file the model is made from that is the destination
        FaultKind kind;
        std::string text;
        bool namesTheFile;  // the fault's path is the destination (else empty: the grid's fault)
    } cases[] = {
        {"unusable grid", &unusable, OutputFormat::Vrml, Options(), nullptr, FaultKind::CannotWrite,
         "cannot write: no grid is loaded", false},
        {"no grid", &nothing, OutputFormat::Glb, Options(), nullptr, FaultKind::CannotWrite,
         "cannot write: no grid is loaded", false},
        {"no grid, STL", &nothing, OutputFormat::Stl, Options(), nullptr, FaultKind::CannotWrite,
         "cannot write: no grid is loaded", false},
        {"zero spacing", &flat, OutputFormat::Stl, Options(), nullptr, FaultKind::NoExtent, noSolid,
         false},
        {"one row", &oneRow, OutputFormat::Stl, Options(10, 1), nullptr, FaultKind::NoExtent,
         noSolid, false},
        {"one column", &oneColumn, OutputFormat::Stl, Options(1, 10), nullptr, FaultKind::NoExtent,
         noSolid, false},
        {"zero spacing, simplified STL", &flat, OutputFormat::Stl, bounded, nullptr,
         FaultKind::NoExtent, noSolid, false},
        {"zero spacing, glb", &flat, OutputFormat::Glb, Options(), nullptr, FaultKind::NoExtent,
         noExtent + "the grid's corners have equal latitudes", false},
        {"zero spacing, simplified glb", &flat, OutputFormat::Glb, bounded, nullptr,
         FaultKind::NoExtent, noExtent + "the grid's corners have equal latitudes", false},
        {"one row, glb", &oneRow, OutputFormat::Glb, Options(10, 1), nullptr, FaultKind::NoExtent,
         noExtent + "one row of points has no area", false},
        {"one row, simplified glb", &oneRow, OutputFormat::Glb, rowBounded, nullptr,
         FaultKind::NoExtent, noExtent + "one row of points has no area", false},
        {"one column, glb within a budget", &oneColumn, OutputFormat::Glb, columnBudget, nullptr,
         FaultKind::NoExtent, noExtent + "one column of points has no area", false},
        {"the input itself", &grid_, OutputFormat::Vrml, Options(), "input", FaultKind::SameAsInput,
         "cannot write: it is the input", true},
        // The ramp and the texture are read as the inputs are, whatever the format uses.
        {"the colour ramp", &grid_, OutputFormat::Glb, Options(), "colour ramp",
         FaultKind::SameAsInput, "cannot write: it is the colour ramp", true},
        {"the colour ramp, STL", &grid_, OutputFormat::Stl, Options(), "colour ramp",
         FaultKind::SameAsInput, "cannot write: it is the colour ramp", true},
        {"the texture", &grid_, OutputFormat::Glb, Options(), "texture", FaultKind::SameAsInput,
         "cannot write: it is the texture", true},
        {"the texture, VRML", &grid_, OutputFormat::Vrml, Options(), "texture",
         FaultKind::SameAsInput, "cannot write: it is the texture", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/kept" + FormatExtension(c.format);
        PutFile(path, "the earlier model");
        ModelOrder request = Request(path, c.format, c.options);
        const std::string source = c.destinationIs ? c.destinationIs : "";
        // The file by another name: the folder's "." and the file itself.
        const std::string sameFile = folder + "/./kept" + FormatExtension(c.format);
        if (source == "input") request.inputs = {folder + "/other.mem", sameFile};
        if (source == "colour ramp") {
            request.colourRamp = DefaultColourRamp();
            request.colourRampPath = sameFile;
        }
        if (source == "texture") {
            request.options.writeTexCoords = true;
            request.options.textureName = "kept.png";
            request.texturePath = sameFile;
        }
        const Result<WriteReport> report = WriteOrder(*c.grid, request);
        ASSERT_FALSE(report);
        EXPECT_EQ(report.Failure().kind, c.kind);
        EXPECT_EQ(report.Failure().text, c.text);
        EXPECT_EQ(report.Failure().path, c.namesTheFile ? path : "");
        if (source == "input") {
            EXPECT_EQ(report.Failure().details, std::vector<std::string>{path});
        } else if (!source.empty()) {
            EXPECT_EQ(report.Failure().details, (std::vector<std::string>{path, source}));
        }
        EXPECT_EQ(ReadWholeFile(path), "the earlier model");
        if (source.empty()) {
            // Where there was no file, none is made.
            request.path = folder + "/new" + FormatExtension(c.format);
            EXPECT_FALSE(WriteOrder(*c.grid, request));
        }
        EXPECT_EQ(FilesIn(folder),
                  std::vector<std::string>{"kept" + std::string(FormatExtension(c.format))})
            << "a file or a temporary file stayed";
        std::filesystem::remove(path);
    }
    // Inputs that are other files do not stop the write.
    const std::string path = folder + "/kept.wrl";
    PutFile(path, "the earlier model");
    PutFile(folder + "/input.mem", "an input");
    ModelOrder request = Request(path, OutputFormat::Vrml, Options());
    request.inputs = {folder + "/input.mem", folder + "/missing.mem"};
    EXPECT_TRUE(WriteOrder(grid_, request));
    EXPECT_TRUE(ReadWholeFile(path) == Encoded(MeshOf(grid_, Options()), request));
    EXPECT_EQ(ReadWholeFile(folder + "/input.mem"), "an input");
}

// The glb's texture image is read by the service, beside the model or from where the request
// says, and embedded; one it cannot read is named instead, and the report says which.
TEST_F(Conversion, GlbTextureIsReadBesideTheModelOrWhereAsked) {
    const std::string folder = FreshFolder("textures");
    const std::string elsewhere = FreshFolder("textures-elsewhere");
    unsigned char pixels[4 * 4 * 3];
    for (int k = 0; k < 48; ++k) pixels[k] = static_cast<unsigned char>(k * 5);
    ASSERT_NE(stbi_write_png((folder + "/relief.png").c_str(), 4, 4, 3, pixels, 12), 0);
    ASSERT_NE(stbi_write_jpg((elsewhere + "/far.jpg").c_str(), 4, 4, 3, pixels, 90), 0);
    PutFile(folder + "/broken.gif", "GIF89a and nothing more");
    const struct {
        const char* name;
        bool texCoords;
        std::string texturePath;  // empty: beside the model
        const char* embedded;     // the image file embedded as it is, or nullptr
        const char* unread;       // what the report names
        OutputFormat format;
    } cases[] = {
        {"relief.png", true, "", "/relief.png", "", OutputFormat::Glb},
        {"missing.png", true, "", nullptr, "missing.png", OutputFormat::Glb},
        {"broken.gif", true, "", nullptr, "broken.gif", OutputFormat::Glb},
        {"shown.jpg", true, elsewhere + "/far.jpg", "/far.jpg", "", OutputFormat::Glb},
        {"relief.png", false, "", nullptr, "", OutputFormat::Glb},   // nothing to map it with
        {"missing.png", true, "", nullptr, "", OutputFormat::Vrml},  // VRML only names it
        {"missing.png", true, "", nullptr, "", OutputFormat::Stl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + FormatExtension(c.format));
        OutputOptions options = Options();
        options.textureName = c.name;
        options.writeTexCoords = c.texCoords;
        const std::string path = folder + "/" + ModelName(c.format);
        ModelOrder request = Request(path, c.format, options);
        request.texturePath = c.texturePath;
        const Result<WriteReport> report = WriteOrder(grid_, request);
        ASSERT_TRUE(report) << report.Failure().text;
        EXPECT_EQ(report->unreadTexture, c.unread);
        const PreparedMesh mesh = MeshOf(grid_, options);
        std::optional<GlbImage> image;
        if (c.embedded) {
            const std::string file =
                ReadWholeFile((c.texturePath.empty() ? folder : elsewhere) + c.embedded);
            ASSERT_FALSE(file.empty());
            image = GlbImage{file, std::string(c.embedded).find(".png") != std::string::npos
                                       ? "image/png"
                                       : "image/jpeg"};
        }
        EXPECT_TRUE(ReadWholeFile(path) == Encoded(mesh, request, image ? &*image : nullptr));
    }
}

// The dialog's user chose the image: one that cannot be read fails a glb's write with the
// image's own fault, and the destination stays as it was; VRML and STL only name it.
TEST_F(Conversion, RequiredTextureThatCannotBeReadFailsTheGlb) {
    const std::string folder = FreshFolder("required-texture");
    PutFile(folder + "/broken.gif", "GIF89a and nothing more");
    PutFile(folder + "/model.glb", "the earlier model");
    const struct {
        std::string texturePath;
        const char* reason;
    } cases[] = {
        {folder + "/missing.png", "cannot open"},
        {folder + "/broken.gif", "GIF"},
        {folder, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texturePath);
        OutputOptions options = Options();
        options.textureName = "shown.png";
        options.writeTexCoords = true;
        ModelOrder request = Request(folder + "/model.glb", OutputFormat::Glb, options);
        request.texturePath = c.texturePath;
        request.textureRequired = true;
        const Result<WriteReport> report = WriteOrder(grid_, request);
        ASSERT_FALSE(report);
        EXPECT_EQ(report.Failure().kind, FaultKind::TextureUnreadable);
        EXPECT_NE(report.Failure().text.find(c.reason), std::string::npos) << report.Failure().text;
        EXPECT_EQ(ReadWholeFile(folder + "/model.glb"), "the earlier model");
        for (const OutputFormat format : {OutputFormat::Vrml, OutputFormat::Stl}) {
            request.format = format;
            request.path = folder + "/" + ModelName(format);
            EXPECT_TRUE(WriteOrder(grid_, request)) << FormatExtension(format);
        }
    }
    std::filesystem::remove(folder + "/" + ModelName(OutputFormat::Vrml));
    std::filesystem::remove(folder + "/" + ModelName(OutputFormat::Stl));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              2);  // nothing left behind: the two files put there
}

TEST(SameFile, NamesOfOneFileAndOfOthers) {
    const std::string folder = FreshFolder("same");
    PutFile(folder + "/a.mem", "a");
    PutFile(folder + "/b.mem", "b");
    EXPECT_TRUE(SameFile(folder + "/a.mem", folder + "/a.mem"));
    EXPECT_TRUE(SameFile(folder + "/a.mem", folder + "/./a.mem"));
    EXPECT_FALSE(SameFile(folder + "/a.mem", folder + "/b.mem"));
    EXPECT_FALSE(SameFile(folder + "/a.mem", folder + "/missing.mem"));
    EXPECT_FALSE(SameFile(folder + "/missing.mem", folder + "/missing.mem"));
}
