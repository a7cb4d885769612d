#include "PrintPackage.h"

#include <cmath>
#include <cstring>
#include <string>

#include "ObjectMaker.h"
#include "OutputBuffer.h"
#include "StlWriter.h"
#include "ThreeMfWriter.h"
#include "Version.h"

namespace {

float F32At(const char* p) {
    uint32_t bits = static_cast<uint32_t>(static_cast<unsigned char>(p[0])) |
                    static_cast<uint32_t>(static_cast<unsigned char>(p[1])) << 8 |
                    static_cast<uint32_t>(static_cast<unsigned char>(p[2])) << 16 |
                    static_cast<uint32_t>(static_cast<unsigned char>(p[3])) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// How a height in metres lands on the solid's z, millimetres: z = base + (h - lowest) * vertical.
struct HeightScale {
    double base = 0, lowest = 0, vertical = 0;
    double Z(double metres) const { return base + (metres - lowest) * vertical; }
};

// The solid's scale, as the STL's frame has it: the longer side print size long, heights the
// horizontal scale times the factor, the base under the lowest surface point.
HeightScale ScaleOf(const PreparedMesh& mesh, const PrintOptions& print) {
    HeightScale scale;
    const double width = mesh.GridCol(mesh.outCols - 1) * mesh.cellSizeX;
    const double depth = mesh.GridRow(mesh.outRows - 1) * mesh.cellSizeY;
    scale.vertical = print.printSize / std::max(width, depth) * mesh.exaggeration;
    scale.base = print.base;
    scale.lowest = 0;
    bool any = false;
    for (const GridVertex& v : mesh.vertices) {
        const double h = static_cast<double>(v.y) * 1000.0;
        if (!any || h < scale.lowest) scale.lowest = h;
        any = true;
    }
    return scale;
}

// The plan's colours: the land bands, then the sea's; each band's lowest z.
FacetColours ColoursOf(const ModelPlan& plan, const PreparedMesh& mesh, ThreeMfModel& model) {
    FacetColours colours;
    if (plan.printBands.empty()) return colours;
    const HeightScale scale = ScaleOf(mesh, plan.print);
    const auto metres = [](double h) {
        std::string text = std::to_string(static_cast<long long>(std::lround(h)));
        return text;
    };
    for (std::size_t k = 0; k < plan.printBands.size(); ++k) {
        const RampBand& band = plan.printBands[k];
        model.colours.push_back(
            ThreeMfColour{metres(band.from) + "–" + metres(band.to) + " m", band.colour});
    }
    const uint16_t sea = static_cast<uint16_t>(model.colours.size());
    model.colours.push_back(ThreeMfColour{"海・データなし", plan.printSeaColour});
    // Below the land (the sea's marker), the sea's colour; then each band from its lowest.
    colours.fromMm.push_back(-HUGE_VAL);
    colours.bandColour.push_back(sea);
    for (std::size_t k = 0; k < plan.printBands.size(); ++k) {
        colours.fromMm.push_back(k == 0 ? scale.Z(kRampLandFromMetres)
                                        : scale.Z(plan.printBands[k].from));
        colours.bandColour.push_back(static_cast<uint16_t>(k));
    }
    colours.sideColour = 0;
    return colours;
}

}  // namespace

const char* ApplicationName() {
    return "tarnquil " TARNQUIL_VERSION_TEXT;
}

Result<ThreeMfModel> PrintPackageModel(const ModelPlan& plan, int64_t maxFacets) {
    const FormatPlan& solid = plan.threemf.planned ? plan.threemf : plan.stl;
    if (solid.fault) return solid.fault;
    if (!solid.mesh) {
        return MakeFault(FaultKind::CannotWrite,
                         "cannot write: the plan was made without this format");
    }
    const PreparedMesh& mesh = *solid.mesh;
    std::string stl;
    {
        OutputBuffer out(stl);
        if (Fault fault = WriteStlDocument(out, mesh, plan.print)) return fault;
        out.Flush();
    }
    ThreeMfModel model;
    model.title = plan.title;
    model.attribution = plan.attribution;
    model.application = ApplicationName();
    const FacetColours colours = ColoursOf(plan, mesh, model);
    ObjectMaker maker(&colours);
    constexpr std::size_t kFacetBytes = 50;
    std::size_t facets = (stl.size() - 84) / kFacetBytes;
    if (maxFacets > 0) facets = std::min(facets, static_cast<std::size_t>(maxFacets));
    for (std::size_t k = 0; k < facets; ++k) {
        const char* p = stl.data() + 84 + k * kFacetBytes + 12;
        ObjectMaker::Corner corners[3];
        for (int c = 0; c < 3; ++c) {
            for (int axis = 0; axis < 3; ++axis) corners[c][axis] = F32At(p + 12 * c + 4 * axis);
        }
        maker.Facet(corners[0], corners[1], corners[2]);
    }
    maker.TakeParts(plan.title, model.objects);
    return model;
}

Result<uint64_t> PrintPackageBytes(const ModelPlan& plan, bool exact, bool* isExact) {
    const FormatPlan& solid = plan.threemf.planned ? plan.threemf : plan.stl;
    const int64_t facets = solid.mesh ? StlFacetCount(*solid.mesh) : 0;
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
    look.travel[0] = -travel[0];
    look.travel[1] = travel[1];
    look.travel[2] = -travel[2];
    look.level = options.intensity * 0.01;
    return look;
}

PageText PageTextOf(const ModelPlan& plan) {
    return PageText{plan.title, plan.attribution, ApplicationName()};
}
