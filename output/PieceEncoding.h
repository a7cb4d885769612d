#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "OutputBuffer.h"

// A long run of a document (the rows of a list, the cells of a surface) encoded on several
// threads and appended in order, so that the bytes are the very same as those of one thread.
// The writer's thread does the writing meanwhile: the encoding of the next pieces runs while
// the system copies the last ones into the file.

// About how many bytes a piece should make: pieces of this size keep a few hundred kilobytes
// in flight per thread and each write call large.
constexpr std::size_t kPieceBytes = std::size_t{256} << 10;

// A function that writes piece number piece, whole, to out. Its bytes may depend on the piece
// alone, never on which pieces the same function wrote before.
using PieceEncode = std::function<void(int64_t piece, OutputBuffer& out)>;

// Appends pieces [0, pieces) to out in order, each as its encode function writes it. Up to
// out.Workers() threads (at most four) encode them, each into blocks of its own, while the
// calling thread appends the finished blocks to out without copying them. makeEncoder is
// called on the calling thread once for each thread before any piece is encoded and gives
// that thread's encode function, with whatever it keeps from piece to piece (a cache of
// texts, say). With one worker, or fewer than two pieces, makeEncoder is called once and every
// piece is encoded straight into out on the calling thread.
//
// No piece is encoded after out has failed. An exception thrown by an encode function (a
// lack of memory) ends the encoding: the pieces before it are appended, none after, and it is
// rethrown here once every thread has ended.
void EncodeInPieces(OutputBuffer& out, int64_t pieces,
                    const std::function<PieceEncode()>& makeEncoder);
