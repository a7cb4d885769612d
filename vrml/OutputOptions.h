#pragma once

#include <cstdint>
#include <string>

// What the VRML writer is given besides the destination path. The dialog fills it by reading
// back the texts it shows, so the numbers are those the user sees.
struct OutputOptions {
    int32_t intensity = 100;   // light intensity in percent, 0 to 100; 0 writes no light
    int32_t azimuth = 180;     // light azimuth, degrees, 0 to 359
    int32_t altitude = 30;     // light altitude above the horizon, degrees, 0 to 90
    int32_t outCols = 0;       // output columns, at most the grid's cols
    int32_t outRows = 0;       // output rows, at most the grid's rows
    double exaggeration = 1.0; // factor applied to heights, 0.0 to 10.0
    std::string textureName;   // texture file name and extension (UTF-8), no folder
    bool writeTexCoords = false;
    bool hypsometric = false;  // texture coordinate t from normalised height
    bool writeNormals = false;
    bool writeSea = true;      // all triangles, or only those touching land
};
