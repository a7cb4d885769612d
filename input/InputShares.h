#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Progress.h"

// How a pass over a load's inputs shares its progress among them: by their sizes when every
// one is a regular file of known size, else in equal parts. The sizes are looked up without
// opening anything.
class InputShares {
  public:
    explicit InputShares(const std::vector<std::string>& paths);

    // Input k's part of pass (k below the number of paths).
    ProgressSpan Part(ProgressSpan& pass, std::size_t k) const;

  private:
    std::vector<double> ends_;  // where each input's part ends, the last at 1
};
