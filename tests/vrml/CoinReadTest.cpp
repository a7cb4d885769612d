// A real VRML 1.0 reader (Coin3D) must accept every file the converter writes and find in it
// exactly the nodes and list lengths that were written.
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoNormal.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTexture2.h>
#include <Inventor/nodes/SoTextureCoordinate2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "Conversion.h"
#include "PlannedModel.h"
#include "VrmlTestGrid.h"

namespace {

// Converts small grids with WriteVrml, reads the file back into a Coin scene graph and compares
// node counts and list lengths with the options that produced it. Find collects paths to the nodes
// of a type, and Only narrows that to a single node or null. CountTriangles works on the raw text
// instead, giving a count to hold against Coin's parsed one. The suite set-up must run first,
// since Coin registers its node types in SoDB::init and neither reading nor type lookup works
// before that.
class CoinRead : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { SoDB::init(); }
};

// Writes grid as a VRML file at path through the service, as both fronts do.
bool WriteVrml(const TerrainGrid& grid, const std::string& path, const OutputOptions& options) {
    const Result<WriteReport> report =
        PlanAndWrite(grid, RequestOf(options), OutputFormat::Vrml, path);
    EXPECT_TRUE(report) << report.Failure().text;
    return report.Ok();
}

// The nodes of one type under root.
SoPathList Find(SoNode* root, SoType type) {
    SoSearchAction search;
    search.setType(type);
    // The action's default is to stop at the first match, which would hide duplicates from the
    // length checks.
    search.setInterest(SoSearchAction::ALL);
    search.apply(root);
    return search.getPaths();
}

// Null means either no such node or more than one, so an unwanted duplicate fails a presence check
// too. The returned pointer holds no reference of its own: it is valid only while the caller keeps
// root referenced.
template <typename Node>
Node* Only(SoNode* root) {
    SoPathList paths = Find(root, Node::getClassTypeId());
    if (paths.getLength() != 1) return nullptr;
    return static_cast<Node*>(paths[0]->getTail());
}

// The triangles written: the face terminators between coordIndex's brackets.
int CountTriangles(const std::string& text) {
    const std::string::size_type begin = text.find("\tcoordIndex [\n");
    const std::string::size_type end = text.find("\t]\n", begin);
    int count = 0;
    // Vertex indices are never negative, so ",-1" matches terminators only. With no coordIndex
    // list, begin and end are both npos and the loop does not run, giving 0.
    for (std::string::size_type k = text.find(",-1", begin); k < end; k = text.find(",-1", k + 1)) {
        ++count;
    }
    return count;
}

}  // namespace

