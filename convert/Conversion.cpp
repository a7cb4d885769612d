#include "Conversion.h"

#include <filesystem>
#include <new>

#include "RampFile.h"
#include "TerrainInput.h"

Result<TerrainGrid> LoadTerrain(const std::vector<std::string>& paths, const LoadOptions& options,
                                Progress* progress) {
    return LoadTerrainInputs(paths, options, progress);
}

Result<ColourRamp> LoadColourRamp(const std::string& path) {
    return ReadColourRampFile(path);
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

std::string DestinationPlace(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    try {
        // A name that does not exist yet keeps its last parts as given: the place it would
        // be written at.
        const fs::path place = fs::weakly_canonical(fs::absolute(fs::u8path(path), ec), ec);
        return ec ? path : place.u8string();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {  // not UTF-8
        return path;
    }
}
