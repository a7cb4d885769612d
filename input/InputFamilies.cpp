#include "InputFamilies.h"

#include "DemLoad.h"
#include "GeoTiffLoad.h"
#include "MeshFileLoad.h"
#include "TileLoad.h"

namespace {

// Every family the program reads, asked in this order. Elevation tiles come before the DEM,
// which takes every other zip; the mesh file, which has no signature, comes last: it takes
// whatever no other family claimed.
constexpr ReaderFamily kFamilies[] = {
    {IdentifyTiles, StartTileLoad, kTileSurveyShare, {}},
    {IdentifyDem, StartDemLoad, kDemSurveyShare, {}},
    {IdentifyGeoTiff, StartGeoTiffLoad, kGeoTiffSurveyShare, {}},
    {IdentifyMeshFile, StartMeshFileLoad, 0.0, kMeshFileAlone},
};

}  // namespace

InputIdentity IdentifyInput(const InputHead& head) {
    for (const ReaderFamily& family : kFamilies) {
        const std::string_view kind = family.identify(head);
        if (!kind.empty()) return {&family, kind};
    }
    return {};
}
