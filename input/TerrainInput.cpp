#include "TerrainInput.h"

#include <algorithm>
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

// Bytes of an input of known size read between two reports of progress.
constexpr std::size_t kReportBytes = std::size_t{4} << 20;

// The part of a DEM input's progress that reading its bytes takes; unpacking and reading the
// XML take the rest.
constexpr double kReadShare = 0.1;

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

// Reads the rest of file onto the end of bytes, which holds its first bytes, reporting to
// progress how much of size (0: not known) has been read. Returns the reason the bytes
// cannot be had, or an empty text.
std::string ReadRest(std::FILE* file, std::string& bytes, uint64_t size, LoadProgress& progress) {
    constexpr std::size_t kPiece = 1 << 20;
    std::size_t got = 0;
    std::size_t reported = bytes.size();
    do {
        if (bytes.size() > kMaxInputBytes) return "larger than 2 GiB";
        if (!ReadMore(file, bytes, kPiece, got)) return "cannot read";
        // Every few MB; a pipe, whose end is not known, after every piece, so that a slow
        // one still hears a request to stop.
        if (size == 0 || bytes.size() - reported >= kReportBytes) {
            reported = bytes.size();
            const double part = size == 0 ? 0.0 : static_cast<double>(bytes.size()) / size;
            if (!progress.Advance(part)) return "cancelled";
        }
    } while (got == kPiece);
    return {};
}

// The size of the regular file at path, 0 for anything else (a pipe, a device).
uint64_t RegularFileSize(const std::string& path) {
    std::error_code error;
    const std::filesystem::path name(path);
    if (!std::filesystem::is_regular_file(name, error)) return 0;
    const uintmax_t size = std::filesystem::file_size(name, error);
    return error ? 0 : static_cast<uint64_t>(size);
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

// An input that turned out to be an elevation mesh file: the open file and the first bytes
// already read from it, which the mesh reader takes before the rest.
struct MeshInput {
    std::unique_ptr<std::FILE, FileCloser> file;
    std::string head;
};

// Reads the DEMs of the file at path into tiles, bytes its buffer; an empty fault when they
// were read or when the file is not a DEM (mesh then holds it open for the mesh reader, which
// takes it only as the single input). The kind is told by the first bytes; only a DEM is read
// on, whole into memory, so a pipe or a device is read once and never held in memory as a
// mesh file (whose reader bounds what it reads).
Fault CollectFile(const std::string& path, bool single, std::string& bytes,
                  std::vector<DemTile>& tiles, MeshInput& mesh, ProgressSpan& progress) {
    std::error_code error;
    if (std::filesystem::is_directory(std::filesystem::status(path, error))) {
        return SystemFault(FaultKind::CannotOpen, "cannot open",
                           std::make_error_code(std::errc::is_a_directory), path);
    }
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return SystemFault(FaultKind::CannotOpen, "cannot open",
                           std::error_code(errno, std::generic_category()), path);
    }
    bytes.clear();
    std::size_t got = 0;
    if (!ReadMore(file.get(), bytes, kSniffBytes, got)) {
        return SystemFault(FaultKind::CannotRead, "cannot read",
                           std::error_code(errno ? errno : EIO, std::generic_category()), path);
    }
    if (SniffInputKind(bytes) == InputKind::Other) {
        if (!single) {
            return MakeFault(FaultKind::NotAnInput,
                             "not a 基盤地図情報 DEM (XML or zip); mesh files load one at a time",
                             path);
        }
        mesh.file = std::move(file);
        mesh.head = bytes;
        return {};
    }
    ProgressSpan reading = progress.Part(0.0, kReadShare);
    std::string reason = ReadRest(file.get(), bytes, RegularFileSize(path), reading);
    ProgressSpan parsing = progress.Part(kReadShare, 1.0);
    if (reason.empty()) reason = CollectDemTiles(bytes, tiles, path, &parsing);
    if (!reason.empty()) return MakeFault(DemFaultKind(reason), reason, path);
    return {};
}

// Where each input's part of a load's progress ends: by the inputs' sizes when every one is
// known, else in equal parts.
std::vector<double> ProgressEnds(const std::vector<std::string>& paths) {
    std::vector<double> sizes;
    double total = 0;
    for (const std::string& path : paths) {
        sizes.push_back(static_cast<double>(RegularFileSize(path)));
        total += sizes.back();
    }
    const bool bySize = total > 0 && std::find(sizes.begin(), sizes.end(), 0.0) == sizes.end();
    std::vector<double> ends;
    double done = 0;
    for (std::size_t k = 0; k < paths.size(); ++k) {
        done += bySize ? sizes[k] / total : 1.0 / static_cast<double>(paths.size());
        ends.push_back(k + 1 == paths.size() ? 1.0 : done);
    }
    return ends;
}

// Reads every input of paths: a single mesh file through the mesh reader, DEMs joined into
// one grid. The first fault stops it. Inputs are read whole into memory, so a lack of memory
// while reading one is a fault of that file.
Result<TerrainGrid> LoadInputs(const std::vector<std::string>& paths, ProgressSpan& progress) {
    std::vector<DemTile> tiles;
    std::string bytes;
    const std::vector<double> ends = ProgressEnds(paths);
    for (std::size_t k = 0; k < paths.size(); ++k) {
        const std::string& path = paths[k];
        ProgressSpan input = progress.Part(k == 0 ? 0.0 : ends[k - 1], ends[k]);
        MeshInput mesh;
        Fault fault;
        try {
            fault = CollectFile(path, paths.size() == 1, bytes, tiles, mesh, input);
        } catch (const std::bad_alloc&) {
            fault = MakeFault(FaultKind::NotEnoughMemory, "not enough memory", path);
        }
        if (fault) return fault;
        if (mesh.file) {
            Result<TerrainGrid> grid = ReadElevation(mesh.file.get(), mesh.head, &input);
            if (!grid) grid.Failure().path = path;
            return grid;
        }
    }
    bytes = std::string();  // the last input's bytes are not needed for the join
    Result<TerrainGrid> joined = JoinDemTiles(tiles);
    if (!joined && paths.size() == 1) joined.Failure().path = paths[0];
    return joined;
}

}  // namespace

Result<TerrainGrid> LoadTerrainInputs(const std::vector<std::string>& paths, const LoadOptions&,
                                      LoadProgress* progress) {
    if (paths.empty()) return MakeFault(FaultKind::NotAnInput, "no input");
    ProgressSpan load(progress, 0.0, 1.0);
    // A joined grid may be large too: a lack of memory anywhere is a fault in its own words,
    // not a crash.
    try {
        Result<TerrainGrid> grid = LoadInputs(paths, load);
        // A load asked to stop ends so, whatever its reader made of stopping.
        if (load.Stopped() || (grid && !load.Advance(1.0))) return CancelledFault();
        if (grid) grid->sourcePath = paths[0];
        return grid;
    } catch (const std::bad_alloc&) {
        return MakeFault(FaultKind::NotEnoughMemory, "not enough memory",
                         paths.size() == 1 ? paths[0] : std::string());
    }
}
