// Fuzz target for the elevation mesh reader: any bytes are read as a file, then the normal
// pass runs. Whatever the input, the grid must be consistent and free of NaN and infinity.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "ElevationReader.h"
#include "GridChecks.h"
#include "TerrainGrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Sheets of more than 100 000 points take the same paths as small ones but cost a fuzzing
    // run a hundred times more; the unit tests and the benchmark read the largest ones.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int64_t cols = text.size() > 23 ? ParseFixedInt(text.substr(23), 3) : 0;
    const int64_t rows = text.size() > 26 ? ParseFixedInt(text.substr(26), 3) : 0;
    if (cols * rows > 100000) return 0;
    ReleaseGrid();
    terrainGrid = TerrainGrid{};
    // fmemopen wants a writable buffer even for reading, and refuses an empty one.
    static char empty[1];
    char* copy = size ? static_cast<char*>(std::malloc(size)) : empty;
    if (!copy) return 0;
    if (size) std::memcpy(copy, data, size);
    std::FILE* stream = fmemopen(copy, size ? size : 1, "r");
    if (!stream) {
        if (size) std::free(copy);
        return 0;
    }
    if (!size) std::fgetc(stream);  // consume the stand-in byte: the stream is then empty
    const int rejected = ReadElevationStream(stream);
    std::fclose(stream);
    if (size) std::free(copy);

    Require(rejected == 0 || rejected == 1, "result other than 0 or 1");
    if (rejected) {
        Require(terrainGrid.loaded == 0, "rejected but loaded");
        Require(terrainGrid.storage == nullptr, "rejected header took a block");
        return 0;
    }
    Require(terrainGrid.loaded == -1, "accepted but not loaded");
    Require(terrainGrid.cols >= 10 && terrainGrid.cols <= 999, "cols out of range");
    Require(terrainGrid.rows >= 1 && terrainGrid.rows <= 999, "rows out of range");
    RequireSoundGrid();
    const std::size_t used = static_cast<std::size_t>(terrainGrid.cols) * terrainGrid.rows;
    const std::size_t total = static_cast<std::size_t>(terrainGrid.cols + 2) *
                              static_cast<std::size_t>(terrainGrid.rows + 2);
    const auto* values = reinterpret_cast<const float*>(terrainGrid.vertices);
    for (std::size_t k = used * 8; k < total * 8; ++k)
        Require(values[k] == 0.0f, "spare records written");
    ReleaseGrid();
    return 0;
}
