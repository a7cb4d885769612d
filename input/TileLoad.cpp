/*
 * Turns elevation tiles into one grid, listing first and reading heights after. Take learns which
 * tiles an input has and appends them to a list shared by all inputs; Finish plans the mosaic from
 * that list, then goes through the inputs again and places each tile by its position in it. The
 * two passes must therefore see inputs and tiles in the same order. Between them an input is kept
 * as an open handle, or as bytes when it cannot be read twice.
 */
#include "TileLoad.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ByteCount.h"
#include "ContentKind.h"
#include "HeldInputs.h"
#include "PrintableText.h"
#include "TileHeights.h"
#include "TileListing.h"
#include "TileMosaic.h"
#include "ZipArchive.h"
#include "ZipHead.h"

namespace {

// Reads the rest of input onto bytes, which may then hold at most kMaxTileBytes.
Fault ReadTileBytes(OpenedInput& input, std::string& bytes) {
    // Asks for one byte past the limit, so a tile of exactly kMaxTileBytes passes while a longer
    // one is found out without reading all of it. The test also keeps the unsigned subtraction
    // from wrapping when the head alone is over the limit.
    if (bytes.size() <= kMaxTileBytes) {
        if (Fault fault = input.ReadMore(bytes, kMaxTileBytes + 1 - bytes.size())) return fault;
    }
    if (bytes.size() > kMaxTileBytes) {
        return MakeFault(FaultKind::TooLarge,
                         "larger than " + ByteCount(kMaxTileBytes) + ", which no elevation tile is",
                         input.Path());
    }
    return {};
}

class TileLoad final : public FamilyLoad {
  public:
    explicit TileLoad(const LoadOptions& options) : options_(options) {}

    Fault Take(OpenedInput input, ProgressSpan& progress) override {
        // The input moves into held here, and held moves into inputs_ at the end, so opened must
        // not be used after that.
        Held held{std::move(input), {}, {}};
        OpenedInput& opened = held.input;
        if (opened.Folder()) {
            Result<std::vector<ListedTile>> listed = ListTileFolder(opened.Path());
            if (!listed) return listed.Failure();
            held.tiles = std::move(listed.Value());
        } else if (ContentKindOf(opened.Head().bytes) == ContentKind::Zip) {
            // The head has already been consumed from the input, so it becomes the start of the
            // archive and ReadRest adds what follows.
            std::string bytes = opened.TakeHead();
            if (Fault fault = opened.ReadRest(bytes, progress)) return fault;
            Result<ZipDirectory> zip = ZipDirectory::Open(bytes);
            Result<std::vector<ListedTile>> listed =
                zip ? ListTileZip(zip.Value()) : Result<std::vector<ListedTile>>(zip.Failure());
            if (!listed) {
                // The listing works on bytes alone, so the input's path is put into its fault
                // here.
                listed.Failure().path = opened.Path();
                return listed.Failure();
            }
            held.tiles = std::move(listed.Value());
            held.zip = true;
            // A regular file is read again in pass two, through the same handle, rather than
            // held meanwhile; a pipe's bytes are held.
            if (!opened.ReadAgain()) {
                held.bytes = std::move(bytes);
                opened.Close();
            }
        } else {
            const TileName name = ReadTileName(opened.Path());
            if (!name.tile) {
                return MakeFault(FaultKind::NotAnInput,
                                 "an elevation tile must be named {z}/{x}/{y}.png or .txt (its "
                                 "zoom, column and row), which tells where it lies",
                                 opened.Path());
            }
            if (!name.refusal.empty())
                return MakeFault(FaultKind::BadContent, name.refusal, opened.Path());
            // A lone tile has no archive member, so its index is a mere 0 that Read does not use.
            held.tiles.push_back({name.key, opened.Path(), 0});
            // A file that can be read again is judged here by its name and its contents wait for
            // Finish; a pipe has to be drained now.
            if (!opened.ReadAgain()) {
                held.bytes = opened.TakeHead();
                if (Fault fault = ReadTileBytes(opened, held.bytes)) return fault;
                opened.Close();
            }
        }
        for (const ListedTile& tile : held.tiles) {
            if (held.input.Folder() || !held.zip) {
                // Tiles of a folder and lone tiles go by their own path; a zip's tile goes by the
                // archive's path with the member's name beside it.
                tiles_.push_back({tile.key, tile.name, {}});
            } else {
                tiles_.push_back({tile.key, held.input.Path(), tile.name});
            }
        }
        inputs_.push_back(std::move(held));
        held_.Count(inputs_);
        if (!progress.Advance(1.0)) return CancelledFault();
        return {};
    }

