/*
 * Joins one or more TIFF rasters into one grid in two passes over the same inputs. Take reads each
 * file's head and keeps head, path and input at one index of three vectors. Finish plans the join
 * from all the heads, makes the grid, then reads each input's pixels into its planned place. It
 * drops each input once read, so a load can be finished only once.
 */
#include "GeoTiffLoad.h"

#include <algorithm>
#include <climits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ByteCount.h"
#include "ContentKind.h"
#include "GeoTiffFile.h"
#include "HeldInputs.h"
#include "RasterJoin.h"

namespace {

// The largest regular file read through its stream: below what std::fseek's long reaches on
// every system, and no more than an input read whole.
constexpr uint64_t kMaxStreamBytes =
    std::min<uint64_t>(kMaxInputBytes, static_cast<uint64_t>(LONG_MAX));

class GeoTiffLoad final : public FamilyLoad {
  public:
    Fault Take(OpenedInput input, ProgressSpan& progress) override {
        Held held{std::move(input), {}};
        OpenedInput& opened = held.input;
        held.bytes = opened.TakeHead();
        if (opened.ReadAgain()) {
            // Where long has 32 bits the limit is 2147483647 bytes, one less than kMaxInputBytes;
            // where it has 64, the two are equal.
            if (opened.Size() > kMaxStreamBytes) {
                return MakeFault(FaultKind::TooLarge, "larger than " + ByteCount(kMaxStreamBytes),
                                 opened.Path());
            }
            held.bytes.clear();
        } else {
            // A pipe or a device cannot go back: its bytes are held for both passes.
            if (Fault fault = opened.ReadRest(held.bytes, progress)) return fault;
            // Closed, the input has no stream, so held_ does not count it; ReadAgain stays false,
            // and BytesOf goes on choosing the held bytes.
            opened.Close();
        }
        Result<GeoTiffHead> head = ReadGeoTiffHead(BytesOf(held));
        if (!head) {
            head.Failure().path = opened.Path();
            return head.Failure();
        }
        heads_.push_back(head.Value());
        paths_.push_back(opened.Path());
        inputs_.push_back(std::move(held));
        // Must follow the push, since Count looks at the last element. It may close an earlier
        // input, which Finish then opens again.
        held_.Count(inputs_);
        if (!progress.Advance(1.0)) return CancelledFault();
        return {};
    }

    Result<TerrainGrid> Finish(const InputShares& shares, ProgressSpan& progress) override {
        Result<RasterJoin> join = RasterJoin::Plan(heads_, paths_);
        if (!join) {
            // With several inputs a fault of the join may belong to no single file, so a path is
            // filled in only for a lone input, and only when the join named none.
            if (inputs_.size() == 1 && join.Failure().path.empty()) join.Failure().path = paths_[0];
            return join.Failure();
        }
        Result<TerrainGrid> grid = join->MakeGrid();
        if (!grid) {
            if (inputs_.size() == 1) grid.Failure().path = paths_[0];
            return grid;
        }
        for (std::size_t k = 0; k < inputs_.size(); ++k) {
            Held& held = inputs_[k];
            ProgressSpan part = shares.Part(progress, k);
            Fault fault;
            // Only a regular file that held_ closed needs this: without it BytesOf would hand the
            // reader a null stream.
            if (held.input.ReadAgain() && held.input.Stream() == nullptr)
                fault = held.input.Rewind();
            if (!fault) {
                const RasterPlace place = join->Place(k);
                fault = ReadGeoTiffHeights(BytesOf(held), heads_[k], grid.Value(), place.firstRow,
                                           place.firstCol, &part);
            }
            // Done before the fault is looked at, so the handle is given up whether or not the
            // read succeeded.
            held.input.Close();
            held.bytes = std::string();
            if (fault) {
                // A cancelled load is no file's fault and keeps its path as it came.
                if (fault.kind != FaultKind::Cancelled) fault.path = paths_[k];
                return fault;
            }
        }
        return grid;
    }

  private:
    struct Held {
        OpenedInput input;
        std::string bytes;  // a pipe's whole bytes; empty for a regular file
    };

    // Chooses by ReadAgain, not by whether bytes is empty. For a regular file the stream must be
    // open: Take calls this before Count can close it, Finish after Rewind.
    static TiffBytes BytesOf(const Held& held) {
        TiffBytes bytes;
        if (held.input.ReadAgain()) {
            bytes.file = held.input.Stream();
            bytes.size = held.input.Size();
        } else {
            bytes.held = held.bytes;
            bytes.size = held.bytes.size();
        }
        return bytes;
    }

    std::vector<GeoTiffHead> heads_;
    std::vector<std::string> paths_;
    std::vector<Held> inputs_;
    HeldInputs held_;
};

}  // namespace

std::string_view IdentifyGeoTiff(const InputHead& head) {
    if (head.folder || ContentKindOf(head.bytes) != ContentKind::Tiff) return {};
    return "GeoTIFF";
}

std::unique_ptr<FamilyLoad> StartGeoTiffLoad(const LoadOptions&) {
    return std::make_unique<GeoTiffLoad>();
}
