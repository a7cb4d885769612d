/*
 * Searches the source text from its end for a product code that agrees with the type's resolution,
 * and otherwise names the resolution alone.
 */
#include "DemProduct.h"

#include "DemTileSize.h"

namespace {

struct KnownProduct {
    std::string_view code;  // as the file names write it after "DEM"
    int64_t units;          // its resolution, as TypeSpacingUnits gives it
};

constexpr KnownProduct kProducts[] = {
    {"10A", 10}, {"10B", 10}, {"1A", 1}, {"5A", 5}, {"5B", 5}, {"5C", 5},
};

bool IsWordCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string DemProductName(std::string_view source, std::string_view type) {
    const int64_t units = TypeSpacingUnits(type);
    // A match at 0 must end the search: at - 1 would wrap round to npos, and rfind would start
    // over from the end for ever.
    for (std::size_t at = source.rfind("DEM"); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : source.rfind("DEM", at - 1)) {
        const std::string_view rest = source.substr(at + 3);
        for (const KnownProduct& product : kProducts) {
            if (rest.substr(0, product.code.size()) != product.code) continue;
            if (rest.size() > product.code.size() && IsWordCharacter(rest[product.code.size()]))
                continue;
            // With a 5m type, "DEM5A.zip: DEM10B.xml" fails here on DEM10B (10 units, not 5), and
            // the search moves left to DEM5A.
            if (product.units == units) return "DEM" + std::string(product.code);
        }
    }
    switch (units) {
        case 1:
            return "1m DEM";
        case 5:
            return "5m DEM";
        case 10:
            return "10m DEM";
        default:
            return "DEM";
    }
}
