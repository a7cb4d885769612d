#pragma once

// The limits of the simplification. The smallest and largest bound (OutputOptions::
// maxErrorMetres), metres of ground: what tarnquil-convert's --max-error and the preview's
// 許容誤差 field take.
constexpr double kMinMaxErrorMetres = 0.01;
constexpr double kMaxMaxErrorMetres = 10000.0;

// The most triangles a simplified surface has when no budget is asked for
// (OutputOptions::maxTriangles 0), whatever the bound: what bounds the time and memory a
// small input with a fine bound can ask for (at most 300 MB beside the grid, for a 90 MB
// glb; see SimplifyCostCeiling): a 400 KB zip of ten 1 m-type tiles of checker ground at
// --max-error 0.01 then takes 8.6 s and 340 MB on two cores, 14.6 s and 610 MB with a budget
// of 10,000,000. --max-triangles asks for more.
constexpr int64_t kDefaultMaxTriangles = 5000000;
