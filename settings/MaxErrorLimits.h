#pragma once

// The smallest and largest bound of the simplification (OutputOptions::maxErrorMetres),
// metres of ground: what tarnquil-convert's --max-error and the preview's 許容誤差 field take.
constexpr double kMinMaxErrorMetres = 0.01;
constexpr double kMaxMaxErrorMetres = 10000.0;
