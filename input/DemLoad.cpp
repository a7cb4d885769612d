#include "DemLoad.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ContentKind.h"
#include "DemInputs.h"
#include "TileJoin.h"
#include "Workers.h"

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
        inputs_.push_back(std::move(held));
        held_.Count(inputs_);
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
        const int threads = options_.workers > 0 ? options_.workers : WorkerCount();
        const int workers = std::min<int>(
            threads, static_cast<int>(std::min<std::size_t>(inputs_.size(), kMaxWorkers)));
        if (workers > 1) {
            // 100 DEM1A documents into a glb on two processors: 1.24 s, against 2.05 s on the
            // calling thread alone (a bare parse of the same documents on one thread: 1.91 s).
            InputsInOrder reads(*this, join.Value(), grid.Value(), shares, progress, joinPath);
            if (Fault fault = reads.Run(workers)) return fault;
        } else {
            for (std::size_t k = 0; k < inputs_.size(); ++k) {
                Fault fault;
                Fault joinFault;
                ProgressSpan part = shares.Part(progress, k);
                try {
                    fault = Read(
                        inputs_[k],
                        [&](DemTile& tile) {
                            joinFault = join->Place(grid.Value(), tile);
                            return joinFault;
                        },
                        part, std::min(threads, kMaxWorkers));
                } catch (const std::bad_alloc&) {
                    fault = OutOfMemory(inputs_[k]);
                }
                if (joinFault) {
                    joinFault.path = joinPath;
                    return joinFault;
                }
                if (fault) return fault;
            }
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

    static Fault OutOfMemory(const Held& held) {
        return MakeFault(FaultKind::NotEnoughMemory, "not enough memory", held.input.Path());
    }

    // Pass two for one input: read whole again (or taken from what pass one held), each
    // document's tiles handed to take, the input closed once read. A fault take returns ends
    // the read and is not returned here (it is take's to keep). Reading the input takes
    // kReadShare of progress, its documents the rest.
    static Fault Read(Held& held, const std::function<Fault(DemTile& tile)>& take,
                      ProgressSpan& progress, int workers = 1) {
        std::string bytes = std::move(held.bytes);
        OpenedInput& input = held.input;
        if (input.ReadAgain()) {
            if (Fault fault = input.Rewind()) return fault;
            ProgressSpan reading = progress.Part(0.0, kReadShare);
            if (Fault fault = input.ReadRest(bytes, reading)) return fault;
            input.Close();
        }
        ProgressSpan documents = progress.Part(kReadShare, 1.0);
        bool taken = true;
        Fault fault = ReadDemInput(
            bytes, input.Path(),
            [&](DemTile& tile) {
                Fault refused = take(tile);
                taken = !refused;
                return refused;
            },
            &documents, workers);
        if (!taken) return {};
        if (fault && fault.path.empty()) fault.path = input.Path();
        return fault;
    }

    // Pass two on several threads: each input read and its documents parsed on the first
    // thread free, at most as many inputs at once as there are threads, and their tiles placed
    // strictly in the order of the inputs, so that the grid, and the fault that ends a load,
    // never depend on timing. The thread reading the first input not yet placed places its
    // tiles as it reads them; the others keep theirs (at most kMaxWaitingBytes of heights
    // each, then wait their turn) until every input before theirs is placed. Progress is
    // reported by the input whose turn it is; a request to stop is heard by every thread.
    class InputsInOrder {
      public:
        InputsInOrder(DemLoad& load, TileJoin& join, TerrainGrid& grid, const InputShares& shares,
                      ProgressSpan& progress, const std::string& joinPath)
            : load_(load),
              join_(join),
              grid_(grid),
              joinPath_(joinPath),
              slots_(load.inputs_.size()) {
            spans_.reserve(slots_.size());
            for (std::size_t k = 0; k < slots_.size(); ++k) {
                spans_.push_back(shares.Part(progress, k));
            }
        }

        // Reads and places every input on up to workers threads; the first fault in the
        // inputs' order, as the calling thread alone would have met it.
        Fault Run(int workers) {
            window_ = 2 * static_cast<std::size_t>(workers);
            ForEachPart(static_cast<int64_t>(slots_.size()), workers,
                        [this](int64_t part) { ReadOne(static_cast<std::size_t>(part)); });
            return result_;
        }

      private:
        // An input between its read and its place.
        struct Slot {
            std::vector<DemTile> tiles;  // read, waiting for the inputs before it
            std::size_t bytes = 0;       // their heights' bytes
            bool done = false;           // read to its end
            Fault fault;                 // the read's own
            Fault joinFault;             // of a tile placed while it was read
        };

        // The progress of input k's read: passed on while it is its turn, else only a request
        // to stop is heard.
        class TurnProgress final : public Progress {
          public:
            TurnProgress(InputsInOrder& reads, std::size_t k) : reads_(reads), k_(k) {}
            bool Advance(double fraction) override {
                const std::lock_guard<std::mutex> hold(reads_.mutex_);
                if (!reads_.stop_ && reads_.next_ == k_ && !reads_.spans_[k_].Advance(fraction)) {
                    reads_.StopCancelled(k_);
                }
                return !reads_.stop_;
            }

          private:
            InputsInOrder& reads_;
            std::size_t k_;
        };

        // The heights a read that is not yet placed may hold before it waits its turn.
        static constexpr std::size_t kMaxWaitingBytes = std::size_t{32} << 20;

        // With mutex_ held: ends the load with fault.
        void Stop(Fault fault) {
            if (stop_) return;
            result_ = std::move(fault);
            stop_ = true;
            turn_.notify_all();
        }

        // With mutex_ held: ends the load with a request to stop heard in input k's read.
        void StopCancelled(std::size_t k) {
            Fault fault = CancelledFault();
            fault.path = load_.inputs_[k].input.Path();
            Stop(std::move(fault));
        }

        void ReadOne(std::size_t k) {
            {
                std::unique_lock<std::mutex> hold(mutex_);
                turn_.wait(hold, [&] { return stop_ || k < next_ + window_; });
                if (stop_) return;
            }
            TurnProgress turnProgress(*this, k);
            ProgressSpan progress(&turnProgress, 0.0, 1.0);
            Fault fault;
            Fault joinFault;
            try {
                fault = Read(
                    load_.inputs_[k], [&](DemTile& tile) { return Take(k, tile, joinFault); },
                    progress);
            } catch (const std::bad_alloc&) {
                fault = OutOfMemory(load_.inputs_[k]);
            }
            std::unique_lock<std::mutex> hold(mutex_);
            Slot& slot = slots_[k];
            slot.done = true;
            slot.fault = std::move(fault);
            slot.joinFault = std::move(joinFault);
            if (draining_) return;
            draining_ = true;
            // Every input read to its end whose turn has come, placed in order.
            while (!stop_ && next_ < slots_.size() && slots_[next_].done) {
                Slot& ready = slots_[next_];
                std::vector<DemTile> tiles = std::move(ready.tiles);
                hold.unlock();
                Fault placed = ready.joinFault;
                for (std::size_t t = 0; t < tiles.size() && !placed; ++t) {
                    placed = join_.Place(grid_, tiles[t]);
                }
                tiles = std::vector<DemTile>();
                hold.lock();
                if (placed) {
                    placed.path = joinPath_;
                    Stop(std::move(placed));
                } else if (ready.fault) {
                    Stop(std::move(ready.fault));
                } else if (!spans_[next_].Advance(1.0)) {
                    StopCancelled(next_);
                } else {
                    ++next_;
                    turn_.notify_all();
                }
            }
            draining_ = false;
        }

        // A tile of input k read: placed at once when every input before k is, else kept.
        Fault Take(std::size_t k, DemTile& tile, Fault& joinFault) {
            std::unique_lock<std::mutex> hold(mutex_);
            turn_.wait(hold,
                       [&] { return stop_ || next_ == k || slots_[k].bytes < kMaxWaitingBytes; });
            if (stop_) return CancelledFault();
            Slot& slot = slots_[k];
            if (next_ != k) {
                slot.bytes += tile.heights.size() * sizeof(float);
                slot.tiles.push_back(std::move(tile));
                return {};
            }
            // Input k's turn: no other thread places anything until its read is done.
            std::vector<DemTile> kept = std::move(slot.tiles);
            slot.tiles = std::vector<DemTile>();
            slot.bytes = 0;
            hold.unlock();
            for (DemTile& earlier : kept) {
                joinFault = join_.Place(grid_, earlier);
                if (joinFault) return joinFault;
            }
            joinFault = join_.Place(grid_, tile);
            return joinFault;
        }

        DemLoad& load_;
        TileJoin& join_;
        TerrainGrid& grid_;
        const std::string& joinPath_;
        std::vector<ProgressSpan> spans_;  // each input's part of pass two's progress
        std::size_t window_ = 1;           // how far past next_ a read may begin

        std::mutex mutex_;
        std::condition_variable turn_;  // next_ moved on, or the load stopped
        std::vector<Slot> slots_;
        std::size_t next_ = 0;   // the input whose turn it is: every one before it is placed
        bool draining_ = false;  // a thread places the inputs read to their end
        bool stop_ = false;
        Fault result_;
    };

    LoadOptions options_;
    std::vector<DemTile> heads_;
    std::vector<Held> inputs_;
    HeldInputs held_;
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
