// Fuzz target for the elevation mesh reader: any bytes are read as a file. Whatever the input,
// a read either fails with a fault in the reader's words or returns a grid that is consistent,
// sets every height and is free of NaN and infinity in every point a model takes from it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "ElevationReader.h"
#include "GridChecks.h"
#include "TerrainGrid.h"

namespace {

// The faults a read from memory can end in; a stream in memory is never refused nor fails.
bool KnownFault(const Fault& fault) {
    switch (fault.kind) {
        case FaultKind::BadContent:
            return fault.text == "header rejected" || fault.text == "file ends before its last row";
        case FaultKind::TooLarge:
            return fault.text == "line longer than any elevation mesh file";
        case FaultKind::NotEnoughMemory:
            return fault.text == "not enough memory";
        default:
            return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Sheets of more than 100 000 points take the same paths as small ones but cost a fuzzing
    // run a hundred times more; the unit tests and the benchmark read the largest ones.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int64_t cols = text.size() > 23 ? ParseFixedInt(text.substr(23), 3) : 0;
    const int64_t rows = text.size() > 26 ? ParseFixedInt(text.substr(26), 3) : 0;
    if (cols * rows > 100000) return 0;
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
    SetGridBlockSource(&kPoisonedBlocks);
    const Result<TerrainGrid> grid = ReadElevation(stream);
    SetGridBlockSource(nullptr);
    std::fclose(stream);
    if (size) std::free(copy);

    if (!grid) {
        Require(KnownFault(grid.Failure()), "a fault of no known kind or words");
        Require(grid.Failure().path.empty(), "a stream's fault names a file");
        return 0;
    }
    Require(grid->cols >= 10 && grid->cols <= 999, "cols out of range");
    Require(grid->rows >= 1 && grid->rows <= 999, "rows out of range");
    Require(grid->sourcePath.empty(), "a stream's grid names a file");
    RequireSoundGrid(grid.Value());
    return 0;
}
