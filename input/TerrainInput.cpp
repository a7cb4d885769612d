#include "TerrainInput.h"

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "FamilyLoad.h"
#include "InputFamilies.h"
#include "InputShares.h"
#include "OpenedInput.h"

namespace {

// The kind of an input with its article: "a DEM document", "an elevation tile".
std::string Article(std::string_view kind) {
    const bool vowel =
        !kind.empty() && std::string_view("aeiou").find(kind[0]) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(kind);
}

// Why input, identified as identity, cannot be one of a load of count inputs whose first was
// of family first (null while input is the first) and of the kind firstKind; no fault when it
// can. A load joins inputs of one family only: a mesh file among DEMs, or a family that loads
// alone given with others, is refused in that family's own words.
Fault Refusal(const OpenedInput& input, const InputIdentity& identity, std::size_t count,
              const ReaderFamily* first, std::string_view firstKind) {
    if (identity.family == nullptr) {
        // Every input is some family's (the mesh file takes the rest, the tiles every
        // folder); kept for a table without them.
        return SystemFault(FaultKind::CannotOpen, "cannot open",
                           std::make_error_code(std::errc::is_a_directory), input.Path());
    }
    if (count > 1 && !identity.family->alone.empty()) {
        return MakeFault(FaultKind::NotAnInput, std::string(identity.family->alone), input.Path());
    }
    if (first != nullptr && identity.family != first) {
        return MakeFault(FaultKind::NotAnInput,
                         Article(identity.kind) + " cannot be joined with " + Article(firstKind),
                         input.Path());
    }
    return {};
}

// Reads every input of paths: each opened once and identified by its head, then handed to
// the family of the first, which the others must share unless there is only one. The first
// fault stops it. A lack of memory while an input is taken is a fault of that input. The
// family's first looks report through its firstShare of progress, the rest through the
// remainder, each input by its share of the inputs' bytes.
Result<TerrainGrid> LoadInputs(const std::vector<std::string>& paths, const LoadOptions& options,
                               ProgressSpan& progress) {
    const InputShares shares(paths);
    const ReaderFamily* family = nullptr;
    std::unique_ptr<FamilyLoad> load;
    std::optional<ProgressSpan> first;
    std::vector<GridInput> inputs;
    for (std::size_t k = 0; k < paths.size(); ++k) {
        Fault fault;
        try {
            Result<OpenedInput> opened = OpenedInput::Open(paths[k]);
            if (!opened) return opened.Failure();
            const InputIdentity identity = IdentifyInput(opened->Head());
            // A view of the first input's own kind: "" : kind would make a temporary string.
            const std::string_view firstKind =
                inputs.empty() ? std::string_view() : std::string_view(inputs[0].kind);
            fault = Refusal(opened.Value(), identity, paths.size(), family, firstKind);
            if (fault) return fault;
            if (family == nullptr) {
                family = identity.family;
                load = family->start(options);
                first.emplace(progress.Part(0.0, family->firstShare));
            }
            inputs.push_back({paths[k], std::string(identity.kind)});
            ProgressSpan part = shares.Part(*first, k);
            fault = load->Take(std::move(opened.Value()), part);
        } catch (const std::bad_alloc&) {
            fault = MakeFault(FaultKind::NotEnoughMemory, "not enough memory", paths[k]);
        }
        if (fault) return fault;
    }
    ProgressSpan rest = progress.Part(family->firstShare, 1.0);
    Result<TerrainGrid> grid = load->Finish(shares, rest);
    if (grid) grid->inputs = std::move(inputs);
    return grid;
}

}  // namespace

Result<TerrainGrid> LoadTerrainInputs(const std::vector<std::string>& paths,
                                      const LoadOptions& options, Progress* progress) {
    if (paths.empty()) return MakeFault(FaultKind::NotAnInput, "no input");
    ProgressSpan load(progress, 0.0, 1.0);
    // A joined grid may be large too: a lack of memory anywhere is a fault in its own words,
    // not a crash.
    try {
        Result<TerrainGrid> grid = LoadInputs(paths, options, load);
        // A load asked to stop ends so, whatever its reader made of stopping.
        if (load.Stopped() || (grid && !load.Advance(1.0))) return CancelledFault();
        if (grid) grid->sourcePath = paths[0];
        return grid;
    } catch (const std::bad_alloc&) {
        return MakeFault(FaultKind::NotEnoughMemory, "not enough memory",
                         paths.size() == 1 ? paths[0] : std::string());
    }
}