TEST_F(CoinRead, AcceptsEveryOptionSet) {
    const auto height = [](int i, int j) {
        return i + j < 20 ? -0.001 : 0.002 * ((i * 7 + j * 3) % 50);
    };
    const TerrainGrid grid = RegularGrid(40, 30, height);
    // The output follows the grid's size where it is smaller: one row of points from a grid of one.
    const TerrainGrid row = RegularGrid(40, 1, height);
    const struct {
        const char* name;
        int intensity;
        int outCols, outRows;
        const char* texture;
        bool texCoords, hypsometric, normals, sea;
    } cases[] = {
        {"plain", 100, 10, 10, "", false, false, false, true},
        {"everything", 100, 40, 30, "relief.gif", true, true, true, false},
        {"dark land", 0, 25, 17, "a.gif", true, false, true, false},
        // Coin reads a backslash before anything but a quote as itself, so a name with quotes
        // (and no backslash) is the one that reads back the same in every VRML 1.0 reader.
        {"odd texture", 55, 12, 30, "say \"hi\" 地図.gif", true, false, false, true},
        {"single row", 100, 10, 1, "", false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutputOptions options;
        options.intensity = c.intensity;
        options.outCols = c.outCols;
        options.outRows = c.outRows;
        options.textureName = c.texture;
        options.writeTexCoords = c.texCoords;
        options.hypsometric = c.hypsometric;
        options.writeNormals = c.normals;
        options.writeSea = c.sea;
        const std::string path = TempPath("coin.wrl");
        ASSERT_TRUE(WriteVrml(c.outRows == 1 ? row : grid, path, options));
        const std::string text = ReadWholeFile(path);

        SoInput input;
        ASSERT_TRUE(input.openFile(path.c_str()));
        SoSeparator* root = SoDB::readAll(&input);
        ASSERT_NE(root, nullptr);
        root->ref();
        const int vertices = c.outCols * c.outRows;

        EXPECT_EQ(Find(root, SoDirectionalLight::getClassTypeId()).getLength(),
                  c.intensity != 0 ? 1 : 0);
        EXPECT_EQ(Find(root, SoMaterial::getClassTypeId()).getLength(), 1);
        SoCoordinate3* coordinates = Only<SoCoordinate3>(root);
        ASSERT_NE(coordinates, nullptr);
        EXPECT_EQ(coordinates->point.getNum(), vertices);

        SoTexture2* texture = Only<SoTexture2>(root);
        ASSERT_EQ(texture != nullptr, std::string(c.texture).size() > 4);
        if (texture != nullptr) {
            // The escaped name reads back as the very bytes given.
            EXPECT_EQ(std::string(texture->filename.getValue().getString()), c.texture);
        }
        SoTextureCoordinate2* texCoords = Only<SoTextureCoordinate2>(root);
        ASSERT_EQ(texCoords != nullptr, c.texCoords);
        if (texCoords != nullptr) {
            EXPECT_EQ(texCoords->point.getNum(), vertices);
        }
        SoNormal* normals = Only<SoNormal>(root);
        ASSERT_EQ(normals != nullptr, c.normals);
        if (normals != nullptr) {
            EXPECT_EQ(normals->vector.getNum(), vertices);
            const SbVec3f first = normals->vector[0];
            EXPECT_NEAR(first.length(), 1.0f, 1e-5f);
        }

        SoIndexedFaceSet* faces = Only<SoIndexedFaceSet>(root);
        ASSERT_NE(faces, nullptr);
        const int cells = (c.outCols - 1) * (c.outRows - 1);
        const int triangles = c.sea ? 2 * cells : CountTriangles(text);
        if (!c.sea && cells > 0) {
            EXPECT_GT(triangles, 0);
            EXPECT_LT(triangles, 2 * cells);  // the sea corner drops some
        }
        EXPECT_EQ(faces->coordIndex.getNum(), 4 * (cells > 0 ? triangles : 0));
        for (int k = 0; k < faces->coordIndex.getNum(); ++k) {
            const int index = faces->coordIndex[k];
            if (k % 4 == 3) {
                ASSERT_EQ(index, -1);
            } else {
                ASSERT_GE(index, 0);
                ASSERT_LT(index, vertices);
            }
        }
        root->unref();
        std::remove(path.c_str());
    }
}

// Heights that the factor carries past the float range read back as the largest float, never
// as infinity.
TEST_F(CoinRead, HeightsBeyondTheFloatRangeReadAsFinite) {
    // 3e38 still fits a float, whose largest value is about 3.4e38, but ten times that does not.
    const TerrainGrid grid = RegularGrid(12, 10, [](int i, int) { return i < 6 ? 3e38 : -0.5; });
    OutputOptions options;
    options.outCols = 12;
    options.outRows = 10;
    options.exaggeration = 10.0;
    const std::string path = TempPath("huge.wrl");
    ASSERT_TRUE(WriteVrml(grid, path, options));
    SoInput input;
    ASSERT_TRUE(input.openFile(path.c_str()));
    SoSeparator* root = SoDB::readAll(&input);
    ASSERT_NE(root, nullptr);
    root->ref();
    SoCoordinate3* coordinates = Only<SoCoordinate3>(root);
    ASSERT_NE(coordinates, nullptr);
    ASSERT_EQ(coordinates->point.getNum(), 120);
    float highest = 0.0f;
    for (int k = 0; k < coordinates->point.getNum(); ++k) {
        const float y = coordinates->point[k][1];
        // NaN fails here too; std::max below would silently pass over it, because comparisons with
        // NaN are false.
        ASSERT_TRUE(std::isfinite(y)) << k;
        highest = std::max(highest, y);
    }
    // Exact equality is meant: the written text has to parse back to the largest float itself, not
    // to a neighbour.
    EXPECT_EQ(highest, std::numeric_limits<float>::max());
    root->unref();
    std::remove(path.c_str());
}
