/*
 * Loads a single mesh file in one pass: Take only stores the opened input, and Finish, which needs
 * it there, does all the reading.
 */
#include "MeshFileLoad.h"

#include <optional>
#include <string>
#include <utility>

#include "ElevationReader.h"

namespace {

class MeshFileLoad final : public FamilyLoad {
  public:
    Fault Take(OpenedInput input, ProgressSpan&) override {
        // A second Take would replace the first input.
        input_ = std::move(input);
        return {};
    }

    Result<TerrainGrid> Finish(const InputShares&, ProgressSpan& progress) override {
        // The stream already stands past these bytes, so the reader must be given both. They are
        // moved out, so Finish works once.
        const std::string head = input_->TakeHead();
        Result<TerrainGrid> grid = ReadElevation(input_->Stream(), head, &progress);
        if (!grid) {
            Fault& fault = grid.Failure();
            fault.path = input_->Path();
            // Both kind and text must match; other bad content stays BadContent.
            if (fault.kind == FaultKind::BadContent && fault.text == kHeaderRejected) {
                fault.kind = FaultKind::NotAnInput;
                fault.text =
                    "neither an elevation mesh file nor a DEM document (" + fault.text + ")";
            }
        }
        return grid;
    }

  private:
    std::optional<OpenedInput> input_;
};

}  // namespace

std::string_view IdentifyMeshFile(const InputHead& head) {
    // A folder has no stream for Finish to read.
    return head.folder ? std::string_view() : "elevation mesh file";
}

std::unique_ptr<FamilyLoad> StartMeshFileLoad(const LoadOptions&) {
    return std::make_unique<MeshFileLoad>();
}
