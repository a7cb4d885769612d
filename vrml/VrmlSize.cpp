#include "VrmlSize.h"

#include <cmath>
#include <string>

#include "NumberFormat.h"
#include "OutputBuffer.h"
#include "Triangles.h"
#include "VrmlWriter.h"

namespace {

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr int kLargestCounted = 15;  // beyond 10^15 the formatter is asked

// The length of FormatFixed(value, width, precision): the sign, the integer digits, the point
// and the decimals, at least width. Only a value just below a power of ten, where rounding
// may carry into a new digit, and values beyond the table are formatted to be sure.
std::size_t FixedLength(double value, int width, int precision) {
    const double magnitude = std::fabs(value);
    if (std::isfinite(value) && magnitude < kPowersOfTen[kLargestCounted]) {
        int digits = 1;
        while (magnitude >= kPowersOfTen[digits]) ++digits;
        // Rounding to at least one decimal carries only above 10^digits - 0.05.
        if (magnitude < kPowersOfTen[digits] - 0.1) {
            const int length = (std::signbit(value) ? 1 : 0) + digits + 1 + precision;
            return static_cast<std::size_t>(length > width ? length : width);
        }
    }
    char text[kMaxFixedLength];
    return static_cast<std::size_t>(FormatFixed(text, value, width, precision) - text);
}

// The length of "%d" of a vertex index.
std::size_t IndexLength(int64_t index) {
    std::size_t digits = 1;
    for (int64_t limit = 10; index >= limit && digits < 19; limit *= 10) ++digits;
    return digits;
}

// A list of one element per vertex, each "\t\t" + its numbers separated by blanks + ",\n",
// the last ending in "\n" alone; numberLengths(v) gives the lengths of v's count numbers
// summed.
template <typename NumberLengths>
uint64_t ListBytes(const PreparedMesh& mesh, int count, NumberLengths numberLengths) {
    if (mesh.Empty()) return 0;
    uint64_t bytes = 0;
    for (const GridVertex& v : mesh.vertices) bytes += numberLengths(v);
    const uint64_t elements = static_cast<uint64_t>(mesh.VertexCount());
    return bytes + elements * (2 + static_cast<uint64_t>(count - 1) + 2) - 1;
}

// The coordIndex lines without the frame's: each triangle "\t\t%d,%d,%d,-1", ",\n" between
// triangles and "\n" after the last (WriteAllFaces), or only the kept triangles, with the
// "\n" at the end counted in the frame (WriteLandFaces writes it even with no triangle).
uint64_t FaceBytes(const PreparedMesh& mesh) {
    uint64_t bytes = 0;
    uint64_t triangles = 0;
    ForEachTriangle(mesh, [&](const Triangle& t) {
        bytes += 2 + IndexLength(t.a) + 1 + IndexLength(t.b) + 1 + IndexLength(t.c) + 3;
        ++triangles;
    });
    if (triangles == 0) return 0;
    return bytes + 2 * (triangles - 1) + (mesh.land.empty() ? 1 : 0);
}

}  // namespace

uint64_t VrmlDocumentBytes(const PreparedMesh& mesh, const OutputOptions& options) {
    // The frame: the document of a mesh without vertices, whose face list then takes the same
    // branch as mesh's.
    PreparedMesh frame;
    if (!mesh.land.empty()) frame.land = {0};
    std::string text;
    {
        OutputBuffer out(text);
        WriteVrmlDocument(out, frame, options);
        out.Flush();
    }
    uint64_t bytes = text.size();
    bytes += ListBytes(mesh, 3, [&mesh](const GridVertex& v) {
        return FixedLength(v.x, 9, 6) + FixedLength(mesh.HeightKm(v), 9, 6) +
               FixedLength(-static_cast<double>(v.z), 9, 6);
    });
    if (options.writeTexCoords) {
        const bool hypsometric = options.hypsometric;
        bytes += ListBytes(mesh, 2, [&mesh, hypsometric](const GridVertex& v) {
            return FixedLength(v.s, 8, 6) +
                   FixedLength(hypsometric ? mesh.tint.At(v.y) : static_cast<double>(v.t), 8, 6);
        });
    }
    if (options.writeNormals) {
        bytes += ListBytes(mesh, 3, [](const GridVertex& v) {
            return FixedLength(v.nx, 5, 6) + FixedLength(v.ny, 5, 6) +
                   FixedLength(-static_cast<double>(v.nz), 5, 6);
        });
    }
    return bytes + FaceBytes(mesh);
}
