#include "TileListing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "PrintableText.h"

namespace {

Fault NoTiles() {
    return MakeFault(FaultKind::NotAnInput, "holds no elevation tiles ({z}/{x}/{y}.png or .txt)");
}

Fault TooMany(std::size_t most, const char* what) {
    return MakeFault(FaultKind::TooLarge, "holds more than " + std::to_string(most) + " " + what +
                                              ", more than any tile set");
}

}  // namespace

Result<std::vector<ListedTile>> ListTileFolder(const std::string& path) {
    namespace fs = std::filesystem;
    std::vector<ListedTile> tiles;
    std::error_code error;
    fs::recursive_directory_iterator entry(fs::path(path),
                                           fs::directory_options::skip_permission_denied, error);
    std::size_t entries = 0;
    for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        if (++entries > kMaxTileFolderEntries) {
            Fault fault = TooMany(kMaxTileFolderEntries, "files and folders");
            fault.path = path;
            return fault;
        }
        std::error_code typeError;
        if (entry->is_directory(typeError)) {
            if (entry.depth() >= kMaxTileFolderDepth) entry.disable_recursion_pending();
            continue;
        }
        if (!entry->is_regular_file(typeError)) continue;
        const std::string file = entry->path().string();
        const TileName name = ReadTileName(file);
        if (!name.tile) continue;
        if (!name.refusal.empty()) return MakeFault(FaultKind::BadContent, name.refusal, file);
        tiles.push_back({name.key, file, 0});
    }
    if (error) return SystemFault(FaultKind::CannotRead, "cannot read", error, path);
    if (tiles.empty()) {
        Fault fault = NoTiles();
        fault.path = path;
        return fault;
    }
    std::sort(tiles.begin(), tiles.end(),
              [](const ListedTile& a, const ListedTile& b) { return a.name < b.name; });
    return tiles;
}

Result<std::vector<ListedTile>> ListTileZip(const ZipDirectory& zip) {
    std::vector<ListedTile> tiles;
    for (std::size_t k = 0; k < zip.Count(); ++k) {
        const std::string member = zip.Name(k);
        if (member.empty() || member.back() == '/') continue;
        const TileName name = ReadTileName(member);
        if (!name.tile) continue;
        if (!name.refusal.empty())
            return MakeFault(FaultKind::BadContent, PrintableText(member) + ": " + name.refusal);
        tiles.push_back({name.key, member, k});
    }
    if (tiles.empty()) return NoTiles();
    return tiles;
}

bool NamesTileZip(const std::vector<std::string>& names) {
    if (names.empty()) return false;
    const std::string& last = names.back();
    if (!last.empty() && last.back() == '/') return ReadTileName(last + "0.png").tile;
    return ReadTileName(last).tile;
}
