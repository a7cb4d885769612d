// Writing the largest document, 999 x 999 vertices with every list and the land faces, with
// the fast writer against a writer that formats every number with printf, as a plain
// transcription of the document would. Both write to /dev/null, so formatting is measured,
// not the disk. The printf writer is checked to produce the very same bytes first.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FaceLists.h"
#include "NumberFormat.h"
#include "OutputBuffer.h"
#include "OutputSampling.h"
#include "SettingsText.h"
#include "TerrainGrid.h"
#include "VrmlWriter.h"

namespace {

// A coastal grid as the reader would lay it out: 50 m cells, hills up to about 1200 m, sea
// over a quarter of the sheet, normals from forward differences.
void BuildGrid(int cols, int rows) {
    terrainGrid.cols = cols;
    terrainGrid.rows = rows;
    AllocateGrid(cols, rows);
    const double cell = 0.05;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            GridVertex& v = terrainGrid.vertices[j * cols + i];
            const double h = 0.6 + 0.3 * std::sin(i * 0.037) * std::cos(j * 0.051) +
                             0.2 * std::sin((i + 2 * j) * 0.013);
            const bool sea = i + j < (cols + rows) / 4;
            v.x = static_cast<float>(cols * cell * 0.5 - i * cell);
            v.y = sea ? -0.001f : static_cast<float>(std::round(h * 10000.0) * 0.0001);
            v.z = static_cast<float>((j - rows + 1) * cell + rows * cell * 0.5);
            v.s = static_cast<float>(static_cast<double>(i) / (cols - 1));
            v.t = static_cast<float>(static_cast<double>(j) / (1 - rows) + 1);
        }
    }
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            GridVertex& p = terrainGrid.vertices[j * cols + i];
            if (i == cols - 1 || j == rows - 1) {
                p.nx = 0.0f, p.ny = 1.0f, p.nz = 0.0f;
                continue;
            }
            const GridVertex& q = terrainGrid.vertices[j * cols + i + 1];
            const GridVertex& r = terrainGrid.vertices[(j + 1) * cols + i];
            const double ax = q.x - p.x, ay = q.y - p.y, az = q.z - p.z;
            const double bx = r.x - p.x, by = r.y - p.y, bz = r.z - p.z;
            const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
            const double length = std::sqrt(cx * cx + cy * cy + cz * cz);
            p.nx = static_cast<float>(cx / length);
            p.ny = static_cast<float>(cy / length);
            p.nz = static_cast<float>(cz / length);
        }
    }
    terrainGrid.loaded = -1;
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

// The same document through printf, element by element.
template <typename VertexFunction>
void PrintfList(FILE* file, const OutputOptions& o, const char* format, VertexFunction value) {
    const int outCols = o.outCols, outRows = o.outRows;
    SamplingCursor rowCursor(terrainGrid.rows, outRows);
    for (int r = 0; r < outRows; ++r) {
        const GridVertex* row = terrainGrid.vertices + rowCursor.Next() * terrainGrid.cols;
        SamplingCursor colCursor(terrainGrid.cols, outCols);
        for (int c = 0; c < outCols; ++c) {
            double a = 0, b = 0, d = 0;
            value(row[colCursor.Next()], a, b, d);
            std::fprintf(file, format, a, b, d);
            std::fputs(r == outRows - 1 && c == outCols - 1 ? "\n" : ",\n", file);
        }
    }
}

