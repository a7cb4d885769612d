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
};
