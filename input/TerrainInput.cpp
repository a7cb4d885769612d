#include "TerrainInput.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string_view>

#include "ByteCount.h"
#include "DemInputs.h"
#include "ElevationReader.h"
#include "InputKind.h"
#include "TileJoin.h"

namespace {

// The largest input file read into memory.
constexpr std::size_t kMaxInputBytes = std::size_t{2} << 30;

// Bytes of an input of known size read between two reports of progress.
constexpr std::size_t kReportBytes = std::size_t{4} << 20;

// The part of a DEM load's progress that pass one takes: it reads heads, and whole files only
// for archives and pipes. Pass two, which reads every document whole, takes the rest.
constexpr double kSurveyShare = 0.1;

// The part of an input's pass two that reading its bytes takes; unpacking and reading the XML
// take the rest.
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
// cannot be had ("cancelled" when progress asked to stop), or an empty text.
std::string ReadRest(std::FILE* file, std::string& bytes, uint64_t size, Progress& progress) {
    constexpr std::size_t kPiece = 1 << 20;
    std::size_t got = 0;
    std::size_t reported = bytes.size();
    do {
        if (bytes.size() > kMaxInputBytes) return "larger than " + ByteCount(kMaxInputBytes);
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

// Where each input's part of a pass's progress ends: by the inputs' sizes when every one is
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

// Input k's part of a pass whose inputs end at ends.
ProgressSpan InputPart(ProgressSpan& pass, const std::vector<double>& ends, std::size_t k) {
    return pass.Part(k == 0 ? 0.0 : ends[k - 1], ends[k]);
}

// An input that turned out to be an elevation mesh file: the open file and the first bytes
// already read from it, which the mesh reader takes before the rest.
struct MeshInput {
    std::unique_ptr<std::FILE, FileCloser> file;
    std::string head;
};

// A DEM input between the two passes: where it is, and its bytes when it cannot be read
// again (a pipe or a device is read once, front to back).
struct DemInput {
    std::string path;
    std::string held;
    bool readAgain = true;
};

Fault CannotOpen(const std::string& path) {
    return SystemFault(FaultKind::CannotOpen, "cannot open",
                       std::error_code(errno, std::generic_category()), path);
}

Fault CannotRead(const std::string& path) {
    return SystemFault(FaultKind::CannotRead, "cannot read",
                       std::error_code(errno ? errno : EIO, std::generic_category()), path);
}

// The fault of ReadRest's reason, or none for an empty one.
Fault ReadRestFault(const std::string& reason, const std::string& path) {
    if (reason.empty()) return {};
    if (reason == "cannot read") return CannotRead(path);
    if (reason == "cancelled") return CancelledFault();
    return MakeFault(FaultKind::TooLarge, reason, path);
}

// Opens path for reading, a folder refused.
Result<std::unique_ptr<std::FILE, FileCloser>> OpenInput(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) {
        return SystemFault(FaultKind::CannotOpen, "cannot open",
                           std::make_error_code(std::errc::is_a_directory), path);
    }
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return CannotOpen(path);
    return file;
}

// Pass one for the file at path: its kind told by its first bytes; a DEM's heads appended to
// heads, only as much of it read as that takes (a lone document's head; an archive whole, to
// walk it), and its bytes kept in input.held when it cannot be read again. An elevation mesh
// file is left open in mesh for the mesh reader, which takes it only as the single input.
// Reading a whole file takes the first half of progress, walking it the second.
Fault SurveyFile(const std::string& path, bool single, DemInput& input, std::vector<DemTile>& heads,
                 MeshInput& mesh, ProgressSpan& progress) {
    Result<std::unique_ptr<std::FILE, FileCloser>> opened = OpenInput(path);
    if (!opened) return opened.Failure();
    std::unique_ptr<std::FILE, FileCloser> file = std::move(opened.Value());
    std::error_code error;
    input.path = path;
    input.readAgain = std::filesystem::is_regular_file(std::filesystem::status(path, error));
    std::string bytes;
    std::size_t got = 0;
    if (!ReadMore(file.get(), bytes, kSniffBytes, got)) return CannotRead(path);
    const InputKind kind = SniffInputKind(bytes);
    if (kind == InputKind::Other) {
        if (!single) {
            return MakeFault(FaultKind::NotAnInput,
                             "not a 基盤地図情報 DEM (XML or zip); mesh files load one at a time",
                             path);
        }
        mesh.file = std::move(file);
        mesh.head = std::move(bytes);
        return {};
    }
    bool whole = true;
    if (kind == InputKind::Xml && input.readAgain) {
        // A lone document's head is all the first pass needs: its first few KB.
        if (!ReadMore(file.get(), bytes, kMaxDemHeadBytes - bytes.size(), got)) {
            return CannotRead(path);
        }
        whole = bytes.size() < kMaxDemHeadBytes;
    } else {
        ProgressSpan reading = progress.Part(0.0, 0.5);
        const std::string reason =
            ReadRest(file.get(), bytes, input.readAgain ? RegularFileSize(path) : 0, reading);
        if (Fault fault = ReadRestFault(reason, path)) return fault;
    }
    ProgressSpan walking = progress.Part(0.5, 1.0);
    Fault fault = SurveyDemInput(bytes, whole, path, heads, &walking);
    if (fault) {
        fault.path = path;
        return fault;
    }
    if (!input.readAgain) input.held = std::move(bytes);
    if (!progress.Advance(1.0)) return CancelledFault();
    return {};
}

// The mesh reader's fault for an input that is no DEM either. A file whose first line is not a
// mesh file's header (an empty file, a picture, a text) may be anything: it is told as neither
// kind, with the mesh reader's words after it for those who meant a mesh file.
Fault NotAMeshFile(Fault fault, const std::string& path) {
    fault.path = path;
    if (fault.kind == FaultKind::BadContent && fault.text == kHeaderRejected) {
        fault.kind = FaultKind::NotAnInput;
        fault.text = "neither an elevation mesh file nor a DEM document (" + fault.text + ")";
    }
    return fault;
}

// Pass two for one DEM input: read whole again (or taken from what pass one held), each
// document's heights put into their place in grid. A fault of the join itself (two different
// tiles of one mesh) is returned as the join's, in joinFault: it names its tiles itself.
// Reading the file takes kReadShare of progress, its documents the rest.
Fault ReadFile(DemInput& input, TileJoin& join, TerrainGrid& grid, Fault& joinFault,
               ProgressSpan& progress) {
    std::string bytes = std::move(input.held);
    if (input.readAgain) {
        Result<std::unique_ptr<std::FILE, FileCloser>> opened = OpenInput(input.path);
        if (!opened) return opened.Failure();
        ProgressSpan reading = progress.Part(0.0, kReadShare);
        const std::string reason =
            ReadRest(opened.Value().get(), bytes, RegularFileSize(input.path), reading);
        if (Fault fault = ReadRestFault(reason, input.path)) return fault;
    }
    ProgressSpan documents = progress.Part(kReadShare, 1.0);
    Fault fault = ReadDemInput(
        bytes, input.path,
        [&](DemTile& tile) {
            joinFault = join.Place(grid, tile);
            return joinFault;
        },
        &documents);
    if (joinFault) return {};
    if (fault && fault.path.empty()) fault.path = input.path;
    return fault;
}

// Reads every input of paths: a single mesh file through the mesh reader, DEMs joined into
// one grid in two passes (DemInputs.h), so that the heads of every document decide the grid
// before its memory is taken and then each document's heights go straight into it, one
// document in memory at a time. The first fault stops it. A lack of memory while reading an
// input is a fault of that file. Pass one reports through the first kSurveyShare of
// progress, pass two through the rest, each input by its share of the inputs' bytes; a mesh
// file's rows report through the whole.
Result<TerrainGrid> LoadInputs(const std::vector<std::string>& paths, const LoadOptions& options,
                               ProgressSpan& progress) {
    std::vector<DemTile> heads;
    std::vector<DemInput> inputs(paths.size());
    const std::vector<double> ends = ProgressEnds(paths);
    ProgressSpan survey = progress.Part(0.0, kSurveyShare);
    for (std::size_t k = 0; k < paths.size(); ++k) {
        MeshInput mesh;
        Fault fault;
        ProgressSpan part = InputPart(survey, ends, k);
        try {
            fault = SurveyFile(paths[k], paths.size() == 1, inputs[k], heads, mesh, part);
        } catch (const std::bad_alloc&) {
            fault = MakeFault(FaultKind::NotEnoughMemory, "not enough memory", paths[k]);
        }
        if (fault) return fault;
        if (mesh.file) {
            Result<TerrainGrid> grid = ReadElevation(mesh.file.get(), mesh.head, &progress);
            if (!grid) grid.Failure() = NotAMeshFile(std::move(grid.Failure()), paths[k]);
            return grid;
        }
    }
    const std::string joinPath = paths.size() == 1 ? paths[0] : std::string();
    Result<TileJoin> join = TileJoin::Plan(heads);
    heads = std::vector<DemTile>();
    if (!join) {
        join.Failure().path = joinPath;
        return join.Failure();
    }
    Result<TerrainGrid> grid = join->MakeGrid();
    if (!grid) {
        grid.Failure().path = joinPath;
        return grid;
    }
    ProgressSpan read = progress.Part(kSurveyShare, 1.0);
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        DemInput& input = inputs[k];
        Fault fault;
        Fault joinFault;
        ProgressSpan part = InputPart(read, ends, k);
        try {
            fault = ReadFile(input, join.Value(), grid.Value(), joinFault, part);
        } catch (const std::bad_alloc&) {
            fault = MakeFault(FaultKind::NotEnoughMemory, "not enough memory", input.path);
        }
        if (joinFault) {
            joinFault.path = joinPath;
            return joinFault;
        }
        if (fault) return fault;
    }
    join->Finish(grid.Value(), options.keepGaps);
    return grid;
}

}  // namespace

Result<TerrainGrid> LoadTerrainInputs(const std::vector<std::string>& paths,
                                      const LoadOptions& options, Progress* progress) {
    if (paths.empty()) return MakeFault(FaultKind::NotAnInput, "no input");
    ProgressSpan load(progress, 0.0, 1.0);
    // A joined grid may be large too: a lack of memory anywhere is a fault in its own words,
    // not a crash.
    try {
        Result<TerrainGrid> grid = LoadInputs(paths, options, load);
        // A load asked to stop ends so, whatever its reader made of stopping.
        if (load.Stopped() || (grid && !load.Advance(1.0))) return CancelledFault();
        if (grid) grid->sourcePath = paths[0];
        return grid;
    } catch (const std::bad_alloc&) {
        return MakeFault(FaultKind::NotEnoughMemory, "not enough memory",
                         paths.size() == 1 ? paths[0] : std::string());
    }
}
