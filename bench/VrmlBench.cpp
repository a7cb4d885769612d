// Writing the largest document, 999 x 999 vertices with every list and the land faces, with
// the fast writer against a writer that formats every number with printf, as a plain
// transcription of the document would, and against one that uses the fast formatter but none
// of the lists' other tricks. Every writer encodes the same mesh, prepared once before the
// timing (PrepareMesh alone is timed apart). All write to /dev/null, so formatting is
// measured, not the disk. The reference writers are checked to produce the very same bytes
// first.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FileReplacement.h"
#include "NumberFormat.h"
#include "OutputBuffer.h"
#include "PrepareMesh.h"
#include "SettingsText.h"
#include "TerrainGrid.h"
#include "VrmlWriter.h"

namespace {

// A coastal grid as the reader would lay it out: 50 m cells, hills up to about 1200 m, sea
// over a quarter of the sheet. Its normals come from the neighbours when the mesh is prepared.
TerrainGrid BuildGrid(int cols, int rows) {
    TerrainGrid grid = MakeGrid(cols, rows);
    if (!grid.heights) std::abort();
    grid.halfWidth = grid.cellSizeX * cols * 0.0005;
    grid.halfDepth = grid.cellSizeY * rows * 0.0005;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            const double h = 0.6 + 0.3 * std::sin(i * 0.037) * std::cos(j * 0.051) +
                             0.2 * std::sin((i + 2 * j) * 0.013);
            const bool sea = i + j < (cols + rows) / 4;
            grid.Row(j)[i] =
                sea ? kNoHeightKm : static_cast<float>(std::round(h * 10000.0) * 0.0001);
        }
    }
    grid.usable = true;
    return grid;
}

OutputOptions EveryList(int size) {
    OutputOptions options;
    options.outCols = size;
    options.outRows = size;
    options.exaggeration = 1.5;
    options.textureName = "relief.gif";
    options.writeTexCoords = true;
    options.hypsometric = true;
    options.writeNormals = true;
    options.writeSea = false;
    return options;
}

// Two reference writers of the same document, element by element with no remembered texts
// and no counting indices: one through printf with the literal formats, one through the
// formatter alone (FormatFixed, FormatInt) into an OutputBuffer. The first is the plain
// transcription the fast writer is measured against; the second shows what the lists' own
// tricks add on top of the formatter.
struct PrintfSink {
    FILE* file;
    void Text(const char* text) { std::fputs(text, file); }
    void Fixed(double value, int, int, const char* format) { std::fprintf(file, format, value); }
    void Element(const char* format, int, int, int, double a, double b, double c) {
        std::fprintf(file, format, a, b, c);
    }
    void Triangle(int a, int b, int c) { std::fprintf(file, "\t\t%d,%d,%d,-1", a, b, c); }
};

struct FormatterSink {
    OutputBuffer& out;
    void Text(const char* text) { out.Append(text); }
    void Fixed(double value, int width, int precision, const char*) {
        out.Commit(FormatFixed(out.Reserve(kMaxFixedLength), value, width, precision));
    }
    void Element(const char*, int width, int precision, int count, double a, double b, double c) {
        char* p = out.Reserve(2 + 3 * kMaxFixedLength + 2);
        *p++ = '\t';
        *p++ = '\t';
        const double values[3] = {a, b, c};
        for (int k = 0; k < count; ++k) {
            if (k > 0) *p++ = ' ';
            p = FormatFixed(p, values[k], width, precision);
        }
        out.Commit(p);
    }
    void Triangle(int a, int b, int c) {
        char* p = out.Reserve(80);
        *p++ = '\t';
        *p++ = '\t';
        p = FormatInt(p, a);
        *p++ = ',';
        p = FormatInt(p, b);
        *p++ = ',';
        p = FormatInt(p, c);
        std::memcpy(p, ",-1", 3);
        out.Commit(p + 3);
    }
};

// One element per vertex of the mesh, in its order.
template <typename Sink, typename VertexFunction>
void ReferenceList(Sink& sink, const PreparedMesh& mesh, const char* format, int width,
                   int precision, int count, VertexFunction value) {
    const std::size_t n = mesh.vertices.size();
    for (std::size_t k = 0; k < n; ++k) {
        double a = 0, b = 0, d = 0;
        value(mesh.vertices[k], a, b, d);
        sink.Element(format, width, precision, count, a, b, d);
        sink.Text(k + 1 == n ? "\n" : ",\n");
    }
}

