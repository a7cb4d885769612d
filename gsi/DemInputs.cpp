#include "DemInputs.h"

#include <utility>

#include "ByteCount.h"
#include "ContentKind.h"
#include "ZipArchive.h"

namespace {

constexpr std::string_view kNeither = "neither an XML document nor a zip archive";

// A refused document or head as a fault of its kind.
Fault Refusal(const std::string& reason, FaultKind kind, std::vector<std::string> details) {
    return MakeFault(kind, reason, {}, std::move(details));
}

// What the two passes share: the walk over the input's documents, and what was seen of
// documents without a DEM, for the fault of an input that holds none.
class DemWalk {
  public:
    DemWalk(std::string_view source, std::vector<DemTile>* heads,
            const std::function<Fault(DemTile&)>* take)
        : source_(source), heads_(heads), take_(take) {}

    // Walks bytes (the whole input, or a lone document's first bytes when !whole), reporting
    // to progress (may be null): an archive by its members, a document by its XML (pass two).
    Fault Walk(std::string_view bytes, bool whole, Progress* progress) {
        Fault fault;
        switch (ContentKindOf(bytes)) {
            case ContentKind::Zip:
                fault = WalkZipArchive(
                    bytes, UnpackLimits{}, [this](ZipMember& member) { return Member(member); },
                    progress);
                break;
            case ContentKind::Xml:
                return LoneDocument(bytes, whole, progress);
            case ContentKind::Tiff:
            case ContentKind::Other:
                return MakeFault(FaultKind::NotAnInput, std::string(kNeither));
        }
        if (fault) return fault;
        if (dems_ == 0) {
            if (!otherFgd_.empty()) {
                return MakeFault(FaultKind::OtherPackage,
                                 "no DEM in the zip archive; its documents: " + otherFgd_);
            }
            return MakeFault(FaultKind::NoDem,
                             "no DEM (基盤地図情報 数値標高モデル) in the zip archive");
        }
        return {};
    }

  private:
    std::string Source(std::string_view member) const {
        if (member.empty()) return std::string(source_);
        return source_.empty() ? std::string(member)
                               : std::string(source_) + ": " + std::string(member);
    }

    // A head as pass one keeps it.
    Fault TakeHead(DemHead& head, std::string_view member) {
        ++dems_;
        head.tile.source = Source(member);
        heads_->push_back(std::move(head.tile));
        return {};
    }

    // A whole document as pass two hands it on, its reading reported to progress.
    Fault TakeDocument(std::string_view bytes, std::string_view member, Progress* progress) {
        std::vector<DemTile> tiles;
        const DemDocumentResult result = ReadDemDocument(bytes, tiles, progress);
        if (result.kind != DemDocumentKind::Dem) {
            return Refusal(result.reason, result.faultKind, result.details);
        }
        ++dems_;
        for (DemTile& tile : tiles) {
            tile.source = Source(member);
            if (Fault fault = (*take_)(tile)) return fault;
        }
        return {};
    }

    Fault LoneDocument(std::string_view bytes, bool whole, Progress* progress) {
        if (heads_ != nullptr) {
            DemHead head = ReadDemHead(bytes, whole);
            if (head.kind == DemDocumentKind::Dem) return TakeHead(head, {});
            if (head.kind == DemDocumentKind::Refused) {
                return Refusal(head.reason, head.faultKind, head.details);
            }
            return MakeFault(head.kind == DemDocumentKind::OtherFgd ? FaultKind::OtherPackage
                                                                    : FaultKind::NotAnInput,
                             head.reason);
        }
        std::vector<DemTile> tiles;
        const DemDocumentResult result = ReadDemDocument(bytes, tiles, progress);
        switch (result.kind) {
            case DemDocumentKind::Dem:
                break;
            case DemDocumentKind::OtherFgd:
                return MakeFault(FaultKind::OtherPackage, result.reason);
            case DemDocumentKind::NotFgd:
                return MakeFault(FaultKind::NotAnInput, result.reason);
            case DemDocumentKind::Refused:
                return Refusal(result.reason, result.faultKind, result.details);
        }
        ++dems_;
        for (DemTile& tile : tiles) {
            tile.source = Source({});
            if (Fault fault = (*take_)(tile)) return fault;
        }
        return {};
    }

    // One document of an archive: its head first, so that only DEM documents are unpacked
    // whole, and only once their grid is known to fit their mesh.
    Fault Member(ZipMember& member) {
        std::string bytes(kMaxDemHeadBytes, '\0');
        const Result<std::size_t> got = member.Read(bytes.data(), bytes.size());
        if (!got) return got.Failure();
        bytes.resize(got.Value());
        DemHead head = ReadDemHead(bytes, bytes.size() < kMaxDemHeadBytes);
        switch (head.kind) {
            case DemDocumentKind::Dem:
                break;
            case DemDocumentKind::OtherFgd:
                otherFgd_ = head.reason;
                return {};
            case DemDocumentKind::NotFgd:
                return {};
            case DemDocumentKind::Refused:
                return Refusal(head.reason, head.faultKind, head.details);
        }
        if (heads_ != nullptr) return TakeHead(head, member.Path());
        if (Fault fault = member.ReadRest(bytes, kMaxDemDocumentBytes)) {
            if (fault.kind == FaultKind::TooLarge && bytes.size() > kMaxDemDocumentBytes) {
                fault.text += ", more than any DEM document";
            }
            return fault;
        }
        return TakeDocument(bytes, member.Path(), &member.Progress());
    }

    std::string_view source_;
    std::vector<DemTile>* heads_;                 // pass one
    const std::function<Fault(DemTile&)>* take_;  // pass two
    int dems_ = 0;
    std::string otherFgd_;  // the reason given for a document without a DEM, if one was seen
};

}  // namespace

Fault SurveyDemInput(std::string_view bytes, bool whole, std::string_view source,
                     std::vector<DemTile>& heads, Progress* progress) {
    std::vector<DemTile> found;
    DemWalk walk(source, &found, nullptr);
    if (Fault fault = walk.Walk(bytes, whole, progress)) return fault;
    for (DemTile& tile : found) heads.push_back(std::move(tile));
    return {};
}

Fault ReadDemInput(std::string_view bytes, std::string_view source,
                   const std::function<Fault(DemTile& tile)>& take, Progress* progress) {
    DemWalk walk(source, nullptr, &take);
    return walk.Walk(bytes, true, progress);
}

Fault CollectDemTiles(std::string_view bytes, std::vector<DemTile>& tiles,
                      std::string_view source) {
    std::vector<DemTile> read;
    const Fault fault = ReadDemInput(bytes, source, [&read](DemTile& tile) {
        read.push_back(std::move(tile));
        return Fault{};
    });
    if (fault) return fault;
    for (DemTile& tile : read) tiles.push_back(std::move(tile));
    return {};
}
