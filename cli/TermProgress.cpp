/*
 * Turns load fractions into marks on one line, remembering the last mark written so that a
 * repeated or falling fraction writes nothing.
 */
#include "TermProgress.h"

#include <cmath>

namespace {

constexpr int kMarks = 40;  // a mark every 2.5 per cent

}  // namespace

bool TermProgress::Advance(double fraction) {
    // Negated so that NaN also becomes 0.
    if (!(fraction >= 0)) fraction = 0;
    if (fraction > 1) fraction = 1;
    const int reached = static_cast<int>(std::floor(fraction * kMarks + 1e-9));
    if (reached <= written_) return true;
    while (written_ < reached) {
        ++written_;
        // Mark 12 is written as 30, mark 13 as a dot.
        if (written_ % 4 == 0) {
            err_ << written_ / 4 * 10;
        } else {
            err_ << '.';
        }
    }
    err_.flush();
    return true;
}

void TermProgress::Finish(bool done) {
    if (done) {
        Advance(1.0);
        err_ << " - done.\n";
    } else if (written_ >= 0) {
        err_ << '\n';
    }
    err_.flush();
    written_ = -1;
}