template <typename Sink>
void ReferenceDocument(Sink& sink, const PreparedMesh& mesh, const OutputOptions& o) {
    sink.Text("#VRML V1.0 ascii\n\n");
    if (o.intensity != 0) {
        const double a = o.azimuth * 0.017453292519943295, l = o.altitude * 0.017453292519943295;
        sink.Text("DirectionalLight {\n\ton TRUE\n\tintensity ");
        sink.Fixed(o.intensity * 0.01, 4, 3, "%4.3f");
        sink.Text("\n\tcolor 1 1 1\n\tdirection ");
        sink.Fixed(-std::sin(a) * std::cos(l), 4, 3, "%4.3f");
        sink.Text(" ");
        sink.Fixed(-std::sin(l), 4, 3, "%4.3f");
        sink.Text(" ");
        sink.Fixed(std::cos(a) * std::cos(l), 4, 3, "%4.3f");
        sink.Text("\n}\n");
    }
    sink.Text("Separator {\n\tMaterial {\n\t\tdiffuseColor 1 1 1\n\t}\n");
    if (IsUsableTextureName(o.textureName)) {
        sink.Text("\tTexture2 {\n\t\tfilename \"");
        sink.Text(o.textureName.c_str());
        sink.Text("\"\n\t}\n");
    }
    sink.Text("\tCoordinate3 {\n\tpoint [\n");
    const double e = mesh.exaggeration;
    ReferenceList(sink, mesh, "\t\t%9f %9f %9f", 9, 6, 3,
                  [e](const GridVertex& v, double& a, double& b, double& c) {
                      a = v.x, b = v.y * e, c = -static_cast<double>(v.z);
                  });
    sink.Text("\t]\n\t}\n");
    if (o.writeTexCoords) {
        const double lo = mesh.tint.lo, scale = mesh.tint.scale;
        const bool hyps = o.hypsometric;
        sink.Text("\tTextureCoordinate2 {\n\tpoint [\n");
        ReferenceList(sink, mesh, "\t\t%8f %8f", 8, 6, 2,
                      [=](const GridVertex& v, double& a, double& b, double&) {
                          a = v.s, b = hyps ? (v.y - lo) * scale : v.t;
                      });
        sink.Text("\t]\n\t}\n");
    }
    if (o.writeNormals) {
        sink.Text("\tNormal {\n\tvector [\n");
        ReferenceList(sink, mesh, "\t\t%5f %5f %5f", 5, 6, 3,
                      [](const GridVertex& v, double& a, double& b, double& c) {
                          a = v.nx, b = v.ny, c = -static_cast<double>(v.nz);
                      });
        sink.Text("\t]\n\t}\n");
    }
    sink.Text("\tIndexedFaceSet {\n\tcoordIndex [\n");
    const unsigned char* land = mesh.land.data();
    bool first = true;
    for (int r = 1; r < o.outRows; ++r) {
        for (int c = 1; c < o.outCols; ++c) {
            const int tl = (r - 1) * o.outCols + c - 1, tr = tl + 1, bl = tl + o.outCols,
                      br = bl + 1;
            const int tri[2][3] = {{tl, bl, tr}, {tr, bl, br}};
            for (const auto& t : tri) {
                if (!o.writeSea && land[t[0]] + land[t[1]] + land[t[2]] == 0) continue;
                if (!first) sink.Text(",\n");
                sink.Triangle(t[0], t[1], t[2]);
                first = false;
            }
        }
    }
    sink.Text("\n\t]\n\t}\n}\n");
}

// The meshes every writer encodes, prepared once: the largest for the timing, after checking
// on a smaller one that the three writers agree byte for byte, or the comparison means
// nothing.
struct Setup {
    Setup() {
        const OutputOptions options = EveryList(90);
        const PreparedMesh small = PrepareMesh(BuildGrid(120, 100), options);
        std::string fast, formatter;
        {
            OutputBuffer out(fast);
            WriteVrmlDocument(out, small, options);
            out.Flush();
            OutputBuffer plain(formatter);
            FormatterSink sink{plain};
            ReferenceDocument(sink, small, options);
            plain.Flush();
        }
        char* data = nullptr;
        std::size_t size = 0;
        FILE* memory = open_memstream(&data, &size);
        PrintfSink sink{memory};
        ReferenceDocument(sink, small, options);
        std::fclose(memory);
        const bool same = fast == std::string(data, size) && fast == formatter;
        std::free(data);
        if (!same) {
            std::fprintf(stderr, "the reference writers and the fast writer disagree\n");
            std::exit(1);
        }
        grid = BuildGrid(999, 999);
        largest = PrepareMesh(grid, EveryList(999));
    }

