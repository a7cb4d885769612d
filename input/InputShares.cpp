/*
 * Turns the sizes of a load's inputs into running end points between 0 and 1, from which each
 * input's slice of a progress span is cut.
 */
#include "InputShares.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace {

// The size of the regular file at path, 0 for anything else (a pipe, a device).
double RegularFileSize(const std::string& path) {
    std::error_code error;
    const std::filesystem::path name(path);
    if (!std::filesystem::is_regular_file(name, error)) return 0;
    const uintmax_t size = std::filesystem::file_size(name, error);
    // An empty file gives 0 too, so it counts as a size not known.
    return error ? 0 : static_cast<double>(size);
}

}  // namespace

InputShares::InputShares(const std::vector<std::string>& paths) {
    std::vector<double> sizes;
    double total = 0;
    for (const std::string& path : paths) {
        sizes.push_back(RegularFileSize(path));
        total += sizes.back();
    }
    // A single 0 puts every input on equal parts: sizes 300 and 100 end at 0.75 and 1, but 300 and
    // 0 at 0.5 and 1.
    const bool bySize = total > 0 && std::find(sizes.begin(), sizes.end(), 0.0) == sizes.end();
    double done = 0;
    for (std::size_t k = 0; k < paths.size(); ++k) {
        done += bySize ? sizes[k] / total : 1.0 / static_cast<double>(paths.size());
        // The last end is set outright, as the rounded sum may miss 1.
        ends_.push_back(k + 1 == paths.size() ? 1.0 : done);
    }
}

ProgressSpan InputShares::Part(ProgressSpan& pass, std::size_t k) const {
    return pass.Part(k == 0 ? 0.0 : ends_[k - 1], ends_[k]);
}
