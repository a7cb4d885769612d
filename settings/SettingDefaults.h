#pragma once

#include <cstdint>

// Where each setting starts and what it may be: the dialog's sliders and check boxes start
// here, tarnquil-convert uses these when an option is not given and checks its options
// against the same ranges, and OutputOptions starts from them.

// A slider's range and its position when the dialog opens.
struct SettingRange {
    int32_t lowest;
    int32_t highest;
    int32_t initial;
};

constexpr SettingRange kIntensityRange{0, 100, 100};  // light intensity, percent
constexpr SettingRange kAzimuthRange{0, 359, 180};    // light azimuth, degrees
constexpr SettingRange kAltitudeRange{0, 90, 30};     // light altitude, degrees
// The height-factor slider counts tenths: position 10 shows "1.0".
constexpr SettingRange kExaggerationStepRange{0, 100, 10};

constexpr bool kInitialWriteTexCoords = false;
constexpr bool kInitialHypsometric = false;
constexpr bool kInitialWriteNormals = false;
constexpr bool kInitialWriteSea = true;

// The output size edits take 10..1000 points a side (and no more than the grid has); after a
// load they propose the grid's size, at most 80.
constexpr int32_t kMinOutputSize = 10;
constexpr int32_t kMaxOutputSize = 1000;
constexpr int32_t kMaxProposedOutputSize = 80;
