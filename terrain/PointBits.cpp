#include "PointBits.h"

#include <algorithm>

#include "PointWords.h"

namespace {

// The bits first .. first + count - 1 of one word (first + count <= 64, count >= 1).
uint64_t Mask(std::size_t first, std::size_t count) {
    const uint64_t low = count == 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
    return low << first;
}

// The 64 bits of words from bit `bit` on (those past the end read as 0).
uint64_t BitsFrom(const std::vector<uint64_t>& words, std::size_t bit) {
    const std::size_t word = bit >> 6;
    const std::size_t shift = bit & 63;
    const uint64_t low = word < words.size() ? words[word] >> shift : 0;
    if (shift == 0 || word + 1 >= words.size()) return low;
    return low | words[word + 1] << (64 - shift);
}

}  // namespace

bool PointBits::Empty() const {
    return std::all_of(words_.begin(), words_.end(), [](uint64_t w) { return w == 0; });
}

void PointBits::Reserve(std::size_t points) {
    const std::size_t words = (points + 63) / 64;
    if (words_.size() != words) words_.assign(words, 0);
}

void PointBits::AddRun(std::size_t first, std::size_t count) {
    while (count > 0) {
        const std::size_t bit = first & 63;
        const std::size_t take = std::min<std::size_t>(count, 64 - bit);
        words_[first >> 6] |= Mask(bit, take);
        first += take;
        count -= take;
    }
}

std::size_t PointBits::CountRun(std::size_t first, std::size_t count) const {
    std::size_t found = 0;
    while (count > 0) {
        const std::size_t bit = first & 63;
        const std::size_t take = std::min<std::size_t>(count, 64 - bit);
        const std::size_t word = first >> 6;
        if (word >= words_.size()) break;
        found += static_cast<std::size_t>(CountBits(words_[word] & Mask(bit, take)));
        first += take;
        count -= take;
    }
    return found;
}

void PointBits::CopyRun(const PointBits& source, std::size_t from, std::size_t count,
                        std::size_t at) {
    if (source.words_.empty()) return;
    // A word of the target at a time: the source's bits that land in it, read at any offset.
    while (count > 0) {
        const std::size_t bit = at & 63;
        const std::size_t take = std::min<std::size_t>(count, 64 - bit);
        const uint64_t bits = BitsFrom(source.words_, from) & Mask(0, take);
        words_[at >> 6] |= bits << bit;
        from += take;
        at += take;
        count -= take;
    }
}
