/*
 * Builds a synthetic elevation file in memory and then writes it in one go. WriteMeshFile checks
 * the options, has GenerateHeights fill a row-major array from layered hash noise, and has
 * FormatMeshFile lay that array out as fixed-width text. No state is kept between calls, so the
 * options alone determine the text. Generating and formatting do no checks of their own and rely
 * on CheckMeshOptions having passed.
 */
#include "MeshGenerator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// A minimum: 1009 - 225 leaves room for 784 row flags, and the header grows beyond that.
constexpr std::size_t kHeaderLength = 1009;
constexpr std::size_t kFlagColumn = 225;
// Fills a five-character height field exactly.
constexpr int kSeaTenths = -9999;

// A well-mixed 64-bit hash of a lattice point: the terrain must not depend on the standard
// library's random distributions, which differ between implementations.
double LatticeValue(int64_t x, int64_t y, uint32_t seed) {
    uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full;
    // The + 1 lets seed 0 contribute a nonzero term as well.
    h ^= (static_cast<uint64_t>(seed) + 1) * 0x165667B19E3779F9ull;
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 31;
    // Keeps the top 53 bits, which a double holds exactly, and scales them by 2^-53, so the result
    // stays below 1.
    return static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0);
}

// Maps 0..1 onto itself with zero slope at both ends (0.25 gives 0.15625), so that neighbouring
// noise cells join without a crease.
double Smooth(double t) {
    return t * t * (3.0 - 2.0 * t);
}

// Value noise in [0, 1), smooth between lattice points.
double ValueNoise(double x, double y, uint32_t seed) {
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const auto ix = static_cast<int64_t>(fx);
    const auto iy = static_cast<int64_t>(fy);
    const double tx = Smooth(x - fx);
    const double ty = Smooth(y - fy);
    const double a = LatticeValue(ix, iy, seed);
    const double b = LatticeValue(ix + 1, iy, seed);
    const double c = LatticeValue(ix, iy + 1, seed);
    const double d = LatticeValue(ix + 1, iy + 1, seed);
    // Blends along x on both lattice rows, then along y between the two results.
    return (a + (b - a) * tx) * (1.0 - ty) + (c + (d - c) * tx) * ty;
}

// Several octaves of value noise, in [0, 1).
double Fractal(double x, double y, uint32_t seed, int octaves) {
    double sum = 0.0;
    double weight = 1.0;
    double total = 0.0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave has its own seed: at the origin doubling the coordinates changes nothing,
        // and a shared seed would add up the same lattice value again and again. Three octaves
        // weigh 1, 0.5 and 0.25, and dividing by their total of 1.75 restores the range.
        sum += weight * ValueNoise(x, y, seed + 101u * static_cast<uint32_t>(o));
        total += weight;
        weight *= 0.5;
        x *= 2.0;
        y *= 2.0;
    }
    return sum / total;
}

// value right-aligned in width characters, filled on the left with fill (zero fill only for
// values that are not negative); the caller makes sure that it fits.
void PutNumber(std::string& out, long value, std::size_t width, char fill) {
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    const auto length = static_cast<std::size_t>(r.ptr - digits);
    // A value wider than the field is written whole and would shift every later column of the
    // record.
    if (length < width) out.append(width - length, fill);
    out.append(digits, length);
}

void PutAngle(std::string& out, const DmsAngle& angle) {
    PutNumber(out, angle.degrees, 3, '0');
    PutNumber(out, angle.minutes, 2, '0');
    PutNumber(out, angle.seconds, 2, '0');
}

// The bounds are what PutAngle's 3, 2 and 2 digits can hold, not geographic limits: 75 minutes
// passes.
bool ValidAngle(const DmsAngle& a) {
    return a.degrees >= 0 && a.degrees <= 999 && a.minutes >= 0 && a.minutes <= 99 &&
           a.seconds >= 0 && a.seconds <= 99;
}

bool Omitted(const MeshOptions& options, int row) {
    return std::find(options.omittedRows.begin(), options.omittedRows.end(), row) !=
           options.omittedRows.end();
}

}  // namespace

std::string CheckMeshOptions(const MeshOptions& options) {
    if (options.cols < 1 || options.cols > 999) return "cols must lie in 1..999";
    if (options.rows < 1 || options.rows > 999) return "rows must lie in 1..999";
    if (!ValidAngle(options.lat1) || !ValidAngle(options.lon1) || !ValidAngle(options.lat2) ||
        !ValidAngle(options.lon2)) {
        return "corners need degrees 0..999, minutes and seconds 0..99";
    }
    if (options.meshCode.size() != 6) return "the mesh code has six characters";
    for (int row : options.omittedRows) {
        if (row < 0 || row >= options.rows) return "an omitted row lies outside the sheet";
    }
    return {};
}

