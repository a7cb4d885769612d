/*
 * Finds elevation tiles by path alone, opening none of them: ReadTileName judges each file of a
 * folder tree or each member of a zip. A path without a tile's form is passed over, while one with
 * the form but impossible numbers ends the listing with a fault. The folder walk sorts its result,
 * so the order the system lists entries in does not matter; the zip's tiles keep archive order and
 * carry their member index.
 */
#include "TileListing.h"

#include <algorithm>
#include <utility>

#include "FolderEntries.h"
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

Result<std::vector<ListedTile>> ListTileFolder(const std::string& path, std::size_t maxEntries) {
    std::vector<ListedTile> tiles;
    struct Pending {
        std::string path;
        int depth;  // folders below path
    };
    std::vector<Pending> folders = {{path, 0}};
    std::size_t entries = 0;
    // The list serves as a stack, so the folder found last is read next.
    while (!folders.empty()) {
        const Pending folder = std::move(folders.back());
        folders.pop_back();
        // The reader is given what is left of the allowance. The subtraction cannot wrap, since a
        // total above maxEntries returns below.
        Result<std::vector<FolderEntry>> read =
            ReadFolderEntries(folder.path, maxEntries - entries);
        if (!read) return read.Failure();
        entries += read->size();
        if (entries > maxEntries) {
            Fault fault = TooMany(maxEntries, "files and folders");
            fault.path = path;
            return fault;
        }
        const bool separated =
            !folder.path.empty() && (folder.path.back() == '/' || folder.path.back() == '\\');
        for (FolderEntry& entry : read.Value()) {
            std::string inside = folder.path + (separated ? "" : "/") + entry.name;
            if (entry.kind == FolderEntry::Kind::Folder) {
                // The chosen folder has depth 0, so folders of depth 4 are still read but theirs
                // are not.
                if (folder.depth < kMaxTileFolderDepth)
                    folders.push_back({std::move(inside), folder.depth + 1});
                continue;
            }
            if (entry.kind != FolderEntry::Kind::File) continue;
            // The whole path is judged, so choosing the folder 15/29100 itself still finds
            // 12900.png in it.
            const TileName name = ReadTileName(inside);
            if (!name.tile) continue;
            if (!name.refusal.empty())
                return MakeFault(FaultKind::BadContent, name.refusal, inside);
            tiles.push_back({name.key, std::move(inside), 0});
        }
    }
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
    // A made-up file completes a column folder: "15/29100/" becomes "15/29100/0.png", which has a
    // tile's form, while "15/" becomes "15/0.png", which has not.
    if (!last.empty() && last.back() == '/') return ReadTileName(last + "0.png").tile;
    return ReadTileName(last).tile;
}
