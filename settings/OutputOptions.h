#pragma once

#include <cstdint>
#include <string>

#include "SettingDefaults.h"

// What the writers are given besides the destination path. Both fronts fill it through
// OptionsFromShownSettings, from the texts the dialog shows, so the numbers are those the
// user sees. It starts at the dialog's initial settings.
struct OutputOptions {
    // Light intensity in percent, 0 to 100; 0 writes no light.
    int32_t intensity = kIntensityRange.initial;
    int32_t azimuth = kAzimuthRange.initial;    // light azimuth, degrees, 0 to 359
    int32_t altitude = kAltitudeRange.initial;  // above the horizon, degrees, 0 to 90
    int32_t outCols = 0;                        // output columns, at most the grid's cols
    int32_t outRows = 0;                        // output rows, at most the grid's rows
    // Factor applied to heights, 0.0 to 10.0: a tenth of the slider position, the double
    // nearest the factor shown.
    double exaggeration = kExaggerationStepRange.initial / 10.0;
    std::string textureName;  // texture file name and extension (UTF-8), no folder
    bool writeTexCoords = kInitialWriteTexCoords;
    bool hypsometric = kInitialHypsometric;  // texture coordinate t from normalised height
    bool writeNormals = kInitialWriteNormals;
    bool writeSea = kInitialWriteSea;  // all triangles, or only those touching land
    // glb and STL only (the VRML file is always the uniform grid): the vertical bound, in
    // metres of ground, of the simplified mesh made from every point of the output grid;
    // 0 for none. With a bound or a triangle budget the mesh is simplified.
    double maxErrorMetres = 0.0;
    // glb and STL only: the most triangles of the simplified surface; 0 for no budget.
    int64_t maxTriangles = 0;
    // glb only: colour the model by height with a ramp (the default 段彩, or the request's),
    // whatever the texture settings.
    bool heightColours = false;

    // Whether a glb or STL of these options is simplified.
    bool Simplifies() const { return maxErrorMetres > 0.0 || maxTriangles > 0; }
};
