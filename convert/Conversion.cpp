#include "Conversion.h"

#include <filesystem>
#include <fstream>
#include <new>

#include "RampFile.h"
#include "TerrainInput.h"

Result<TerrainGrid> LoadTerrain(const std::vector<std::string>& paths, const LoadOptions& options,
                                Progress* progress) {
    return LoadTerrainInputs(paths, options, progress);
}

Result<ColourRamp> LoadColourRamp(const std::string& path) {
    constexpr std::streamsize kMaxBytes = 1 << 20;
    std::filesystem::path name;
    try {
        name = std::filesystem::u8path(path);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return MakeFault(FaultKind::CannotOpen, "cannot open: not a UTF-8 name", path);
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) return MakeFault(FaultKind::CannotOpen, "cannot open: no such readable file", path);
    std::string text(static_cast<std::size_t>(kMaxBytes) + 1, '\0');
    in.read(&text[0], kMaxBytes + 1);
    if (in.bad()) return MakeFault(FaultKind::CannotRead, "cannot read the colour ramp", path);
    if (in.gcount() > kMaxBytes) {
        return MakeFault(FaultKind::TooLarge, "a colour ramp file is at most 1 MiB", path);
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    Result<ColourRamp> ramp = ParseColourRamp(text);
    if (!ramp) {
        Fault fault = ramp.Failure();
        fault.path = path;
        return fault;
    }
    return ramp;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    try {
        // The file system's own identity, not the device and inode numbers, which Windows
        // leaves 0.
        return std::filesystem::equivalent(std::filesystem::u8path(a), std::filesystem::u8path(b),
                                           ec);
    } catch (const std::bad_alloc&) {
        // Not knowing is not "no": the caller must not write over a file that may be the input.
        throw;
    } catch (const std::exception&) {  // not UTF-8: neither name can be the other
        return false;
    }
}
