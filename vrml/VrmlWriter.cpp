/*
 * Writes a VRML 1.0 scene as text: an optional light, then one Separator holding material,
 * texture, points, optional texture coordinates and normals, and the faces that index them. Fixed
 * text goes through Append, numbers are formatted in place between Reserve and Commit. Nothing
 * here flushes, so the caller must call Flush to learn whether the writes succeeded.
 */
#include "VrmlWriter.h"

#include "FaceLists.h"
#include "NumberFormat.h"
#include "SettingsText.h"
#include "VertexLists.h"

namespace {

// "%4.3f" of each value, separated by single blanks, then "\n".
void AppendFixedLine(OutputBuffer& out, const char* label, const double* values, int count) {
    out.Append(label);
    // Room for at most three values, the blanks between them and the newline; a larger count would
    // overrun it.
    char* p = out.Reserve(3 * kMaxFixedLength + 4);
    for (int i = 0; i < count; ++i) {
        if (i > 0) *p++ = ' ';
        p = FormatFixed(p, values[i], 4, 3);
    }
    *p++ = '\n';
    out.Commit(p);
}

void WriteLight(OutputBuffer& out, const OutputOptions& options) {
    out.Append("DirectionalLight {\n\ton TRUE\n");
    // Percent to a fraction: 75 becomes 0.75 and is written as "0.750".
    const double intensity = options.intensity * 0.01;
    AppendFixedLine(out, "\tintensity ", &intensity, 1);
    out.Append("\tcolor 1 1 1\n");
    const std::array<double, 3> direction = LightDirection(options.azimuth, options.altitude);
    AppendFixedLine(out, "\tdirection ", direction.data(), 3);
    out.Append("}\n");
}

}  // namespace

std::string EscapeVrmlString(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        // Quotes and backslashes get a backslash in front, so a"b becomes a\"b and cannot end the
        // quoted string early.
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// VrmlDocumentBytes measures the text around the lists by calling this with a mesh without
// vertices, so that text may depend on mesh only through whether land is empty.
void WriteVrmlDocument(OutputBuffer& out, const PreparedMesh& mesh, const OutputOptions& options) {
    out.Append("#VRML V1.0 ascii\n\n");
    if (options.intensity != 0) WriteLight(out, options);
    out.Append("Separator {\n\tMaterial {\n\t\tdiffuseColor 1 1 1\n\t}\n");
    if (IsUsableTextureName(options.textureName)) {
        out.Append("\tTexture2 {\n\t\tfilename \"");
        out.Append(EscapeVrmlString(options.textureName));
        out.Append("\"\n\t}\n");
    }
    out.Append("\tCoordinate3 {\n\tpoint [\n");
    WritePointList(out, mesh);
    out.Append("\t]\n\t}\n");
    if (options.writeTexCoords) {
        out.Append("\tTextureCoordinate2 {\n\tpoint [\n");
        WriteTextureCoordinateList(out, mesh, options.hypsometric);
        out.Append("\t]\n\t}\n");
    }
    if (options.writeNormals) {
        out.Append("\tNormal {\n\tvector [\n");
        WriteNormalList(out, mesh);
        out.Append("\t]\n\t}\n");
    }
    out.Append("\tIndexedFaceSet {\n\tcoordIndex [\n");
    if (mesh.land.empty()) {
        WriteAllFaces(out, mesh.outCols, mesh.outRows);
    } else {
        WriteLandFaces(out, mesh);
    }
    out.Append("\t]\n\t}\n}\n");
}
