#include "DemInputs.h"

#include <utility>

#include "ByteCount.h"
#include "InputKind.h"
#include "ZipArchive.h"

namespace {

struct Collector {
    std::string source;
    std::vector<DemTile> tiles;
    std::string otherFgd;  // the reason given for a document without a DEM, if one was seen

    void Take(std::vector<DemTile>& read, std::size_t from, const std::string& name) {
        for (std::size_t k = from; k < read.size(); ++k) read[k].source = name;
    }

    // One document of an archive: its head first, so that only DEM documents are unpacked
    // whole, and only once their grid is known to fit their mesh.
    Fault CollectMember(ZipMember& member) {
        std::string bytes(kMaxDemHeadBytes, '\0');
        const Result<std::size_t> got = member.Read(bytes.data(), bytes.size());
        if (!got) return got.Failure();
        bytes.resize(got.Value());
        const DemHead head = ReadDemHead(bytes, bytes.size() < kMaxDemHeadBytes);
        switch (head.kind) {
            case DemDocumentKind::Dem:
                break;
            case DemDocumentKind::OtherFgd:
                otherFgd = head.reason;
                return {};
            case DemDocumentKind::NotFgd:
                return {};
            case DemDocumentKind::Refused:
                return MakeFault(FaultKind::BadContent, head.reason);
        }
        if (Fault fault = member.ReadRest(bytes, kMaxDemDocumentBytes)) {
            if (fault.kind == FaultKind::TooLarge && bytes.size() > kMaxDemDocumentBytes) {
                fault.text += ", more than any DEM document";
            }
            return fault;
        }
        const std::size_t before = tiles.size();
        const DemDocumentResult result = ReadDemDocument(bytes, tiles, &member.Progress());
        if (result.kind != DemDocumentKind::Dem) {
            return MakeFault(FaultKind::BadContent, result.reason);
        }
        Take(tiles, before, source.empty() ? member.Path() : source + ": " + member.Path());
        return {};
    }

    std::string Collect(std::string_view bytes, LoadProgress* progress) {
        switch (SniffInputKind(bytes.substr(0, kSniffBytes))) {
            case InputKind::Zip: {
                const Fault fault = WalkZipArchive(
                    bytes, UnpackLimits{},
                    [this](ZipMember& member) { return CollectMember(member); }, progress);
                return fault.text;
            }
            case InputKind::Xml: {
                const DemDocumentResult result = ReadDemDocument(bytes, tiles, progress);
                Take(tiles, 0, source);
                return result.kind == DemDocumentKind::Dem ? std::string() : result.reason;
            }
            case InputKind::Other:
                break;
        }
        return "neither an XML document nor a zip archive";
    }
};

}  // namespace

std::string CollectDemTiles(std::string_view bytes, std::vector<DemTile>& tiles,
                            std::string_view source, LoadProgress* progress) {
    Collector collector;
    collector.source = source;
    std::string fault = collector.Collect(bytes, progress);
    if (!fault.empty()) return fault;
    if (collector.tiles.empty()) {
        if (!collector.otherFgd.empty())
            return "no DEM in the zip archive; its documents: " + collector.otherFgd;
        return "no DEM (基盤地図情報 数値標高モデル) in the zip archive";
    }
    for (DemTile& tile : collector.tiles) tiles.push_back(std::move(tile));
    return {};
}