void PrintfDocument(FILE* file, const OutputOptions& o) {
    std::fprintf(file, "#VRML V1.0 ascii\n\n");
    if (o.intensity != 0) {
        const double a = o.azimuth * 0.017453292519943295, l = o.altitude * 0.017453292519943295;
        std::fprintf(file, "DirectionalLight {\n\ton TRUE\n\tintensity %4.3f\n\tcolor 1 1 1\n",
                     o.intensity * 0.01);
        std::fprintf(file, "\tdirection %4.3f %4.3f %4.3f\n}\n", -std::sin(a) * std::cos(l),
                     -std::sin(l), std::cos(a) * std::cos(l));
    }
    std::fprintf(file, "Separator {\n\tMaterial {\n\t\tdiffuseColor 1 1 1\n\t}\n");
    if (IsUsableTextureName(o.textureName)) {
        std::fprintf(file, "\tTexture2 {\n\t\tfilename \"%s\"\n\t}\n", o.textureName.c_str());
    }
    std::fprintf(file, "\tCoordinate3 {\n\tpoint [\n");
    const double e = o.exaggeration;
    PrintfList(file, o, "\t\t%9f %9f %9f",
               [e](const GridVertex& v, double& a, double& b, double& c) {
                   a = v.x, b = v.y * e, c = -static_cast<double>(v.z);
               });
    std::fprintf(file, "\t]\n\t}\n");
    if (o.writeTexCoords) {
        double lo = terrainGrid.vertices[0].y, hi = lo;
        for (int k = 0; k < terrainGrid.cols * terrainGrid.rows; ++k) {
            if (terrainGrid.vertices[k].y > hi) hi = terrainGrid.vertices[k].y;
            if (terrainGrid.vertices[k].y < lo) lo = terrainGrid.vertices[k].y;
        }
        const double scale = 1.0 / (hi - lo + 0.001);
        const bool hyps = o.hypsometric;
        std::fprintf(file, "\tTextureCoordinate2 {\n\tpoint [\n");
        PrintfList(file, o, "\t\t%8f %8f", [=](const GridVertex& v, double& a, double& b, double&) {
            a = v.s, b = hyps ? (v.y - lo) * scale : v.t;
        });
        std::fprintf(file, "\t]\n\t}\n");
    }
    if (o.writeNormals) {
        std::fprintf(file, "\tNormal {\n\tvector [\n");
        PrintfList(file, o, "\t\t%5f %5f %5f",
                   [](const GridVertex& v, double& a, double& b, double& c) {
                       a = v.nx, b = v.ny, c = -static_cast<double>(v.nz);
                   });
        std::fprintf(file, "\t]\n\t}\n");
    }
    std::fprintf(file, "\tIndexedFaceSet {\n\tcoordIndex [\n");
    LandMask mask;
    mask.Build(o.outCols, o.outRows);
    bool first = true;
    for (int r = 1; r < o.outRows; ++r) {
        for (int c = 1; c < o.outCols; ++c) {
            const int tl = (r - 1) * o.outCols + c - 1, tr = tl + 1, bl = tl + o.outCols,
                      br = bl + 1;
            const int tri[2][3] = {{tl, bl, tr}, {tr, bl, br}};
            for (const auto& t : tri) {
                if (!o.writeSea && mask.At(t[0]) + mask.At(t[1]) + mask.At(t[2]) == 0) continue;
                std::fprintf(file, "%s\t\t%d,%d,%d,-1", first ? "" : ",\n", t[0], t[1], t[2]);
                first = false;
            }
        }
    }
    std::fprintf(file, "\n\t]\n\t}\n}\n");
}

struct Setup {
    Setup() {
        // The two writers must agree byte for byte, or the comparison means nothing.
        BuildGrid(120, 100);
        std::string fast;
        {
            OutputBuffer out(fast);
            WriteVrmlDocument(out, EveryList(90));
            out.Flush();
        }
        char* data = nullptr;
        std::size_t size = 0;
        FILE* memory = open_memstream(&data, &size);
        PrintfDocument(memory, EveryList(90));
        std::fclose(memory);
        const bool same = fast == std::string(data, size);
        std::free(data);
        if (!same) {
            std::fprintf(stderr, "the printf writer and the fast writer disagree\n");
            std::exit(1);
        }
        BuildGrid(999, 999);
    }
};

const Setup& TheGrid() {
    static Setup setup;
    return setup;
}

void FastWriter(benchmark::State& state) {
    TheGrid();
    const int fd = ::open("/dev/null", O_WRONLY);
    const OutputOptions options = EveryList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        OutputBuffer out(fd);
        WriteVrmlDocument(out, options);
        out.Flush();
    }
    ::close(fd);
}
BENCHMARK(FastWriter)->Arg(999)->Unit(benchmark::kMillisecond);

void PrintfWriter(benchmark::State& state) {
    TheGrid();
    FILE* file = std::fopen("/dev/null", "w");
    const OutputOptions options = EveryList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        PrintfDocument(file, options);
        std::fflush(file);
    }
    std::fclose(file);
}
BENCHMARK(PrintfWriter)->Arg(999)->Unit(benchmark::kMillisecond);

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
