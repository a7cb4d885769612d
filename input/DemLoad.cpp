#include "DemLoad.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ContentKind.h"
#include "DemInputs.h"
#include "TileJoin.h"

namespace {

// The part of an input's pass two that reading its bytes takes; unpacking and reading the XML
// take the rest.
constexpr double kReadShare = 0.1;

class DemLoad final : public FamilyLoad {
  public:
    explicit DemLoad(const LoadOptions& options) : options_(options) {}

    // Pass one for one input: its heads appended to heads_, only as much of it read as that
    // takes (a lone document's head; an archive whole, to walk it). Reading a whole input
    // takes the first half of progress, walking it the second.
    Fault Take(OpenedInput input, ProgressSpan& progress) override {
        std::string bytes = input.TakeHead();
        bool whole = true;
        if (ContentKindOf(bytes) == ContentKind::Xml && input.ReadAgain()) {
            // A lone document's head is all the first pass needs: its first few KB.
            if (Fault fault = input.ReadMore(bytes, kMaxDemHeadBytes - bytes.size())) {
                return fault;
            }
            whole = bytes.size() < kMaxDemHeadBytes;
        } else {
            ProgressSpan reading = progress.Part(0.0, 0.5);
            if (Fault fault = input.ReadRest(bytes, reading)) return fault;
        }
        ProgressSpan walking = progress.Part(0.5, 1.0);
        Fault fault = SurveyDemInput(bytes, whole, input.Path(), heads_, &walking);
        if (fault) {
            fault.path = input.Path();
            return fault;
        }
        Held held{std::move(input), {}};
        // A pipe or a device cannot be read again: pass two takes what this one read.
        if (!held.input.ReadAgain()) {
            held.bytes = std::move(bytes);
            held.input.Close();
        }
        if (held.input.Stream() != nullptr) ++open_;
        inputs_.push_back(std::move(held));
        while (open_ > kMaxHeldInputs) {
            OpenedInput& oldest = inputs_[oldest_++].input;
            if (oldest.Stream() != nullptr) {
                oldest.Close();
                --open_;
            }
        }
        if (!progress.Advance(1.0)) return CancelledFault();
        return {};
    }

    // Pass two: the join planned from every head, the grid made, and each input's documents
    // put into their place in it. The first fault stops it.
    Result<TerrainGrid> Finish(const InputShares& shares, ProgressSpan& progress) override {
        const std::string joinPath = inputs_.size() == 1 ? inputs_[0].input.Path() : std::string();
        Result<TileJoin> join = TileJoin::Plan(heads_);
        heads_ = std::vector<DemTile>();
        if (!join) {
            join.Failure().path = joinPath;
            return join.Failure();
        }
        Result<TerrainGrid> grid = join->MakeGrid();
        if (!grid) {
            grid.Failure().path = joinPath;
            return grid;
        }
        for (std::size_t k = 0; k < inputs_.size(); ++k) {
            Fault fault;
            Fault joinFault;
            ProgressSpan part = shares.Part(progress, k);
            try {
                fault = Read(inputs_[k], join.Value(), grid.Value(), joinFault, part);
            } catch (const std::bad_alloc&) {
                fault = MakeFault(FaultKind::NotEnoughMemory, "not enough memory",
                                  inputs_[k].input.Path());
            }
            if (joinFault) {
                joinFault.path = joinPath;
                return joinFault;
            }
            if (fault) return fault;
        }
        join->Finish(grid.Value(), options_.keepGaps);
        return grid;
    }

  private:
    // An input between the two passes: opened, and its bytes when it cannot be read again.
    struct Held {
        OpenedInput input;
        std::string bytes;
    };

    // Pass two for one input: read whole again (or taken from what pass one held), each
    // document's heights put into their place in grid, the input closed once read. A fault
    // of the join itself (two different tiles of one mesh) is returned as the join's, in
    // joinFault: it names its tiles itself. Reading the input takes kReadShare of progress,
    // its documents the rest.
    static Fault Read(Held& held, TileJoin& join, TerrainGrid& grid, Fault& joinFault,
                      ProgressSpan& progress) {
        std::string bytes = std::move(held.bytes);
        OpenedInput& input = held.input;
        if (input.ReadAgain()) {
            if (Fault fault = input.Rewind()) return fault;
            ProgressSpan reading = progress.Part(0.0, kReadShare);
            if (Fault fault = input.ReadRest(bytes, reading)) return fault;
            input.Close();
        }
        ProgressSpan documents = progress.Part(kReadShare, 1.0);
        Fault fault = ReadDemInput(
            bytes, input.Path(),
            [&](DemTile& tile) {
                joinFault = join.Place(grid, tile);
                return joinFault;
            },
            &documents);
        if (joinFault) return {};
        if (fault && fault.path.empty()) fault.path = input.Path();
        return fault;
    }

    LoadOptions options_;
    std::vector<DemTile> heads_;
    std::vector<Held> inputs_;
    std::size_t open_ = 0;    // inputs held open for pass two
    std::size_t oldest_ = 0;  // the first input that may still be open
};

}  // namespace

std::string_view IdentifyDem(const InputHead& head) {
    if (head.folder) return {};
    switch (ContentKindOf(head.bytes)) {
        case ContentKind::Xml:
            return "DEM document";
        case ContentKind::Zip:
            return "DEM zip archive";
        case ContentKind::Tiff:
        case ContentKind::Other:
            break;
    }
    return {};
}

std::unique_ptr<FamilyLoad> StartDemLoad(const LoadOptions& options) {
    return std::make_unique<DemLoad>(options);
}
