#include "PrintPackage.h"

#include <cmath>
#include <string>

#include "ObjectMaker.h"
#include "OutputBuffer.h"
#include "SolidFrame.h"
#include "ThreeMfWriter.h"
#include "Version.h"

namespace {

// The plan's colours: the land bands, then the sea's, each band from its lowest z as the frame
// places heights (z = base + (h - lowest) * vertical).
FacetColours ColoursOf(const ModelPlan& plan, const SolidFrame& frame, ThreeMfModel& model) {
    FacetColours colours;
    if (plan.printBands.empty()) return colours;
    const auto z = [&frame](double metres) {
        return frame.base + (metres - frame.lowest) * frame.vertical;
    };
    const auto whole = [](double metres) { return std::to_string(std::lround(metres)); };
    for (const RampBand& band : plan.printBands) {
        model.colours.push_back(
            ThreeMfColour{whole(band.from) + "–" + whole(band.to) + " m", band.colour});
    }
    const uint16_t sea = static_cast<uint16_t>(model.colours.size());
    model.colours.push_back(ThreeMfColour{"海・データなし", plan.printSeaColour});
    // Below the land (the sea's marker), the sea's colour; then each band from its lowest.
    colours.fromMm.push_back(-HUGE_VAL);
    colours.bandColour.push_back(sea);
    for (std::size_t k = 0; k < plan.printBands.size(); ++k) {
        colours.fromMm.push_back(z(k == 0 ? kRampLandFromMetres : plan.printBands[k].from));
        colours.bandColour.push_back(static_cast<uint16_t>(k));
    }
    colours.sideColour = 0;
    return colours;
}

// The name of a tile's objects: the model's, with the tile's column and row from 1 when tiled.
std::string TileName(const std::string& title, const SolidLayout& layout, const SolidTile& tile) {
    if (layout.tiles.size() <= 1) return title;
    return title + " " + std::to_string(tile.col + 1) + "-" + std::to_string(tile.row + 1);
}

}  // namespace

const char* ApplicationName() {
    return "tarnquil " TARNQUIL_VERSION_TEXT;
}

Result<ThreeMfModel> PrintPackageModel(const ModelPlan& plan, int64_t maxFacets) {
    const FormatPlan& solid = plan.threemf.planned ? plan.threemf : plan.stl;
    if (solid.fault) return solid.fault;
    if (!solid.mesh || !solid.solid) {
        return MakeFault(FaultKind::CannotWrite,
                         "cannot write: the plan was made without this format");
    }
    const PreparedMesh& mesh = *solid.mesh;
    const SolidLayout& layout = *solid.solid;
    const Result<SolidFrame> frame = MakeSolidFrame(mesh, layout, plan.print);
    if (!frame) return frame.Failure();
    ThreeMfModel model;
    model.title = plan.title;
    model.attribution = plan.attribution;
    model.application = ApplicationName();
    const FacetColours colours = ColoursOf(plan, frame.Value(), model);
    int64_t left = maxFacets > 0 ? maxFacets : INT64_MAX;
    // A corner's key: its point, on the surface or on the base plane under it.
    const uint32_t points = layout.meshPoints + static_cast<uint32_t>(layout.extras.size());
    const auto key = [](SolidPoint point) {
        return 2 * (point & ~kBasePoint) + ((point & kBasePoint) != 0 ? 1 : 0);
    };
    ObjectMaker maker(2 * points, &colours);
    for (const SolidTile& tile : layout.tiles) {
        if (tile.AtSea() || left <= 0) continue;
        const SolidPlacer place(mesh, layout, frame.Value(), tile);
        ForEachSolidFacet(
            mesh, layout, tile, [&left] { return left <= 0; },
            [&](SolidPoint a, SolidPoint b, SolidPoint c) {
                if (left-- <= 0) return;
                const uint32_t va = maker.Vertex(key(a), [&] { return place(a); });
                const uint32_t vb = maker.Vertex(key(b), [&] { return place(b); });
                const uint32_t vc = maker.Vertex(key(c), [&] { return place(c); });
                maker.Facet(va, vb, vc);
            });
        maker.TakeParts(TileName(plan.title, layout, tile), model.objects);
    }
    return model;
}

Result<uint64_t> PrintPackageBytes(const ModelPlan& plan, bool exact, bool* isExact) {
    const FormatPlan& solid = plan.threemf.planned ? plan.threemf : plan.stl;
    int64_t facets = 0;
    if (solid.solid) {
        for (const SolidTile& tile : solid.solid->tiles) facets += tile.AtSea() ? 0 : tile.Facets();
    }
    const bool whole = exact || facets <= kExactPackageFacets;
    if (isExact) *isExact = whole;
    Result<ThreeMfModel> model = PrintPackageModel(plan, whole ? 0 : kExactPackageFacets);
    if (!model) return model.Failure();
    Result<uint64_t> bytes = ThreeMfPackageBytes(model.Value());
    if (!bytes || whole) return bytes;
    // What a package holds besides its facets, measured from an empty one.
    ThreeMfModel empty;
    empty.title = model->title;
    empty.attribution = model->attribution;
    empty.application = model->application;
    empty.colours = model->colours;
    const Result<uint64_t> fixed = ThreeMfPackageBytes(empty);
    if (!fixed) return fixed.Failure();
    const double perFacet = static_cast<double>(bytes.Value() - fixed.Value()) /
                            static_cast<double>(kExactPackageFacets);
    return fixed.Value() + static_cast<uint64_t>(perFacet * static_cast<double>(facets));
}

PageLook PageLookOf(const OutputOptions& options) {
    PageLook look;
    if (options.intensity <= 0) return look;
    const std::array<double, 3> travel = LightDirection(options.azimuth, options.altitude);
    look.light = true;
    // To twelve decimals, as the glb's light: the last bits of the sine and cosine differ
    // between C libraries (sin(pi) is 1.2e-16 here and a little else there), and the page is to
    // hold the same bytes wherever it is written. Adding 0 makes a rounded -0 plain 0.
    const auto rounded = [](double value) { return std::round(value * 1e12) / 1e12 + 0.0; };
    look.travel[0] = rounded(-travel[0]);
    look.travel[1] = rounded(travel[1]);
    look.travel[2] = rounded(-travel[2]);
    look.level = options.intensity * 0.01;
    return look;
}

PageText PageTextOf(const ModelPlan& plan) {
    return PageText{plan.title, plan.attribution, ApplicationName()};
}
