#pragma once

#include <cstddef>
#include <vector>

#include "OpenedInput.h"

// The most regular files a load holds open between its passes. Beyond them the earliest
// are closed once looked at and opened again when read, so that a load of many files leaves
// the process handles to spare (far below the 512 streams a Windows program may open at
// first, or Linux's 1024 descriptors; the dialog's toolkit opens files of its own meanwhile)
// while a 2nd mesh of documents (100 of them) is still opened once each.
inline constexpr std::size_t kMaxHeldInputs = 128;

// The inputs a load holds open between its passes, counted: beyond kMaxHeldInputs the
// earliest still open are closed (a family reads a closed input by opening it again).
class HeldInputs {
  public:
    // Counts the input just held, the last of held (every input of the load, in order, each
    // with its OpenedInput as `input`), and closes the earliest while more are open.
    template <typename Held>
    void Count(std::vector<Held>& held) {
        if (held.back().input.Stream() != nullptr) ++open_;
        while (open_ > kMaxHeldInputs) {
            OpenedInput& oldest = held[oldest_++].input;
            if (oldest.Stream() != nullptr) {
                oldest.Close();
                --open_;
            }
        }
    }

  private:
    std::size_t open_ = 0;    // inputs held open
    std::size_t oldest_ = 0;  // the first input that may still be open
};