std::vector<int> GenerateHeights(const MeshOptions& options) {
    const int cols = options.cols;
    const int rows = options.rows;
    std::vector<int> heights(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
    // A single column or row would otherwise divide by zero. Since u and v run from 0 to 1
    // whatever the counts, more points sample the same terrain more finely instead of extending
    // it.
    const double spanU = cols > 1 ? cols - 1 : 1;
    const double spanV = rows > 1 ? rows - 1 : 1;
    const uint32_t seed = options.seed;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            const double u = i / spanU;
            const double v = j / spanV;
            // Broad massifs with finer ridges on top; squaring the base widens the valleys.
            const double base = Fractal(u * 3.0, v * 3.0, seed, 3);
            const double detail = Fractal(u * 12.0 + 7.3, v * 12.0 + 2.9, seed ^ 0x5bd1e995u, 4);
            // With base and detail both 0.5 this is 550 + 75 = 625 m, stored as 6250.
            double metres = 2200.0 * base * base + 150.0 * detail;
            if (options.coast) {
                // A ragged shoreline across the south-west part of the sheet: beyond it the
                // sea, behind it a coastal plain that climbs into the hills.
                const double wobble =
                    0.18 * (Fractal(u * 4.0 + 3.1, v * 4.0 + 8.7, seed + 17u, 3) - 0.5);
                // The wobble stays within 0.09 either way, so the corner u = v = 0 is sea (at most
                // -0.23) and the corner u = v = 1 is land (at least 0.59).
                const double inland = 0.55 * u + 0.45 * v - 0.32 + wobble;
                if (inland < 0.0) {
                    heights[static_cast<std::size_t>(j) * cols + i] = kSeaTenths;
                    // Skips the clamp below, which would turn the sea value into 0.
                    continue;
                }
                // Land reaches its full height at inland 0.35; at 0.175 the factor is one half.
                // The added 0.5 m keeps the shore itself above zero.
                const double rise = std::min(1.0, inland / 0.35);
                metres = 0.5 + metres * Smooth(rise);
            }
            const long tenths = std::lround(metres * 10.0);
            heights[static_cast<std::size_t>(j) * cols + i] =
                static_cast<int>(std::clamp(tenths, 0L, 99999L));
        }
    }
    return heights;
}

std::string FormatMeshFile(const MeshOptions& options, const std::vector<int>& heights) {
    const int cols = options.cols;
    const int rows = options.rows;
    std::string out;
    // With 999 rows the flags end at 225 + 999 = 1224, so the header becomes that long.
    const std::size_t headerLength =
        std::max(kHeaderLength, kFlagColumn + static_cast<std::size_t>(rows));
    out.reserve(headerLength + 2 +
                static_cast<std::size_t>(rows) * (9 + 5 * static_cast<std::size_t>(cols) + 2));

    // Header: mesh code, survey and revision dates, point counts, corners.
    out += options.meshCode;
    out += "19950401";
    out += "19980901";
    out += ' ';
    PutNumber(out, cols, 3, ' ');
    PutNumber(out, rows, 3, ' ');
    PutAngle(out, options.lat1);
    PutAngle(out, options.lon1);
    PutAngle(out, options.lat2);
    PutAngle(out, options.lon2);
    // Summary figures that a reader may ignore: lowest and highest land height, present rows.
    int lowest = 99999;
    int highest = -9999;
    for (int h : heights) {
        // Sea points must not count as the lowest land.
        if (h <= -9000) continue;
        lowest = std::min(lowest, h);
        highest = std::max(highest, h);
    }
    // Without any land the starting values are still crossed, and both figures become 0.
    if (lowest > highest) lowest = highest = 0;
    PutNumber(out, lowest, 5, ' ');
    PutNumber(out, highest, 5, ' ');
    PutNumber(out, rows - static_cast<long>(options.omittedRows.size()), 3, ' ');
    // The fields so far take 70 characters, so this only pads, and the flags start at their fixed
    // column.
    out.resize(kFlagColumn, ' ');
    for (int j = 0; j < rows; ++j) out += Omitted(options, j) ? '0' : '1';
    out.resize(headerLength, ' ');
    out += "\r\n";

    for (int j = 0; j < rows; ++j) {
        if (Omitted(options, j)) continue;
        out += options.meshCode;
        // Row numbers in the file count from 1 while omittedRows counts from 0: with row 0
        // omitted, the first record is numbered 002.
        PutNumber(out, j + 1, 3, '0');
        const int* row = heights.data() + static_cast<std::size_t>(j) * cols;
        for (int i = 0; i < cols; ++i) PutNumber(out, row[i], 5, ' ');
        out += "\r\n";
    }
    return out;
}

bool WriteMeshFile(const std::string& path, const MeshOptions& options) {
    if (!CheckMeshOptions(options).empty()) return false;
    // The text is complete before fopen, because "wb" empties an existing file at once.
    const std::string text = FormatMeshFile(options, GenerateHeights(options));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first so that the file is closed even after a short write; its result matters
    // because buffered data may fail to reach the disk only then.
    return (std::fclose(file) == 0) && written;
}
