/*
 * Words the credits of a model from the grid's list of inputs alone, so both texts depend on what
 * was loaded and not on the area or format chosen.
 */
#include "ModelCredits.h"

#include "PathParts.h"

std::string ModelTitle(const TerrainGrid& grid) {
    std::string name;
    for (const GridInput& input : grid.inputs) {
        name = SplitPath(input.path).fname;
        if (!name.empty()) break;
    }
    if (name.empty()) return "地形";
    // Counts every input but one, nameless ones too: three inputs give "ほか 2 件".
    if (grid.inputs.size() > 1) name += "ほか " + std::to_string(grid.inputs.size() - 1) + " 件";
    return name + "の地形";
}

std::string SourceAttribution(const TerrainGrid& grid) {
    bool dem = false, meshFile = false;
    for (const GridInput& input : grid.inputs) {
        // rfind from position 0 tests only the start, so "DEM " further along the kind does not
        // count.
        dem = dem || input.kind.rfind("DEM ", 0) == 0;
        meshFile = meshFile || input.kind == "elevation mesh file";
    }
    std::string text;
    if (dem) text = "出典：国土地理院 基盤地図情報";
    if (meshFile)
        text +=
            std::string(text.empty() ? "" : "、") + "出典：国土地理院 数値地図50mメッシュ（標高）";
    return text;
}
