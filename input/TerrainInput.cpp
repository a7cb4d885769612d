#include "TerrainInput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string_view>

#include "DemInputs.h"
#include "ElevationReader.h"
#include "InputKind.h"
#include "TerrainGrid.h"
#include "TileJoin.h"
#include "WaitCursor.h"

namespace {

// The largest input file read into memory.
constexpr std::size_t kMaxInputBytes = std::size_t{2} << 30;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads up to count more bytes of file onto the end of bytes. Returns false on a read error.
bool ReadMore(std::FILE* file, std::string& bytes, std::size_t count, std::size_t& got) {
    const std::size_t used = bytes.size();
    bytes.resize(used + count);
    got = std::fread(bytes.data() + used, 1, count, file);
    bytes.resize(used + got);
    return got == count || !std::ferror(file);
}

// The first kSniffBytes of the file in bytes; more only when they begin a DEM, since a mesh
// file is read again by the mesh reader and needs no copy in memory. Returns the reason the
// bytes cannot be had, or an empty text.
std::string ReadForSniffing(std::FILE* file, std::string& bytes) {
    constexpr std::size_t kPiece = 1 << 20;
    bytes.clear();
    std::size_t got = 0;
    if (!ReadMore(file, bytes, kSniffBytes, got)) return "cannot read";
    if (got < kSniffBytes || SniffInputKind(bytes) == InputKind::Other) return {};
    do {
        if (bytes.size() > kMaxInputBytes) return "larger than 2 GiB";
        if (!ReadMore(file, bytes, kPiece, got)) return "cannot read";
    } while (got == kPiece);
    return {};
}

// The wait cursor shows while it exists, however the scope it lives in is left.
struct WaitCursorShown {
    WaitCursorShown() { ShowWaitCursor(true); }
    ~WaitCursorShown() { ShowWaitCursor(false); }
    WaitCursorShown(const WaitCursorShown&) = delete;
    WaitCursorShown& operator=(const WaitCursorShown&) = delete;
};

InputFault Failed(const std::string& path, std::string reason) {
    terrainGrid.loaded = 0;
    terrainGrid.sourcePath.clear();
    return InputFault{path, std::move(reason)};
}

// What went wrong with a mesh file's load, for the user.
std::string LoadFailure(const LoadResult& load) {
    switch (load.outcome) {
        case LoadOutcome::NotOpened:
            return "cannot open: " + load.error.message();
        case LoadOutcome::HeaderRejected:
            return "header rejected";
        case LoadOutcome::NotEnoughMemory:
            return "not enough memory";
        case LoadOutcome::Truncated:
            return "file ends before its last row";
        case LoadOutcome::TooLong:
            return "line longer than any elevation mesh file";
        case LoadOutcome::ReadFailed:
            return "cannot read: " + load.error.message();
        case LoadOutcome::Loaded:
            break;
    }
    return "loaded";
}

InputFault LoadMeshFile(const std::string& path) {
    const LoadResult load = LoadElevation(path);
    terrainGrid.loaded = load.outcome == LoadOutcome::Loaded ? -1 : 0;
    if (terrainGrid.loaded == 0) return Failed(path, LoadFailure(load));
    return {};
}

// Reads the DEMs of the file at path into tiles, bytes its buffer; an empty fault when they
// were read or when the file is not a DEM (meshFile then says whether the mesh reader may
// take it: only as the single input). A pipe or a device is not even opened here, so that
// the mesh reader is the one to read it.
InputFault CollectFile(const std::string& path, bool single, std::string& bytes,
                       std::vector<DemTile>& tiles, bool& meshFile) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!error && std::filesystem::is_directory(status)) {
        return {path, "cannot open: Is a directory"};
    }
    const bool special = !error && !std::filesystem::is_regular_file(status);
    if (!special) {
        errno = 0;
        const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
        if (!file) return {path, std::string("cannot open: ") + std::strerror(errno)};
        const std::string reason = ReadForSniffing(file.get(), bytes);
        if (!reason.empty()) return {path, reason};
    }
    if (special ||
        SniffInputKind(std::string_view(bytes).substr(0, kSniffBytes)) == InputKind::Other) {
        if (single) {
            meshFile = true;
            return {};
        }
        return {path, "not a 基盤地図情報 DEM (XML or zip); mesh files load one at a time"};
    }
    const std::string reason = CollectDemTiles(bytes, tiles, path);
    if (!reason.empty()) return {path, reason};
    return {};
}

// Reads every DEM of paths and joins their tiles into terrainGrid; the first fault stops it.
// A single file that is not a DEM is left to the mesh reader (meshFile). Inputs are read
// whole into memory, so a lack of memory while reading one is a fault of that file.
InputFault LoadDemInputs(const std::vector<std::string>& paths, bool& meshFile) {
    std::vector<DemTile> tiles;
    std::string bytes;
    for (const std::string& path : paths) {
        InputFault fault;
        try {
            fault = CollectFile(path, paths.size() == 1, bytes, tiles, meshFile);
        } catch (const std::bad_alloc&) {
            fault = {path, "not enough memory"};
        }
        if (!fault.reason.empty() || meshFile) return fault;
    }
    bytes = std::string();  // the last input's bytes are not needed for the join
    InputFault fault{{}, JoinDemTiles(tiles)};
    if (!fault.reason.empty() && paths.size() == 1) fault.path = paths[0];
    return fault;
}

}  // namespace

InputFault LoadTerrainInputs(const std::vector<std::string>& paths) {
    terrainGrid.sourcePath.clear();
    if (paths.empty()) return Failed({}, "no input");
    // A joined grid may be large too: a lack of memory anywhere is a fault in its own words,
    // not a crash.
    try {
        bool meshFile = false;
        InputFault fault;
        {
            const WaitCursorShown busy;
            fault = LoadDemInputs(paths, meshFile);
        }
        if (meshFile) return LoadMeshFile(paths[0]);
        if (!fault.reason.empty()) return Failed(fault.path, fault.reason);
        terrainGrid.loaded = -1;
        terrainGrid.sourcePath = paths[0];
        return {};
    } catch (const std::bad_alloc&) {
        return Failed(paths.size() == 1 ? paths[0] : std::string(), "not enough memory");
    }
}