    Result<TerrainGrid> Finish(const InputShares& shares, ProgressSpan& progress) override {
        const std::string joinPath = inputs_.size() == 1 ? inputs_[0].input.Path() : std::string();
        Result<TileMosaic> mosaic = TileMosaic::Plan(tiles_);
        if (!mosaic) {
            // A path the plan has already set is kept, as it is more exact than the input's.
            if (mosaic.Failure().path.empty()) mosaic.Failure().path = joinPath;
            return mosaic.Failure();
        }
        Result<TerrainGrid> grid = mosaic->MakeGrid();
        if (!grid) {
            grid.Failure().path = joinPath;
            return grid;
        }
        // One buffer serves every tile in turn: each is placed in the grid before the next
        // overwrites it.
        std::vector<float> heights(kTilePoints);
        std::size_t first = 0;  // the set's index of the input's first tile
        for (std::size_t k = 0; k < inputs_.size(); ++k) {
            ProgressSpan part = shares.Part(progress, k);
            Fault fault;
            // Caught for each input, so that running out of memory can be blamed on the one being
            // read.
            try {
                fault = Read(inputs_[k], first, mosaic.Value(), grid.Value(), heights.data(), part);
            } catch (const std::bad_alloc&) {
                fault = MakeFault(FaultKind::NotEnoughMemory, "not enough memory");
            }
            // Replaces even a tile's own path, and must come before the input is cleared below.
            if (fault.kind == FaultKind::NotEnoughMemory) fault.path = inputs_[k].input.Path();
            // Inputs of 3 and 2 tiles start at 0 and 3, so the second one's tiles are 3 and 4 of
            // the set. The count is taken before the clearing empties the list.
            first += inputs_[k].tiles.size();
            // Lets go of this input's bytes and tile list before the next input is read.
            inputs_[k] = Held{};
            if (fault) return fault;
        }
        // Runs once every tile is placed, since gaps can only be told from the whole set.
        mosaic->Finish(grid.Value(), options_.keepGaps);
        return grid;
    }

  private:
    // An input between the two passes: opened, its tiles listed, and its bytes when it
    // cannot be read again.
    struct Held {
        // Still asked for its path after Close, when a fault has to name it.
        OpenedInput input;
        std::vector<ListedTile> tiles;
        std::string bytes;
        bool zip = false;
    };

    // Pass two for one input: each of its tiles (the set's first and on) read and placed.
    static Fault Read(Held& held, std::size_t first, TileMosaic& mosaic, TerrainGrid& grid,
                      float* heights, ProgressSpan& progress) {
        OpenedInput& input = held.input;
        const std::size_t count = held.tiles.size();
        if (held.zip) {
            // Holds the whole archive for a pipe; otherwise it starts empty and is filled from the
            // rewound file.
            std::string bytes = std::move(held.bytes);
            if (input.ReadAgain()) {
                if (Fault fault = input.Rewind()) return fault;
                // Reading the archive counts for a fifth of this input's part and its tiles for
                // the rest: with 4 tiles, progress goes 0.4, 0.6, 0.8, 1.0.
                ProgressSpan reading = progress.Part(0.0, 0.2);
                if (Fault fault = input.ReadRest(bytes, reading)) return fault;
                input.Close();
            }
            Result<ZipDirectory> zip = ZipDirectory::Open(bytes);
            if (!zip) {
                zip.Failure().path = input.Path();
                return zip.Failure();
            }
            std::string tile;
            for (std::size_t t = 0; t < count; ++t) {
                Fault fault = zip->Read(held.tiles[t].index, tile, kMaxTileBytes);
                if (!fault) {
                    fault =
                        AtMember(PrintableText(held.tiles[t].name), ReadTileHeights(tile, heights));
                }
                if (fault) {
                    fault.path = input.Path();
                    return fault;
                }
                mosaic.Place(first + t, heights, grid);
                if (!progress.Advance(0.2 + 0.8 * static_cast<double>(t + 1) / count))
                    return CancelledFault();
            }
            return {};
        }
        for (std::size_t t = 0; t < count; ++t) {
            const ListedTile& listed = held.tiles[t];
            // Filled only for a lone tile from a pipe, which then takes neither branch below. Such
            // an input has a single tile, so moving the bytes out in the loop loses nothing.
            std::string bytes = std::move(held.bytes);
            Fault fault;
            if (input.Folder()) {
                // Folder tiles are opened here one by one, so a large folder does not need a
                // handle for each tile at once.
                Result<OpenedInput> opened = OpenedInput::Open(listed.name);
                if (!opened) return opened.Failure();
                bytes = opened->TakeHead();
                fault = ReadTileBytes(opened.Value(), bytes);
            } else if (input.ReadAgain()) {
                fault = input.Rewind();
                if (!fault) fault = ReadTileBytes(input, bytes);
                input.Close();
            }
            if (!fault) {
                fault = ReadTileHeights(bytes, heights);
                if (fault) fault.path = listed.name;
            }
            if (fault) return fault;
            mosaic.Place(first + t, heights, grid);
            if (!progress.Advance(static_cast<double>(t + 1) / count)) return CancelledFault();
        }
        return {};
    }

    // The fault with the member's name before its text, as an archive's faults are; a lack
    // of memory is the input's, not the member's.
    static Fault AtMember(const std::string& member, Fault fault) {
        if (fault && fault.kind != FaultKind::NotEnoughMemory)
            fault.text = member + ": " + fault.text;
        return fault;
    }

    LoadOptions options_;
    // The tiles of all inputs in the order taken; a tile's index here is the one Place is given.
    std::vector<MosaicTile> tiles_;
    std::vector<Held> inputs_;
    HeldInputs held_;
};

}  // namespace

std::string_view IdentifyTiles(const InputHead& head) {
    if (head.folder) return "elevation tile folder";
    // A zip is decided here by its member names alone and does not go on to the tile test below.
    if (ContentKindOf(head.bytes) == ContentKind::Zip) {
        return NamesTileZip(FirstMemberNames(head.bytes)) ? "elevation tile zip archive"
                                                          : std::string_view();
    }
    return TileFormOf(head.bytes) != TileForm::None ? "elevation tile" : std::string_view();
}

std::unique_ptr<FamilyLoad> StartTileLoad(const LoadOptions& options) {
    return std::make_unique<TileLoad>(options);
}
