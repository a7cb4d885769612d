#pragma once

// The limits of the simplification. The smallest and largest bound (OutputOptions::
// maxErrorMetres), metres of ground: what tarnquil-convert's --max-error and the preview's
// 許容誤差 field take.
constexpr double kMinMaxErrorMetres = 0.01;
constexpr double kMaxMaxErrorMetres = 10000.0;

// The most triangles a simplified surface has when no budget is asked for
// (OutputOptions::maxTriangles 0), whatever the bound: what bounds the time and memory a
// small input with a fine bound can ask for (at most 526 MB beside the grid, for a 180 MB
// glb; see SimplifyCostCeiling); --max-triangles asks for more.
constexpr int64_t kDefaultMaxTriangles = 10000000;
