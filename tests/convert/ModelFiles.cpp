/*
 * Turns a test's ModelOrder into a model file, its figures or bytes in memory, and keeps the
 * folders such files go to. WriteOrder and EstimateOrder both pass through ToRequest, so an order
 * is written and measured from the same request. Encoded skips the planning and hands a prepared
 * mesh straight to the format's encoder. FreshFolder notes each folder in madeFolders, which
 * outlives the single tests and removes them at the end.
 */
#include "ModelFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "PathSyntax.h"
#include "StlWriter.h"
#include "VrmlTestGrid.h"
#include "VrmlWriter.h"

namespace fs = std::filesystem;

namespace {

// The folders FreshFolder made, removed once every test of the program has run.
class MadeFolders : public ::testing::Environment {
  public:
    void TearDown() override {
        std::error_code error;
        // The error code keeps remove_all from throwing; a folder that cannot be removed is passed
        // over and the rest are still tried.
        for (const std::string& folder : folders) fs::remove_all(fs::u8path(folder), error);
    }

    std::vector<std::string> folders;
};

// Registered during static initialisation, before the tests run. GoogleTest owns the environment
// and deletes it, so nothing here may.
MadeFolders* const madeFolders =
    static_cast<MadeFolders*>(::testing::AddGlobalTestEnvironment(new MadeFolders));

}  // namespace

std::string FreshFolder(const std::string& name) {
    const std::string folder = TempPath(name);
    std::error_code error;
    fs::remove_all(fs::u8path(folder), error);
    // create_directories returns false for a folder that already exists, so this also fails when
    // the removal above did not succeed.
    EXPECT_TRUE(fs::create_directories(fs::u8path(folder))) << folder;
    madeFolders->folders.push_back(folder);
    return folder;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With an error code, a folder that cannot be opened yields no entries: the result is an empty
    // list, not a failure.
    for (const auto& entry : fs::directory_iterator(fs::u8path(folder), error)) {
        names.push_back(entry.path().filename().u8string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void PutFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(fs::u8path(path), std::ios::binary);
    out << bytes;
    // Closed before the check, since buffered bytes may fail to reach the disk only at the close.
    out.close();
    ASSERT_TRUE(out.good()) << path;
}

ModelRequest ModelOrder::ToRequest() const {
    ModelRequest request = RequestOf(options);
    // Unless simplifyEveryPoint is set, outCols and outRows of the options count as the user's
    // choice.
    request.sizeChosen = !simplifyEveryPoint;
    request.print = print;
    // As tarnquil-convert has it: without a path of its own the texture is read from beside the
    // model, where a viewer of the VRML file looks for it too.
    request.texturePath = texturePath.empty() && !options.textureName.empty()
                              ? path.substr(0, FileNameStart(path)) + options.textureName
                              : texturePath;
    request.textureRequired = textureRequired;
    request.inputs = inputs;
    request.colourRamp = colourRamp;
    request.colourRampPath = colourRampPath;
    if (area) request.area = AreaChoice::Cells(*area);
    request.exactRasterBytes = exactRasterBytes;
    request.exactPackageBytes = exactPackageBytes;
    return request;
}

ModelOrder Request(const std::string& path, OutputFormat format, const OutputOptions& options) {
    ModelOrder order;
    order.path = path;
    order.format = format;
    order.options = options;
    return order;
}

Result<WriteReport> WriteOrder(const TerrainGrid& grid, const ModelOrder& order) {
    return PlanAndWrite(grid, order.ToRequest(), order.format, order.path);
}

// The order's format is not used here, and its path matters only for finding the texture in
// ToRequest.
Result<ModelEstimate> EstimateOrder(const TerrainGrid& grid, const ModelOrder& order) {
    return EstimateOf(grid, order.ToRequest());
}

std::string Encoded(const PreparedMesh& mesh, const ModelOrder& order, const GlbImage* image) {
    // The ASSERT macros below return from this lambda alone, so Encoded still returns after a
    // failed layout or frame.
    return Captured([&](OutputBuffer& out) {
        switch (order.format) {
            case OutputFormat::Vrml:
                WriteVrmlDocument(out, mesh, order.options);
                break;
            case OutputFormat::Glb:
                // The encoder returns a fault, which is false when all went well.
                EXPECT_FALSE(WriteGlbDocument(out, mesh, order.options, image));
                break;
            case OutputFormat::Stl: {
                // The solid of the sea rule, laid out and placed as the service does.
                const Result<SolidLayout> layout =
                    LayOutSolid(mesh, !order.options.writeSea, SolidTiling{});
                ASSERT_TRUE(layout) << layout.Failure().text;
                const Result<SolidFrame> frame = MakeSolidFrame(mesh, layout.Value(), order.print);
                ASSERT_TRUE(frame) << frame.Failure().text;
                WriteStlTile(out, mesh, layout.Value(), frame.Value(), layout->tiles.front());
                break;
            }
            case OutputFormat::Tif:
                ADD_FAILURE() << "a GeoTIFF is written from the grid, not from a mesh";
                break;
            case OutputFormat::ThreeMf:
            case OutputFormat::Html:
                ADD_FAILURE() << "a 3MF package and a page are written from a plan";
                break;
        }
    });
}

int64_t SolidFacets(const PreparedMesh& mesh, bool shaped) {
    // A mesh that makes no solid counts as 0 facets and does not fail the test by itself.
    const Result<SolidLayout> layout = LayOutSolid(mesh, shaped, SolidTiling{});
    return layout ? layout->tiles.front().Facets() : 0;
}

std::string ModelName(OutputFormat format) {
    return std::string("model") + FormatExtension(format);
}
