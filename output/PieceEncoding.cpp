#include "PieceEncoding.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A thread formats the VRML lists at about 1.9 GB/s (FastWriter in bench/VrmlBench.cpp) and
// the calling thread's write calls copy about 1 GB/s into the page cache: two encoding
// threads keep the writer busy, four leave room for slower cores. As many as the processors
// otherwise, though the writer is a thread too: it spends its time in the system, and one
// encoding thread beside it on two processors was no faster.
constexpr int kMaxPieceWorkers = 4;

// How many finished pieces an encoding thread may hold before the writer takes them: one to
// be taken while the next is made, and one more to cover a long write call. Bounds the memory
// to about (kDepth + 1) pieces a thread.
constexpr std::size_t kDepth = 2;

// A block holds a piece of about kPieceBytes with room to spare, so that a piece rarely
// spreads over two.
constexpr std::size_t kBlockBytes = kPieceBytes + (kPieceBytes >> 2);

// What one encoding thread and the writer share, each change under lock and told by changed.
struct Lane {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::vector<FilledBlock>> finished;  // the thread's pieces, in order
    std::vector<std::unique_ptr<char[]>> spare;     // blocks written, to be used again
    bool stop = false;                              // the writer needs no more pieces
    bool ended = false;                             // the thread has returned
    std::exception_ptr error;                       // what ended it early
};

// Thread lane of workers encodes pieces lane, lane + workers, ... in order.
void EncodeLane(Lane& lane, int lanes, int64_t first, int64_t pieces, const PieceEncode& encode) {
    std::vector<std::unique_ptr<char[]>> spare;
    try {
        for (int64_t piece = first; piece < pieces; piece += lanes) {
            {
                std::unique_lock<std::mutex> hold(lane.lock);
                lane.changed.wait(hold, [&] { return lane.stop || lane.finished.size() < kDepth; });
                if (lane.stop) break;
                for (std::unique_ptr<char[]>& block : lane.spare) spare.push_back(std::move(block));
                lane.spare.clear();
            }
            std::vector<FilledBlock> blocks;
            OutputBuffer out(blocks, spare, kBlockBytes);
            encode(piece, out);
            out.Flush();
            {
                const std::lock_guard<std::mutex> hold(lane.lock);
                lane.finished.push_back(std::move(blocks));
            }
            lane.changed.notify_all();
        }
    } catch (...) {
        const std::lock_guard<std::mutex> hold(lane.lock);
        lane.error = std::current_exception();
    }
    {
        const std::lock_guard<std::mutex> hold(lane.lock);
        try {
            for (std::unique_ptr<char[]>& block : spare) lane.spare.push_back(std::move(block));
        } catch (...) {
            // No memory to keep them in: the blocks left are given back with spare.
        }
        lane.ended = true;
    }
    lane.changed.notify_all();
}

void EncodeHere(OutputBuffer& out, int64_t pieces, const PieceEncode& encode) {
    for (int64_t piece = 0; piece < pieces; ++piece) {
        if (out.Failed()) return;
        encode(piece, out);
    }
}

}  // namespace

void EncodeInPieces(OutputBuffer& out, int64_t pieces,
                    const std::function<PieceEncode()>& makeEncoder) {
    const int workers =
        static_cast<int>(std::min<int64_t>(std::min(out.Workers(), kMaxPieceWorkers), pieces));
    if (out.Workers() <= 1 || pieces < 2) {
        EncodeHere(out, pieces, makeEncoder());
        return;
    }
    std::vector<PieceEncode> encoders;
    encoders.reserve(static_cast<std::size_t>(workers));
    for (int w = 0; w < workers; ++w) encoders.push_back(makeEncoder());
    const std::unique_ptr<Lane[]> lanes(new Lane[static_cast<std::size_t>(workers)]);
    // The blocks of the document's earlier pieces are shared out, and every block comes back
    // to it at the end.
    std::vector<std::unique_ptr<char[]>>& kept = out.PieceBlocks();
    for (std::size_t k = 0; k < kept.size(); ++k) {
        lanes[static_cast<int>(k % static_cast<std::size_t>(workers))].spare.push_back(
            std::move(kept[k]));
    }
    kept.clear();
    auto gatherBlocks = [&] {
        for (int w = 0; w < workers; ++w) {
            Lane& lane = lanes[w];
            for (std::unique_ptr<char[]>& block : lane.spare) kept.push_back(std::move(block));
            for (std::vector<FilledBlock>& piece : lane.finished) {
                for (FilledBlock& block : piece) kept.push_back(std::move(block.data));
            }
        }
    };

    auto stopAll = [&] {
        for (int w = 0; w < workers; ++w) {
            {
                const std::lock_guard<std::mutex> hold(lanes[w].lock);
                lanes[w].stop = true;
            }
            lanes[w].changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(workers));
    try {
        for (int w = 0; w < workers; ++w) {
            threads.emplace_back(EncodeLane, std::ref(lanes[w]), workers, int64_t{w}, pieces,
                                 std::cref(encoders[static_cast<std::size_t>(w)]));
        }
    } catch (...) {
        // No thread (or no memory for one) to be had: nothing is appended yet, so the calling
        // thread does it all.
        stopAll();
        for (std::thread& thread : threads) thread.join();
        gatherBlocks();
        EncodeHere(out, pieces, encoders[0]);
        return;
    }

    // Whatever ends the appending (a lack of memory on the way included), every thread is
    // stopped and joined before this returns or throws.
    std::exception_ptr error;
    try {
        for (int64_t piece = 0; piece < pieces && !out.Failed(); ++piece) {
            Lane& lane = lanes[piece % workers];
            std::vector<FilledBlock> blocks;
            {
                std::unique_lock<std::mutex> hold(lane.lock);
                lane.changed.wait(hold, [&] { return !lane.finished.empty() || lane.ended; });
                if (lane.finished.empty()) {
                    error = lane.error;  // ended before this piece: only an error does
                    break;
                }
                blocks = std::move(lane.finished.front());
                lane.finished.pop_front();
            }
            lane.changed.notify_all();
            out.AppendBlocks(blocks);
            const std::lock_guard<std::mutex> hold(lane.lock);
            for (FilledBlock& block : blocks) lane.spare.push_back(std::move(block.data));
        }
    } catch (...) {
        error = std::current_exception();
    }
    stopAll();
    for (std::thread& thread : threads) thread.join();
    gatherBlocks();
    if (error) std::rethrow_exception(error);
}
