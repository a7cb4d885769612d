#include "DemTileSize.h"

#include "XmlSpace.h"

namespace {

// Spacings in units of 0.04", the finest: 1 m types 1 unit, 5 m 5 units, 10 m 10 units.
constexpr int64_t kUnitsPerSecond = 25;

struct KnownType {
    std::string_view prefix;
    int64_t units;
    std::string_view spacing;
};

constexpr KnownType kKnownTypes[] = {
    {"10m", 10, "0.4\""},
    {"1m", 1, "0.04\""},
    {"5m", 5, "0.2\""},
};

int64_t Ceiling(int64_t value, int64_t divisor) {
    // Rounds up for value >= 0 and divisor > 0: a 45" row of a 10 m type gives (1125 + 9) / 10 =
    // 113, not 112.
    return (value + divisor - 1) / divisor;
}

// The known type whose resolution type starts with (blanks before it ignored), or null.
const KnownType* KnownTypeOf(std::string_view type) {
    while (!type.empty() && IsXmlSpace(type.front())) type.remove_prefix(1);
    for (const KnownType& known : kKnownTypes) {
        if (type.substr(0, known.prefix.size()) == known.prefix) return &known;
    }
    return nullptr;
}

}  // namespace

TileSizeLimit LargestTileGrid(std::string_view type, const MeshBounds& mesh) {
    const KnownType* known = KnownTypeOf(type);
    if (known == nullptr) return TileSizeLimit{kUnknownTypeCols, kUnknownTypeRows, {}};
    return TileSizeLimit{Ceiling((mesh.east - mesh.west) * kUnitsPerSecond, known->units),
                         Ceiling((mesh.north - mesh.south) * kUnitsPerSecond, known->units),
                         known->spacing};
}

int64_t TypeSpacingUnits(std::string_view type) {
    const KnownType* known = KnownTypeOf(type);
    return known == nullptr ? 0 : known->units;
}
