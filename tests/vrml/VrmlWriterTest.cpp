/*
 * Checks the finished VRML document as text: the light, the nodes and their order, the lists
 * inside them and the effect of single options. Most tests start from the default options, change
 * a few and let the fixture prepare a mesh from its coast grid and write it with those same
 * options. One test uses a mesh made by hand, small enough to spell out the whole document. The
 * helpers find single lines or node names, so that the other tests need not repeat the full text.
 */
#include "VrmlWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FaceLists.h"
#include "VertexLists.h"
#include "VrmlTestGrid.h"

namespace {

// A coast of 12 x 11 points: sea in the north-west corner, land rising to the south-east.
class VrmlWriter : public ::testing::Test {
  protected:
    // The document of the grid's mesh prepared for options.
    std::string Document(const OutputOptions& options) const {
        // The mesh and the writer get the same options, because size, factor and land mask are
        // settled in the mesh while the choice of nodes is made from the options.
        const PreparedMesh mesh = MeshOf(grid_, options);
        return Captured([&](OutputBuffer& out) { WriteVrmlDocument(out, mesh, options); });
    }

    // Points with i + j below 6 lie at -0.001 km; the rest climb from 0.06 km to 0.21 km at column
    // 11, row 10. Both kinds are needed for the tests that leave out the sea.
    const TerrainGrid grid_ =
        RegularGrid(12, 11, [](int i, int j) { return i + j < 6 ? -0.001 : 0.01 * (i + j); });
};

OutputOptions Options(int outCols = 10, int outRows = 10) {
    OutputOptions options;
    options.outCols = outCols;
    options.outRows = outRows;
    return options;
}

// Returns the first line that starts with prefix, without its newline, or "" if there is none. The
// search includes the newline before the line, so a match inside a line does not count and the
// very first line of the text is not found.
std::string Line(const std::string& text, const std::string& prefix) {
    std::string::size_type at = text.find("\n" + prefix);
    if (at == std::string::npos) return "";
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// The names of the nodes directly inside the Separator, in order.
std::vector<std::string> SeparatorNodes(const std::string& text) {
    std::vector<std::string> nodes;
    for (const std::string& line : Lines(text)) {
        // Exactly one leading tab marks the level directly inside the Separator, and the closing
        // brace lines are too short to pass. In "\tMaterial {" the space is at 9, so 8 characters
        // from position 1 give "Material".
        if (line.size() > 3 && line[0] == '\t' && line[1] != '\t' && line.back() == '{') {
            nodes.push_back(line.substr(1, line.find(' ') - 1));
        }
    }
    return nodes;
}

}  // namespace

TEST_F(VrmlWriter, LightLines) {
    const struct {
        int intensity, azimuth, altitude;
        const char* intensityLine;
        const char* directionLine;
    } cases[] = {
        {100, 180, 30, "\tintensity 1.000", "\tdirection -0.000 -0.500 -0.866"},
        {100, 0, 45, "\tintensity 1.000", "\tdirection -0.000 -0.707 0.707"},
        {50, 0, 0, "\tintensity 0.500", "\tdirection -0.000 -0.000 1.000"},
        {100, 90, 0, "\tintensity 1.000", "\tdirection -1.000 -0.000 0.000"},
        {7, 123, 90, "\tintensity 0.070", "\tdirection -0.000 -1.000 -0.000"},
        {1, 270, 60, "\tintensity 0.010", "\tdirection 0.500 -0.866 -0.000"},
    };
    // The expected directions follow (-sin azimuth * cos altitude, -sin altitude, cos azimuth *
    // cos altitude). For 180 and 30 degrees that is (-0, -0.5, -0.866). The signs of the zeros are
    // part of the compared text, so rewriting the formula in an equivalent form can still fail
    // here.
    for (const auto& c : cases) {
        OutputOptions options = Options();
        options.intensity = c.intensity;
        options.azimuth = c.azimuth;
        options.altitude = c.altitude;
        std::string text = Document(options);
        const std::string head = "#VRML V1.0 ascii\n\nDirectionalLight {\n\ton TRUE\n\tintensity ";
        EXPECT_EQ(text.substr(0, head.size()), head);
        EXPECT_EQ(Line(text, "\tintensity"), c.intensityLine);
        EXPECT_EQ(Line(text, "\tdirection"), c.directionLine) << c.azimuth << " " << c.altitude;
        // The light closes before the Separator opens, so it stands beside that node and not
        // within it.
        EXPECT_NE(text.find(std::string(c.directionLine) + "\n}\nSeparator {\n"),
                  std::string::npos);
        EXPECT_NE(text.find("\tcolor 1 1 1\n\tdirection"), std::string::npos);
    }
}

TEST_F(VrmlWriter, ZeroIntensityWritesNoLight) {
    OutputOptions options = Options();
    options.intensity = 0;
    std::string text = Document(options);
    // The 30 characters cover the header, the blank line and the Separator's opening line, so
    // nothing can stand between them.
    EXPECT_EQ(text.substr(0, 30), "#VRML V1.0 ascii\n\nSeparator {\n");
    EXPECT_EQ(text.find("Light"), std::string::npos);
}

TEST_F(VrmlWriter, WholeDocumentWithEveryFlagClear) {
    const PreparedMesh mesh = HandMesh(
        2, 2,
        [](GridVertex& v, int i, int j) {
            // The corners lie 0.1 km apart. Vertex (1, 1) has height 0.25 * 2 = 0.5, written as
            // 1.000000 with the factor of 2, and its z of 0.05 is written as -0.050000.
            v.x = 0.05f - 0.1f * i;
            v.y = 0.25f * (i + j);
            v.z = -0.05f + 0.1f * j;
            v.s = static_cast<float>(i);
            v.t = static_cast<float>(1 - j);
        },
        2.0);
    // HandMesh does not read any options, so size, factor and writeSea are repeated here to
    // describe the same mesh. It holds no land mask, which fits writeSea being true.
    OutputOptions options = Options(2, 2);
    options.intensity = 0;
    options.exaggeration = 2.0;
    // Four bytes are too few for a texture name, so no Texture2 node appears although a name is
    // set.
    options.textureName = "a.gi";
    options.writeSea = true;
    EXPECT_EQ(Captured([&](OutputBuffer& out) { WriteVrmlDocument(out, mesh, options); }),
              "#VRML V1.0 ascii\n"
              "\n"
              "Separator {\n"
              "\tMaterial {\n"
              "\t\tdiffuseColor 1 1 1\n"
              "\t}\n"
              "\tCoordinate3 {\n"
              "\tpoint [\n"
              "\t\t 0.050000  0.000000  0.050000,\n"
              "\t\t-0.050000  0.500000  0.050000,\n"
              "\t\t 0.050000  0.500000 -0.050000,\n"
              "\t\t-0.050000  1.000000 -0.050000\n"
              "\t]\n"
              "\t}\n"
              "\tIndexedFaceSet {\n"
              "\tcoordIndex [\n"
              "\t\t0,2,1,-1,\n"
              "\t\t1,2,3,-1\n"
              "\t]\n"
              "\t}\n"
              "}\n");
}

TEST_F(VrmlWriter, NodeOrderWithEveryFlagSet) {
    OutputOptions options = Options();
    options.textureName = "relief.gif";
    options.writeTexCoords = true;
    options.hypsometric = true;
    options.writeNormals = true;
    options.writeSea = false;
    std::string text = Document(options);
    // The height tint adds no node of its own: it only changes the values inside
    // TextureCoordinate2.
    EXPECT_EQ(SeparatorNodes(text),
              (std::vector<std::string>{"Material", "Texture2", "Coordinate3", "TextureCoordinate2",
                                        "Normal", "IndexedFaceSet"}));
    EXPECT_NE(text.find("\tTexture2 {\n\t\tfilename \"relief.gif\"\n\t}\n\tCoordinate3 {\n"),
              std::string::npos);
    EXPECT_NE(text.find("\t]\n\t}\n\tTextureCoordinate2 {\n\tpoint [\n"), std::string::npos);
    EXPECT_NE(text.find("\t]\n\t}\n\tNormal {\n\tvector [\n"), std::string::npos);
    EXPECT_NE(text.find("\t]\n\t}\n\tIndexedFaceSet {\n\tcoordIndex [\n"), std::string::npos);
    // With the options at their initial values, the three optional nodes drop out and the others
    // keep their order.
    EXPECT_EQ(SeparatorNodes(Document(Options())),
              (std::vector<std::string>{"Material", "Coordinate3", "IndexedFaceSet"}));
}

TEST_F(VrmlWriter, ListsSitBetweenTheirBrackets) {
    OutputOptions options = Options(10, 7);
    options.writeTexCoords = true;
    options.writeNormals = true;
    options.writeSea = false;
    const std::string text = Document(options);
    // Prepared again from the same options, so the lists written on their own below must match
    // those within the document byte for byte.
    const PreparedMesh mesh = MeshOf(grid_, options);
    const std::string points = Captured([&](OutputBuffer& out) { WritePointList(out, mesh); });
    const std::string texture =
        Captured([&](OutputBuffer& out) { WriteTextureCoordinateList(out, mesh, false); });
    const std::string normals = Captured([&](OutputBuffer& out) { WriteNormalList(out, mesh); });
    const std::string faces = Captured([&](OutputBuffer& out) { WriteLandFaces(out, mesh); });
    // Both Coordinate3 and TextureCoordinate2 open their list with "point [", so the name of the
    // node that follows tells which of the two was matched.
    EXPECT_NE(text.find("\tpoint [\n" + points + "\t]\n\t}\n\tTextureCoordinate2"),
              std::string::npos);
    EXPECT_NE(text.find("\tpoint [\n" + texture + "\t]\n\t}\n\tNormal"), std::string::npos);
    EXPECT_NE(text.find("\tvector [\n" + normals + "\t]\n\t}\n\tIndexedFaceSet"),
              std::string::npos);
    EXPECT_NE(text.find("\tcoordIndex [\n" + faces + "\t]\n\t}\n}\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 8), "\t]\n\t}\n}\n");
    // The land faces differ from all faces here: the sea corner drops triangles.
    EXPECT_NE(faces, Captured([](OutputBuffer& out) { WriteAllFaces(out, 10, 7); }));
}