    TerrainGrid grid;
    PreparedMesh largest;  // grid at 999 x 999 with every list
};

const Setup& TheMesh() {
    static Setup setup;
    return setup;
}

// The fast writer encoding the prepared mesh on one thread: its CPU time.
void FastWriter(benchmark::State& state) {
    const PreparedMesh& mesh = TheMesh().largest;
    FileReplacement nullDevice;
    if (!nullDevice.Open("/dev/null")) state.SkipWithError("the null device does not open");
    const OutputOptions options = EveryList(999);
    for (auto _ : state) {
        OutputBuffer out(nullDevice);
        out.UseWorkers(1);
        WriteVrmlDocument(out, mesh, options);
        out.Flush();
    }
}
BENCHMARK(FastWriter)->Unit(benchmark::kMillisecond);

// The same on every core, as the service has it encoded: the time it takes (the calling
// thread's CPU time is only the writing of the pieces).
void FastWriterOnEveryCore(benchmark::State& state) {
    const PreparedMesh& mesh = TheMesh().largest;
    FileReplacement nullDevice;
    if (!nullDevice.Open("/dev/null")) state.SkipWithError("the null device does not open");
    const OutputOptions options = EveryList(999);
    for (auto _ : state) {
        OutputBuffer out(nullDevice);
        WriteVrmlDocument(out, mesh, options);
        out.Flush();
    }
}
BENCHMARK(FastWriterOnEveryCore)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintfWriter(benchmark::State& state) {
    const PreparedMesh& mesh = TheMesh().largest;
    FILE* file = std::fopen("/dev/null", "w");
    const OutputOptions options = EveryList(999);
    for (auto _ : state) {
        PrintfSink sink{file};
        ReferenceDocument(sink, mesh, options);
        std::fflush(file);
    }
    std::fclose(file);
}
BENCHMARK(PrintfWriter)->Unit(benchmark::kMillisecond);

void FormatterOnlyWriter(benchmark::State& state) {
    const PreparedMesh& mesh = TheMesh().largest;
    FileReplacement nullDevice;
    if (!nullDevice.Open("/dev/null")) state.SkipWithError("the null device does not open");
    const OutputOptions options = EveryList(999);
    for (auto _ : state) {
        OutputBuffer out(nullDevice);
        FormatterSink sink{out};
        ReferenceDocument(sink, mesh, options);
        out.Flush();
    }
}
BENCHMARK(FormatterOnlyWriter)->Unit(benchmark::kMillisecond);

// Preparing that mesh from the grid: sampling, the normals of the sampled points, the height
// tint over the whole grid and the land mask. What a whole write costs on top of FastWriter.
void PrepareEveryList(benchmark::State& state) {
    const TerrainGrid& grid = TheMesh().grid;
    const OutputOptions options = EveryList(999);
    for (auto _ : state) {
        PreparedMesh mesh = PrepareMesh(grid, options);
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
}
BENCHMARK(PrepareEveryList)->Unit(benchmark::kMillisecond);

// The formatter alone against std::to_chars with a precision, the general path.
void FixedFormatFast(benchmark::State& state) {
    char buffer[64];
    float value = -5.6875f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFixed(buffer, value, 9, 6));
        value += 0.0001f;
    }
}
BENCHMARK(FixedFormatFast);

// The lists' inline path for six decimals (widened floats below 100).
void FixedFormatSixInline(benchmark::State& state) {
    char buffer[64];
    float value = -5.6875f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFixedSix<9>(buffer, value));
        value += 0.0001f;
    }
}
BENCHMARK(FixedFormatSixInline);

void FixedFormatToChars(benchmark::State& state) {
    char buffer[64];
    float value = -5.6875f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof buffer,
                                               static_cast<double>(value), std::chars_format::fixed,
                                               6));
        value += 0.0001f;
    }
}
BENCHMARK(FixedFormatToChars);

void FixedFormatPrintf(benchmark::State& state) {
    char buffer[64];
    float value = -5.6875f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%9f", value));
        value += 0.0001f;
    }
}
BENCHMARK(FixedFormatPrintf);

}  // namespace
