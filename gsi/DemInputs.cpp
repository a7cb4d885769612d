#include "DemInputs.h"

#include <utility>

#include "InputKind.h"
#include "ZipArchive.h"

namespace {

constexpr int kMaxZipDepth = 4;

struct Collector {
    std::vector<DemTile> tiles;
    std::string otherFgd;  // the reason given for a document without a DEM, if one was seen

    // Reads one member (or the input itself at depth 0); an empty string to go on.
    std::string Collect(std::string_view bytes, int depth) {
        switch (SniffInputKind(bytes.substr(0, kSniffBytes))) {
            case InputKind::Zip: {
                if (depth >= kMaxZipDepth) return "zip archives nested more than four deep";
                return ForEachZipFile(bytes, [&](const std::string& name, std::string_view member) {
                    std::string fault = Collect(member, depth + 1);
                    return fault.empty() ? fault : name + ": " + fault;
                });
            }
            case InputKind::Xml: {
                const DemDocumentResult result = ReadDemDocument(bytes, tiles);
                switch (result.kind) {
                    case DemDocumentKind::Dem:
                        return {};
                    case DemDocumentKind::OtherFgd:
                        otherFgd = result.reason;
                        return depth == 0 ? result.reason : std::string();
                    case DemDocumentKind::NotFgd:
                        return depth == 0 ? result.reason : std::string();
                    case DemDocumentKind::Refused:
                        return result.reason;
                }
                return result.reason;
            }
            case InputKind::Other:
                break;
        }
        return depth == 0 ? "neither an XML document nor a zip archive" : std::string();
    }
};

}  // namespace

std::string CollectDemTiles(std::string_view bytes, std::vector<DemTile>& tiles) {
    Collector collector;
    std::string fault = collector.Collect(bytes, 0);
    if (!fault.empty()) return fault;
    if (collector.tiles.empty()) {
        if (!collector.otherFgd.empty())
            return "no DEM in the zip archive; its documents: " + collector.otherFgd;
        return "no DEM (基盤地図情報 数値標高モデル) in the zip archive";
    }
    for (DemTile& tile : collector.tiles) tiles.push_back(std::move(tile));
    return {};
}
