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
#include "TileJoin.h"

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

// The kind of a DEM reader's refusal, told by its words, until the DEM reader reports faults
// of its own kinds.
FaultKind DemFaultKind(const std::string& reason) {
    if (reason.find("not well-formed") != std::string::npos) return FaultKind::NotWellFormed;
    if (reason.find("without elevation data") != std::string::npos) return FaultKind::OtherPackage;
    if (reason.find("no DEM") != std::string::npos) return FaultKind::NoDem;
    if (reason.find("more than 100 million") != std::string::npos) return FaultKind::TooLarge;
    if (reason == "not enough memory") return FaultKind::NotEnoughMemory;
    if (reason.rfind("cannot open", 0) == 0) return FaultKind::CannotOpen;
    if (reason.rfind("cannot read", 0) == 0) return FaultKind::CannotRead;
    if (reason.rfind("neither", 0) == 0) return FaultKind::NotAnInput;
    if (reason.rfind("larger than", 0) == 0) return FaultKind::TooLarge;
    return FaultKind::BadContent;
}

// Reads the DEMs of the file at path into tiles, bytes its buffer; an empty fault when they
// were read or when the file is not a DEM (meshFile then says whether the mesh reader may
// take it: only as the single input). A pipe or a device is not even opened here, so that
// the mesh reader is the one to read it.
Fault CollectFile(const std::string& path, bool single, std::string& bytes,
                  std::vector<DemTile>& tiles, bool& meshFile) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!error && std::filesystem::is_directory(status)) {
        return MakeFault(FaultKind::CannotOpen, "cannot open: Is a directory", path);
    }
    const bool special = !error && !std::filesystem::is_regular_file(status);
    if (!special) {
        errno = 0;
        const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
        if (!file) {
            return MakeFault(FaultKind::CannotOpen,
                             std::string("cannot open: ") + std::strerror(errno), path);
        }
        const std::string reason = ReadForSniffing(file.get(), bytes);
        if (!reason.empty()) return MakeFault(DemFaultKind(reason), reason, path);
    }
    if (special ||
        SniffInputKind(std::string_view(bytes).substr(0, kSniffBytes)) == InputKind::Other) {
        if (single) {
            meshFile = true;
            return {};
        }
        return MakeFault(FaultKind::NotAnInput,
                         "not a 基盤地図情報 DEM (XML or zip); mesh files load one at a time",
                         path);
    }
    const std::string reason = CollectDemTiles(bytes, tiles);
    if (!reason.empty()) return MakeFault(DemFaultKind(reason), reason, path);
    return {};
}

// Reads every DEM of paths and joins their tiles into a grid; the first fault stops it. A
// single file that is not a DEM is left to the mesh reader (meshFile). Inputs are read whole
// into memory, so a lack of memory while reading one is a fault of that file.
Result<TerrainGrid> LoadDemInputs(const std::vector<std::string>& paths, bool& meshFile) {
    std::vector<DemTile> tiles;
    std::string bytes;
    for (const std::string& path : paths) {
        Fault fault;
        try {
            fault = CollectFile(path, paths.size() == 1, bytes, tiles, meshFile);
        } catch (const std::bad_alloc&) {
            fault = MakeFault(FaultKind::NotEnoughMemory, "not enough memory", path);
        }
        if (fault || meshFile) return fault;
    }
    bytes = std::string();  // the last input's bytes are not needed for the join
    Result<TerrainGrid> joined = JoinDemTiles(tiles);
    if (!joined && paths.size() == 1) joined.Failure().path = paths[0];
    return joined;
}

}  // namespace

Result<TerrainGrid> LoadTerrainInputs(const std::vector<std::string>& paths) {
    if (paths.empty()) return MakeFault(FaultKind::NotAnInput, "no input");
    // A joined grid may be large too: a lack of memory anywhere is a fault in its own words,
    // not a crash.
    try {
        bool meshFile = false;
        Result<TerrainGrid> grid = LoadDemInputs(paths, meshFile);
        if (meshFile) return LoadElevationFile(paths[0]);
        if (grid) grid->sourcePath = paths[0];
        return grid;
    } catch (const std::bad_alloc&) {
        return MakeFault(FaultKind::NotEnoughMemory, "not enough memory",
                         paths.size() == 1 ? paths[0] : std::string());
    }
}
