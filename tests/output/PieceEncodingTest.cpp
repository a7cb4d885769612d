#include "PieceEncoding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Progress.h"

// Pieces encoded on several threads and appended in order: the bytes must be those of one
// thread, whatever the count, the pieces' sizes or where the threads' blocks end.
namespace {

// Piece k's bytes: none for every fifth, more than a thread's block (so spread over several)
// for every seventh from the third, else a few kilobytes; each byte names its piece and place,
// so that a piece out of order, lost, doubled or cut shows.
std::string PieceText(int64_t k) {
    std::size_t length = 1 + static_cast<std::size_t>(k * 977 % 5000);
    if (k % 5 == 0) length = 0;
    if (k % 7 == 3) length = 3 * kPieceBytes + 11;
    std::string text(length, ' ');
    for (std::size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char>('A' + (k * 31 + static_cast<int64_t>(i)) % 53);
    }
    return text;
}

// Writes piece k through both ways a writer fills a buffer: reserved room and appended text.
void WritePiece(int64_t k, OutputBuffer& out) {
    const std::string text = PieceText(k);
    const std::size_t half = std::min<std::size_t>(text.size(), 100);
    char* p = out.Reserve(half);
    std::memcpy(p, text.data(), half);
    out.Commit(p + half);
    out.Append(std::string_view(text).substr(half));
}

std::string Expected(int64_t pieces) {
    std::string text = "head";
    for (int64_t k = 0; k < pieces; ++k) text += PieceText(k);
    return text + "tail";
}

// A progress that asks to stop at its first report.
class StopAtOnce final : public Progress {
  public:
    bool Advance(double) override { return false; }
};

}  // namespace

TEST(PieceEncoding, SameBytesWhateverTheThreads) {
    for (int workers : {1, 2, 3, 4, 7}) {
        for (int64_t pieces : {0, 1, 2, 5, 64}) {
            SCOPED_TRACE(std::to_string(pieces) + " pieces on " + std::to_string(workers));
            std::string text;
            OutputBuffer out(text);
            out.UseWorkers(workers);
            out.Append("head");
            EncodeInPieces(out, pieces, [] { return PieceEncode(WritePiece); });
            out.Append("tail");
            ASSERT_TRUE(out.Flush());
            const std::string expected = Expected(pieces);
            EXPECT_EQ(out.Taken(), expected.size());
            EXPECT_TRUE(text == expected);  // (not EXPECT_EQ: megabytes of text on a failure)
        }
    }
}

TEST(PieceEncoding, EachThreadHasItsOwnEncoderAndSeesItsPiecesInOrder) {
    // What an encoder keeps between pieces (a cache of texts) is used by its one thread only,
    // each piece after the one before: the counters below are plain, unguarded values, which
    // two threads sharing one encoder would corrupt (and ThreadSanitizer would report).
    struct Seen {
        int64_t last = -1;
        int64_t count = 0;
        bool rising = true;
    };
    for (int workers : {1, 3}) {
        std::vector<std::shared_ptr<Seen>> encoders;
        std::string text;
        OutputBuffer out(text);
        out.UseWorkers(workers);
        EncodeInPieces(out, 40, [&encoders]() -> PieceEncode {
            auto seen = std::make_shared<Seen>();
            encoders.push_back(seen);
            return [seen](int64_t k, OutputBuffer& o) {
                seen->rising = seen->rising && k > seen->last;
                seen->last = k;
                ++seen->count;
                WritePiece(k, o);
            };
        });
        ASSERT_TRUE(out.Flush());
        const std::string expected = Expected(40);
        EXPECT_TRUE(text == expected.substr(4, expected.size() - 8));  // without head and tail
        ASSERT_GE(encoders.size(), 1u);
        EXPECT_LE(encoders.size(), static_cast<std::size_t>(workers));
        int64_t total = 0;
        for (const auto& seen : encoders) {
            EXPECT_TRUE(seen->rising);
            total += seen->count;
        }
        EXPECT_EQ(total, 40);  // every piece encoded once
    }
}

TEST(PieceEncoding, ALackOfMemoryEndsTheEncodingAfterThePiecesBeforeIt) {
    for (int workers : {1, 3}) {
        SCOPED_TRACE(workers);
        std::string text;
        OutputBuffer out(text);
        out.UseWorkers(workers);
        out.Append("head");
        std::atomic<int64_t> encodedAfter{0};
        EXPECT_THROW(EncodeInPieces(out, 100,
                                    [&]() -> PieceEncode {
                                        return [&](int64_t k, OutputBuffer& o) {
                                            if (k == 37) throw std::bad_alloc();
                                            if (k > 37) encodedAfter.fetch_add(1);
                                            WritePiece(k, o);
                                        };
                                    }),
                     std::bad_alloc);
        ASSERT_TRUE(out.Flush());
        const std::string expected = Expected(37);
        EXPECT_TRUE(text == expected.substr(0, expected.size() - 4));
        // The other threads stop soon after: a few pieces each at most, not the other 62.
        EXPECT_LE(encodedAfter.load(), 3 * 4);
    }
}

TEST(PieceEncoding, AStoppedOrFailedBufferEncodesNoFurther) {
    // A write that fails (or is asked to stop) must not go on formatting hundreds of
    // megabytes for nothing.
    for (int workers : {1, 3}) {
        SCOPED_TRACE(workers);
        std::string text;
        OutputBuffer out(text);
        out.UseWorkers(workers);
        StopAtOnce stop;
        out.ReportTo(&stop, 1000);
        std::atomic<int64_t> encoded{0};
        EncodeInPieces(out, 500, [&]() -> PieceEncode {
            return [&](int64_t, OutputBuffer& o) {
                encoded.fetch_add(1);
                o.Append(std::string(kPieceBytes, 'x'));
            };
        });
        EXPECT_TRUE(out.Failed());
        EXPECT_TRUE(out.Stopped());
        EXPECT_LE(encoded.load(), 20);
    }
}

TEST(PieceEncoding, BlocksAreUsedAgainNotTakenAfresh) {
    // The memory in flight stays a few blocks a thread however long the document: the blocks
    // written are handed back to the threads, and kept with the buffer for its next run of
    // pieces.
    std::string text;
    OutputBuffer out(text);
    out.UseWorkers(3);
    for (int run = 0; run < 3; ++run) {
        EncodeInPieces(out, 300, [] {
            return PieceEncode([](int64_t k, OutputBuffer& o) {
                o.Append(std::string(kPieceBytes / 2, static_cast<char>('a' + k % 26)));
            });
        });
        EXPECT_GT(out.PieceBlocks().size(), 0u);
        EXPECT_LE(out.PieceBlocks().size(), 3u * 4u) << "run " << run;
    }
    ASSERT_TRUE(out.Flush());
    EXPECT_EQ(text.size(), 3 * 300 * (kPieceBytes / 2));
}