// The length is not counted in UTF-8: a kanji counts 2 and a half-width kana 1. The name "地.g"
// takes five bytes in UTF-8 but counts 4, so it gets no node, while "地.gi" counts 5 and does.
TEST_F(VrmlWriter, TextureNameNeedsFiveBytes) {
    const struct {
        const char* name;
        const char* filenameLine;  // nullptr: no Texture2
    } cases[] = {
        {"", nullptr},
        {"a.gi", nullptr},
        {"a.gif", "\t\tfilename \"a.gif\""},
        {"地.g", nullptr},                                          // 2 + 2 bytes
        {"地.gi", "\t\tfilename \"地.gi\""},                        // 2 + 3 bytes, written as UTF-8
        {"ｱｲ.g", nullptr},                                          // half-width kana count 1 each
        {"say \"hi\".gif", "\t\tfilename \"say \\\"hi\\\".gif\""},  // quotes escaped
        {"a\\b.gif", "\t\tfilename \"a\\\\b.gif\""},                // backslash escaped
    };
    for (const auto& c : cases) {
        OutputOptions options = Options();
        options.textureName = c.name;
        std::string text = Document(options);
        if (c.filenameLine == nullptr) {
            EXPECT_EQ(text.find("Texture2"), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(Line(text, "\t\tfilename"), c.filenameLine) << c.name;
            // Texture2 must come straight after the closing brace of the node before it.
            EXPECT_NE(text.find("\t}\n\tTexture2 {\n"), std::string::npos) << c.name;
        }
    }
}

TEST_F(VrmlWriter, HypsometricWithoutTexCoordsChangesNothing) {
    OutputOptions options = Options();
    options.textureName = "relief.gif";
    const std::string plain = Document(options);
    options.hypsometric = true;
    EXPECT_TRUE(SameText(Document(options), plain));
    // Now the tint has coordinates to act on, and the document gains a TextureCoordinate2 node
    // that plain lacks.
    options.writeTexCoords = true;
    EXPECT_NE(Document(options), plain);
}

TEST_F(VrmlWriter, ExaggerationNeverChangesTheFaces) {
    OutputOptions options = Options();
    // Leaving out the sea makes the faces depend on the heights through the land mask; with the
    // sea, they would follow from the output size alone.
    options.writeSea = false;
    options.exaggeration = 1.0;
    const std::string one = Document(options);
    options.exaggeration = 10.0;
    const std::string ten = Document(options);
    // A factor of 0 writes every height as zero, yet the same triangles must still count as land.
    options.exaggeration = 0.0;
    const std::string zero = Document(options);
    // Cuts off everything before the face list, since the point lists differ with the factor.
    const auto faces = [](const std::string& text) { return text.substr(text.find("coordIndex")); };
    EXPECT_TRUE(SameText(faces(one), faces(ten)));
    EXPECT_TRUE(SameText(faces(one), faces(zero)));
    // Shows that the factor did reach the document, so the equal faces above are not the result of
    // an ignored option.
    EXPECT_NE(one, ten);
}
