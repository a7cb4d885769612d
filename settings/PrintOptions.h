#pragma once

// The measures of a solid for printing (STL), in millimetres, and their limits.
struct PrintOptions {
    double printSize = 150.0;  // length of the longer horizontal side
    double base = 2.0;         // thickness of the base below the lowest surface point
};

// The smallest and largest measures the solid accepts, in millimetres.
constexpr double kMinPrintMeasure = 0.1;
constexpr double kMaxPrintMeasure = 10000.0;
