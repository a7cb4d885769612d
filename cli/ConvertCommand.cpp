/*
 * Turns the command line of the terrain converter into model files, or into a report of what the
 * files would be. The arguments are parsed into one Settings through a table of option rules and
 * then checked against each other; a bad one is thrown as a UsageError before any input is read.
 * For each input, or once for all when they are merged, the grid is loaded, a ModelRequest is
 * built from the settings, and the plan made from both is either written to a file or printed.
 * Facts go to the output stream, while notes, faults and the account of what was written go to the
 * error stream. The exit status is 0 when all went well, 1 when a conversion failed and 2 when the
 * options or the colour ramp could not be used.
 */
#include "ConvertCommand.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "Conversion.h"
#include "HalfWidth.h"
#include "MaxErrorLimits.h"
#include "MeshExtent.h"
#include "OutputOptions.h"
#include "PathParts.h"
#include "PathSyntax.h"
#include "PrepareSimplifiedMesh.h"
#include "PrintOptions.h"
#include "SettingDefaults.h"
#include "SettingsText.h"
#include "ShownSettings.h"
#include "TermProgress.h"
#include "Version.h"
#include "Wildcards.h"

namespace {

constexpr const char* kProgram = "tarnquil-convert";
// Joined by the compiler as adjacent string literals, so TARNQUIL_VERSION_TEXT has to be a quoted
// literal, not a variable or a bare number.
constexpr const char* kVersion = "tarnquil-convert " TARNQUIL_VERSION_TEXT;

// A number as the usage text shows it: the shortest decimal that reads back as it.
std::string Number(double value) {
    // The shortest form of a double is at most 24 characters long (sign, 17 digits, point,
    // exponent), so 32 bytes always hold it and the error code needs no look.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The simplification's bound (metres) and budget (triangles) as the options take them.
constexpr double kMinMaxError = kMinMaxErrorMetres;
// The parsers check against these limits and the help and error texts print them, so a limit
// changed here changes in all of them together.
constexpr double kMaxMaxError = kMaxMaxErrorMetres;
constexpr int64_t kMinMaxTriangles = 2;
// Under the largest signed 32-bit number, 2147483647, though the option itself is parsed and kept
// in 64 bits.
constexpr int64_t kMaxMaxTriangles = 2000000000;

// The help text; each {name} stands for a range, {name0} for a default, filled in by
// UsageText from where the options take them.
constexpr const char* kUsage =
    "Usage: tarnquil-convert [options] INPUT...\n"
    "Converts digital-map elevation mesh files, 基盤地図情報 DEM downloads (FG-GML .xml\n"
    "documents and .zip archives of them, all tiles of one INPUT joined), elevation GeoTIFFs\n"
    "in geographic degrees and GSI elevation tiles (a folder, or a .zip of one, of\n"
    "ZOOM/X/Y.png or .txt files) to VRML V1.0, binary glTF, STL or 3MF terrain models, to a\n"
    "web page that shows the model, or to a GeoTIFF of the grid itself.\n"
    "\n"
    "  -o, --output FILE     output file (only with one INPUT or --merge); default: INPUT's\n"
    "                        file name without its extension, then the format's extension\n"
    "                        (\".wrl\", \".glb\", \".stl\", \".tif\"), in INPUT's folder\n"
    "  --merge               join all INPUTs (DEM documents and archives, GeoTIFFs of one\n"
    "                        pixel size, or elevation tiles of one zoom) into one model,\n"
    "                        named after the first INPUT unless -o is given\n"
    "  --format FORMAT       wrl (VRML V1.0, the default), glb (binary glTF 2.0), stl\n"
    "                        (binary STL solid), 3mf (the STL's solid as a 3MF package for\n"
    "                        slicers: millimetres, colours with --colors), html (a web page\n"
    "                        showing the glb, viewer included, opened by double-click) or\n"
    "                        tif (GeoTIFF: every point of the area a pixel, Float32 metres,\n"
    "                        EPSG:6668, no data -9999); without it the output name's\n"
    "                        extension decides (.glb, .stl, .3mf, .html or .htm, .tif or\n"
    "                        .tiff, anything else VRML)\n"
    "  --size COLSxROWS      output mesh size; default min(cols,{prop}) x min(rows,{prop});\n"
    "                        each limited to {sizes} and to the grid\n"
    "  --intensity N         light intensity {int} (default {int0}; 0 writes no light)\n"
    "  --azimuth N           light azimuth {az} degrees (default {az0})\n"
    "  --altitude N          light altitude {alt} degrees (default {alt0})\n"
    "  --exaggeration X      height factor {fac} in steps of 0.1 (default {fac0})\n"
    "  --texture NAME        texture image file name, written without its folder\n"
    "  --texcoords           write texture coordinates\n"
    "  --hypsometric         texture coordinate t from height (with --texcoords)\n"
    "  --normals             write normals\n"
    "  --no-sea              leave out triangles whose three corners are all at sea;\n"
    "                        STL and 3MF: leave the sea and points without data out of\n"
    "                        the solid, walls along the land's outline (each island a part)\n"
    "  --keep-gaps           DEM inputs and elevation tiles: leave points without data\n"
    "                        (rivers and lakes without a height, gaps in the survey) at sea\n"
    "                        level, as holes, instead of filling them from the ground\n"
    "                        around them\n"
    "  --max-error METRES    glb, STL, 3MF and the page: simplify the surface made from\n"
    "                        every point (of --size's grid when given, else of the whole\n"
    "                        area) as far as every point stays within METRES (times the\n"
    "                        height factor) of it; {err}; VRML stays the uniform grid\n"
    "  --max-triangles N     at most N surface triangles (default {tri0};\n"
    "                        {tri}) in the glb, STL, 3MF and the page, whatever the\n"
    "                        bound: what a fine bound costs is held to it; with\n"
    "                        --max-error, whichever is reached first\n"
    "  --colors[=RAMP]       glb, 3MF: colour by height, with the default 段彩 or a gdaldem\n"
    "                        color-relief file (HEIGHT R G B lines, metres or N%, nv for\n"
    "                        the sea); also the default for --texcoords --hypsometric\n"
    "                        without --texture; the page shows the glb's colours. The\n"
    "                        3MF's triangles take their height band's colour (one band\n"
    "                        between two heights of the ramp). STL has no colour\n"
    "  --print-size MM       STL, 3MF: length of the longer horizontal side (default {mm0})\n"
    "  --base MM             STL, 3MF: base thickness below the lowest point (default {base0})\n"
    "  --tiles COLSxROWS     STL, 3MF: cut the solid into tiles that fit together, each a\n"
    "                        closed solid on the same base, written NAME-C-R.stl (C from\n"
    "                        the west, R from the north, from 1), or as the objects of one\n"
    "                        3MF package; {tiles} each; a tile wholly at sea with --no-sea\n"
    "                        is not written\n"
    "  --tile-gap MM         STL, 3MF: clearance between neighbouring tiles, each tile\n"
    "                        half of it short of every cut (default 0; 0..{gap})\n"
    "  --tile-size MM        STL, 3MF: the longer side of one tile's share of the model,\n"
    "                        instead of --print-size for the whole\n"
    "  --area LAT1,LON1,LAT2,LON2\n"
    "                        convert only this area of the (joined) grid: two opposite\n"
    "                        corners in degrees (JGD2011), widened to whole grid cells;\n"
    "                        the proposed size and --size apply to the area\n"
    "  --mesh CODE           convert only the area of a 1st, 2nd or 3rd mesh code\n"
    "                        (4, 6 or 8 digits, e.g. 53380400)\n"
    "  --info                write nothing; print what the conversion would make, one\n"
    "                        \"key: value\" line each (below)\n"
    "  -h, --help            show this help\n"
    "  --version             show the version\n"
    "\n"
    "--info prints for each conversion, a blank line between two:\n"
    "  input: FILE               each input, followed by\n"
    "  input-kind: KIND          DEM document, DEM zip archive, GeoTIFF, elevation tile\n"
    "                            folder, elevation tile zip archive, elevation tile or\n"
    "                            elevation mesh file\n"
    "  product: NAME             each DEM product joined (DEM5A, DEM10B, ...), finest\n"
    "                            first, followed by\n"
    "  product-tiles: N          its tiles\n"
    "  product-points: N         the grid points whose height it gave (gaps filled\n"
    "                            afterwards are no product's)\n"
    "  product-interpolated: yes|no  yes: coarser than the grid, its heights\n"
    "                            interpolated between its points\n"
    "  grid-size: COLSxROWS      the grid loaded (DEM tiles joined)\n"
    "  grid-bounds: S,W,N,E      its outer cell edges in degrees, as --area takes them\n"
    "  area-size: COLSxROWS      the part converted (the whole grid without --area, --mesh)\n"
    "  area-bounds: S,W,N,E\n"
    "  output-size: COLSxROWS    the output mesh size (the uniform grid)\n"
    "  triangles: N              the triangles of the VRML and glb files\n"
    "  extent-km: WIDTHxDEPTH    from the first to the last output point\n"
    "  heights-m: LOWEST..HIGHEST  of the output points with data, before the height\n"
    "                            factor (the sea at -1; none: every point without data)\n"
    "  no-data-percent: P        the share of the area's points without data that are\n"
    "                            not sea (tiles missing, gaps open to the edge or the sea,\n"
    "                            rows without data): written at -1 m as the sea is\n"
    "  wrl-bytes: N, glb-bytes: N, stl-bytes: N   each format's file size (0: cannot be\n"
    "                            written); VRML's and glb's as written, STL's too\n"
    "  stl-facets: N             the STL solid's facets: surface, walls and base\n"
    "  tif-bytes: N              the GeoTIFF's size (found by compressing it)\n"
    "  3mf-bytes: N              the 3MF package's size (found by packing it)\n"
    "  html-bytes: N             the web page's size\n"
    "  print-size-mm: WxDxH      the STL and 3MF solid's size with its base (0x0x0: none)\n"
    "  stl-parts: N              its parts: one per island with --no-sea (the 3MF's objects)\n"
    "  stl-footprint-mm2: A      what its bottom covers, square millimetres\n"
    "  stl-tiles: COLSxROWS      with --tiles, then for each tile (C-R from 1):\n"
    "  stl-tile-C-R: BYTES bytes, FACETS facets, PARTS parts, WxDxH mm\n"
    "                            (or \"at sea, not written\")\n"
    "  simplify-ceiling-triangles: N  with --max-error or --max-triangles: the most\n"
    "                            triangles the simplification may make (its budget)\n"
    "  simplify-ceiling-bytes: N ... the most memory it holds at once, beside the grid\n"
    "  simplified-size: COLSxROWS  ... the points the\n"
    "                            glb and STL are simplified from (every point of the area\n"
    "                            without --size)\n"
    "  simplified-triangles: N   ... the glb's triangles\n"
    "  max-error-m: E            ... and the largest vertical error reached (glb-bytes,\n"
    "                            stl-bytes and stl-facets are then the simplified files')\n"
    "  land-left-out: yes        ... only when the glb's budget was spent before every\n"
    "                            land point was in it (with --no-sea)\n"
    "  wrl-refused: WHY          only for a format that cannot be written: why (its\n"
    "                            bytes are then 0); glb-, stl-, tif-, 3mf-, html-refused\n"
    "                            alike\n"
    "\n"
    "While an input loads, its progress is shown on standard error when that is a terminal.\n";

// Builds the help text by replacing every placeholder in a copy of kUsage. A placeholder added to
// kUsage needs an entry in fills, otherwise its braces are shown to the user as they stand.
std::string UsageText() {
    const auto range = [](const SettingRange& r) {
        return Number(r.lowest) + ".." + Number(r.highest);
    };
    // This range counts steps of a tenth, not factors, so its ends and its default go through
    // FormatExaggeration where the other ranges use Number.
    const SettingRange& factor = kExaggerationStepRange;
    // Default-constructed only to read the print defaults from it, so that the help does not
    // repeat their values.
    const PrintOptions print;
    // The closing brace is part of each name, so "{int}" does not match inside "{int0}" and the
    // order of the entries does not matter.
    const std::pair<const char*, std::string> fills[] = {
        {"{prop}", Number(kMaxProposedOutputSize)},
        {"{sizes}", Number(kMinOutputSize) + ".." + Number(kMaxOutputSize)},
        {"{int}", range(kIntensityRange)},
        {"{int0}", Number(kIntensityRange.initial)},
        {"{az}", range(kAzimuthRange)},
        {"{az0}", Number(kAzimuthRange.initial)},
        {"{alt}", range(kAltitudeRange)},
        {"{alt0}", Number(kAltitudeRange.initial)},
        {"{fac}", FormatExaggeration(factor.lowest) + ".." + FormatExaggeration(factor.highest)},
        {"{fac0}", FormatExaggeration(factor.initial)},
        {"{mm0}", Number(print.printSize)},
        {"{base0}", Number(print.base)},
        {"{err}", Number(kMinMaxError) + ".." + Number(kMaxMaxError)},
        {"{tri}", std::to_string(kMinMaxTriangles) + ".." + std::to_string(kMaxMaxTriangles)},
        {"{tri0}", std::to_string(kDefaultMaxTriangles)},
        {"{tiles}", "1.." + std::to_string(kMaxTilesAcross)},
        {"{gap}", Number(kMaxTileGap)},
    };
    std::string text = kUsage;
    // A placeholder may occur more than once, as {prop} does in the --size lines, hence the inner
    // loop. Each search resumes after the text just put in, so an inserted value is not searched
    // again.
    for (const auto& [name, value] : fills) {
        for (std::size_t at = text.find(name); at != std::string::npos;
             at = text.find(name, at + value.size())) {
            text.replace(at, std::strlen(name), value);
        }
    }
    return text;
}

// Everything the command line said, before any grid is known. An empty optional means that the
// option was not given, which is different from giving its default value: the checks in
// ParseArguments and the notes in PrintNotes depend on that difference, and RequestOf leaves the
// request's own default in place for it.
struct Settings {
    std::optional<std::string> output;
    std::optional<double> maxError;             // metres
    std::optional<int64_t> maxTriangles;        // surface triangles
    bool colours = false;                       // --colors
    std::optional<std::string> rampPath;        // --colors=RAMP
    std::optional<std::array<double, 4>> area;  // --area: LAT1, LON1, LAT2, LON2 in degrees
    std::optional<std::string> meshCode;        // --mesh
    std::optional<OutputFormat> format;         // as given; see OutputFormatOf
    // Millimetres, as are base, tileGap and tileSize below. The parser has checked each one alone;
    // which of them may be given together, and with which format, is checked at the end of
    // ParseArguments.
    std::optional<double> printSize;
    std::optional<double> base;
    std::optional<std::pair<int32_t, int32_t>> tiles;  // --tiles
    std::optional<double> tileGap;
    std::optional<double> tileSize;
    std::optional<std::string> colsText;  // the size edits as typed; shown once the grid is known
    std::optional<std::string> rowsText;
    ShownSettings shown = InitialShownSettings();  // what the dialog would show for the options
    bool merge = false;
    bool info = false;
    // Handed to LoadTerrain as it is, unlike the other settings, which reach the conversion
    // through the ModelRequest.
    LoadOptions load;
    bool help = false;
    bool version = false;
    // In the order given, with wildcards already expanded. The first one names a merged model and
    // stands in messages for the whole group.
    std::vector<std::string> inputs;
};

// A command line that cannot be used, thrown by the option parsers and by ParseArguments. It does
// not derive from std::exception, and RunConvertCommand catches it around ParseArguments only, so
// code that runs after the parsing has to report its failures in another way.
struct UsageError {
    std::string message;
};

// Used beside std::from_chars, which alone is too lenient: it takes a leading minus, and it stops
// at the first character that does not fit without calling that an error. Requiring digits
// throughout refuses "-5" and "12x" alike. Empty text is not a number either.
bool IsDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// A whole number within a slider's range, written as plain digits.
int ParseWholeNumber(const std::string& option, const std::string& text,
                     const SettingRange& range) {
    // On overflow from_chars leaves value at 0 and reports the failure only in ec. That is why ec
    // is tested as well as the range: a range that starts at 0 would otherwise accept a number too
    // long for an int as 0.
    int value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!IsDigits(text) || result.ec != std::errc() || value < range.lowest ||
        value > range.highest) {
        throw UsageError{option + ": expected a whole number from " + std::to_string(range.lowest) +
                         " to " + std::to_string(range.highest) + ", got '" + text + "'"};
    }
    return value;
}

// The slider position 0..100 of a height factor 0.0..10.0 given with at most one decimal
// that is not zero: the dialog can only show multiples of 0.1, so anything finer is refused
// rather than silently rounded.
int ParseExaggeration(const std::string& option, const std::string& text) {
    // The range is in slider steps, so its ends are formatted as factors for the message and
    // compared with the step, not with the factor, at the end.
    const SettingRange& range = kExaggerationStepRange;
    // Made in advance because several checks below refuse the text with the same message.
    const UsageError error{
        option + ": expected a height factor from " + FormatExaggeration(range.lowest) + " to " +
        FormatExaggeration(range.highest) + " in steps of 0.1, got '" + text + "'"};
    // Without a dot, find gives npos and substr(0, npos) takes the whole text as the whole part,
    // with the fraction left empty.
    const std::string::size_type dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    // A dot needs a digit on both sides: ".5" and "5." are refused, and so is any sign.
    if (!IsDigits(whole) || (dot != std::string::npos && !IsDigits(fraction))) throw error;
    while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
    // Zeros at the end were dropped above, down to one digit. So "1.50" has become "5" after the
    // dot and passes, while "1.55" still has two digits and is refused.
    if (fraction.size() > 1) throw error;
    // Leading zeros are skipped first, so "007" counts as one digit. More than two significant
    // digits are refused here, before std::stoi, which therefore cannot overflow however long the
    // argument is.
    const std::string::size_type significant = whole.find_first_not_of('0');
    if (significant != std::string::npos && whole.size() - significant > 2) throw error;
    const int wholeValue =
        significant == std::string::npos ? 0 : std::stoi(whole.substr(significant));
    // "2.5" gives 2 * 10 + 5 = step 25, and "3" gives 30. "10.1" passes the digit checks but gives
    // 101, which the range check below refuses as it is past 10.0.
    const int step = wholeValue * 10 + (fraction.empty() ? 0 : fraction[0] - '0');
    if (step < range.lowest || step > range.highest) throw error;
    return step;
}

// A print measure in millimetres: a plain decimal number, read without the locale.
double ParseMillimetres(const std::string& option, const std::string& text) {
    // The fixed format takes no exponent: in "1e2" the reading stops at the "e", and the
    // comparison of ptr with end refuses the rest. The same comparison refuses units such as
    // "20mm".
    double value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // The range is tested as "not inside" rather than as "outside" because from_chars also reads
    // "nan", for which every comparison is false; written this way, it is refused.
    if (text.empty() || text[0] == '-' || result.ec != std::errc() || result.ptr != end ||
        !(value >= kMinPrintMeasure && value <= kMaxPrintMeasure)) {
        throw UsageError{option + ": expected millimetres from " + Number(kMinPrintMeasure) +
                         " to " + Number(kMaxPrintMeasure) + ", got '" + text + "'"};
    }
    return value;
}

// --tile-gap: millimetres from 0 to kMaxTileGap, a plain decimal number.
double ParseTileGap(const std::string& option, const std::string& text) {
    // Apart from the range this reads as ParseMillimetres does, but 0 is a valid gap here. The
    // test for a leading minus then matters by itself: "-0" reads as negative zero, which the
    // comparison with 0 would let through.
    double value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || text[0] == '-' || result.ec != std::errc() || result.ptr != end ||
        !(value >= 0 && value <= kMaxTileGap)) {
        throw UsageError{option + ": expected millimetres from 0 to " + Number(kMaxTileGap) +
                         ", got '" + text + "'"};
    }
    return value;
}

// --tiles: COLSxROWS, each 1..kMaxTilesAcross; full-width digits and "ｘ" read as ASCII.
std::pair<int32_t, int32_t> ParseTiles(const std::string& option, const std::string& typed) {
    // Only the half-width copy is parsed. The message quotes the text as typed, so that the user
    // finds it again in the command line.
    const std::string text = HalfWidthText(typed);
    const UsageError error{option + ": expected COLSxROWS (each 1.." +
                           std::to_string(kMaxTilesAcross) + "), got '" + typed + "'"};
    // Split at the first "x" only. In "2x3x4" the second part is "3x4", which the digit check
    // refuses, and in "x3" the first part is empty and refused too.
    const std::string::size_type x = text.find_first_of("xX");
    if (x == std::string::npos) throw error;
    int32_t counts[2] = {0, 0};
    const std::string parts[2] = {text.substr(0, x), text.substr(x + 1)};
    // Columns first, then rows: "3x2" gives {3, 2}. Digits, overflow and limits are checked for
    // each part alike, so "0x3" fails on its first part.
    for (int k = 0; k < 2; ++k) {
        const auto result =
            std::from_chars(parts[k].data(), parts[k].data() + parts[k].size(), counts[k]);
        if (!IsDigits(parts[k]) || result.ec != std::errc() || counts[k] < 1 ||
            counts[k] > kMaxTilesAcross) {
            throw error;
        }
    }
    return {counts[0], counts[1]};
}

// The simplification's bound in metres: a plain decimal number, read without the locale.
double ParseMaxError(const std::string& option, const std::string& text) {
    // Takes the same plain decimals as ParseMillimetres, with no sign and no exponent, but in
    // metres. The bound is kept as given; the height factor is applied to it only where
    // ConvertInputs compares it with the error reached.
    double value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || text[0] == '-' || result.ec != std::errc() || result.ptr != end ||
        !(value >= kMinMaxError && value <= kMaxMaxError)) {
        throw UsageError{option + ": expected metres from " + Number(kMinMaxError) + " to " +
                         Number(kMaxMaxError) + ", got '" + text + "'"};
    }
    return value;
}

// The simplification's budget: a whole number of triangles, written as plain digits.
int64_t ParseMaxTriangles(const std::string& option, const std::string& text) {
    // Read in 64 bits, so that 3000000000 is read as it is and then refused by the limit. A number
    // too long even for 64 bits fails through ec, and both end in the same message.
    int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!IsDigits(text) || result.ec != std::errc() || value < kMinMaxTriangles ||
        value > kMaxMaxTriangles) {
        throw UsageError{option + ": expected a whole number of triangles from " +
                         std::to_string(kMinMaxTriangles) + " to " +
                         std::to_string(kMaxMaxTriangles) + ", got '" + text + "'"};
    }
    return value;
}

// An output size edit as typed: an optional sign and digits. The dialog's normalisation
// applies once the grid's size is known.
bool IsSizeText(std::string_view text) {
    // One sign at most is taken off, so "+-5" is refused, and a sign alone leaves empty text,
    // which IsDigits refuses. Only the local view is shortened; the caller keeps the sign in the
    // text it stores.
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    return IsDigits(text);
}

// --area's value: four decimal numbers separated by commas, two latitudes (-90..90) and two
// longitudes (-180..180) in degrees.
std::array<double, 4> ParseArea(const std::string& option, const std::string& text) {
    // Walks through the text with one pointer: each number is read from where the last one ended,
    // and a comma is required between two. Opposite corners may come in either order as far as
    // this function goes, since it checks each number only against its own limit.
    const UsageError error{option + ": expected LAT1,LON1,LAT2,LON2 in degrees, got '" + text +
                           "'"};
    std::array<double, 4> corners{};
    const char* p = text.data();
    const char* const end = p + text.size();
    for (std::size_t k = 0; k < corners.size(); ++k) {
        if (k > 0) {
            // from_chars skips no blanks, so "35, 139" fails: after the comma the next number has
            // to start at once.
            if (p == end || *p != ',') throw error;
            ++p;
        }
        // A leading minus is allowed here, unlike in the parsers of lengths, because southern
        // latitudes and western longitudes are negative.
        const std::from_chars_result r =
            std::from_chars(p, end, corners[k], std::chars_format::fixed);
        // Even positions hold latitudes and odd ones longitudes: in "35.6,139.7,35.7,139.8" the
        // 139.7 is at position 1 and is measured against 180. With the pairs swapped, 139.7 would
        // stand at position 0 and be refused as over 90.
        const double limit = k % 2 == 0 ? 90.0 : 180.0;
        // Written as "not within the limit" so that "nan", which from_chars can read, is refused
        // as well.
        if (r.ec != std::errc() || r.ptr == p || !(std::fabs(corners[k]) <= limit)) throw error;
        p = r.ptr;
    }
    // Anything left after the fourth number, a fifth one included, makes the whole value wrong.
    if (p != end) throw error;
    return corners;
}

// --mesh's value: a 1st, 2nd or 3rd mesh code (whether the grid reaches it is told with the
// grid), refused with what is wrong with it before any input is read.
std::string ParseMeshCode(const std::string& option, const std::string& text) {
    // A Fault counts as true when it holds an error, so the body runs only for a code that was
    // refused. The option's name is put before the fault's text, as in the other messages.
    if (const Fault fault = CheckMeshCode(text)) throw UsageError{option + ": " + fault.text};
    return text;
}

// The format every output is written in: --format, else the extension of -o, else VRML.
OutputFormat OutputFormatOf(const Settings& settings) {
    // Asked again wherever the format is needed instead of being stored, so the parsing, the notes
    // and the conversion agree. "--format stl -o hill.glb" gives STL, because --format is looked
    // at first; PrintNotes then tells of the difference.
    if (settings.format) return *settings.format;
    return settings.output ? FormatOfName(*settings.output, OutputFormat::Vrml)
                           : OutputFormat::Vrml;
}

// Saves the flag options a lambda body each: the member is named by a pointer. A flag is only ever
// set here, so repeating the option changes nothing.
void SetFlag(bool Settings::*flag, Settings& settings) {
    settings.*flag = true;
}

// The size edits as typed, "COLSxROWS"; full-width digits, signs and "ｘ", as an input method
// types them, read as ASCII.
void ParseSize(Settings& settings, const std::string& typed) {
    // The numbers are checked for their form only and kept as text. A size beyond the limits is
    // therefore not refused here; it is brought into range later, when the area is known.
    const std::string text = HalfWidthText(typed);
    const std::string::size_type x = text.find_first_of("xX");
    if (x == std::string::npos || !IsSizeText(text.substr(0, x)) ||
        !IsSizeText(text.substr(x + 1))) {
        throw UsageError{"--size: expected COLSxROWS (each " + Number(kMinOutputSize) + ".." +
                         Number(kMaxOutputSize) + "), got '" + typed + "'"};
    }
    // Both edits are set together or not at all. RequestOf relies on this: it tests colsText alone
    // and then reads rowsText too.
    settings.colsText = text.substr(0, x);
    settings.rowsText = text.substr(x + 1);
}

// Whether an option takes a value: none, one (attached with '=' or the next argument), or
// one only when attached ("--colors=RAMP"), so that the next argument stays an INPUT.
enum class Takes { Nothing, Value, AttachedValue };

// One option of the command line: its names, whether it takes a value, and what it sets.
// option is the name as given (for messages); value is empty for options without one.
struct OptionRule {
    // Compared in full, dashes included, with the name as typed.
    const char* name;
    const char* shortName;  // "" when there is none
    // Tells ParseArguments where the value comes from and whether the next argument is used up,
    // before apply runs.
    Takes takes;
    // A plain function pointer, so the lambdas in kOptions cannot capture anything: all they know
    // comes in through the parameters. They may throw UsageError.
    void (*apply)(Settings& settings, const std::string& option, const std::string& value);
};

// The table that decides which options exist; the help in kUsage is written by hand, so a new
// option needs its lines there too. Each rule only checks its own value and stores it. Whatever
// concerns two options waits for the end of ParseArguments, since options may come in any order.
// When an option is repeated, the later value replaces the earlier one.
const OptionRule kOptions[] = {
    {"--output", "-o", Takes::Value,
     [](Settings& s, const std::string& option, const std::string& value) {
         // Both "--output=" and an empty argument after "-o" arrive here as empty text.
         if (value.empty()) throw UsageError{option + ": empty file name"};
         s.output = value;
     }},
    {"--format", "", Takes::Value,
     [](Settings& s, const std::string&, const std::string& value) {
         // An unknown word leaves the optional empty, which the next line turns into the error.
         // Without that test the option would be dropped and the format taken from the output
         // name.
         s.format = FormatNamed(value);
         if (!s.format)
             throw UsageError{"--format: expected wrl, glb, stl, 3mf, html or tif, got '" + value +
                              "'"};
     }},
    {"--print-size", "", Takes::Value,
     [](Settings& s, const std::string& option, const std::string& value) {
         s.printSize = ParseMillimetres(option, value);
     }},
    {"--base", "", Takes::Value,
     [](Settings& s, const std::string& option, const std::string& value) {
         s.base = ParseMillimetres(option, value);
     }},
    {"--tiles", "", Takes::Value,
     [](Settings& s, const std::string& option, const std::string& value) {
         s.tiles = ParseTiles(option, value);
     }},
    {"--tile-gap", "", Takes::Value,
     [](Settings& s, const std::string& option, const std::string& value) {
         s.tileGap = ParseTileGap(option, value);
     }},
    {"--tile-size", "", Takes::Value,
     [](Settings& s, const std::string& option, const std::string& value) {
         s.tileSize = ParseMillimetres(option, value);
     }},
    {"--size", "", Takes::Value,
     [](Settings& s, const std::string&, const std::string& value) { ParseSize(s, value); }},
    {"--intensity", "", Takes::Value,
     [](Settings& s, const std::string& option, const std::string& value) {
         // The settings hold what the dialog would show, which is text, so the checked number is
         // formatted back instead of being kept as an int. The azimuth, the altitude and the
         // exaggeration do the same.
         s.shown.intensityText = FormatReadout(ParseWholeNumber(option, value, kIntensityRange));
     }},
    {"--azimuth", "", Takes::Value,
     [](Settings& s, const std::string& option, const std::string& value) {
         s.shown.azimuthText = FormatReadout(ParseWholeNumber(option, value, kAzimuthRange));
     }},
    {"--altitude", "", Takes::Value,
     [](Settings& s, const std::string& option, const std::string& value) {
         s.shown.altitudeText = FormatReadout(ParseWholeNumber(option, value, kAltitudeRange));
     }},
    {"--exaggeration", "", Takes::Value,
     [](Settings& s, const std::string& option, const std::string& value) {
         // The parser returns the slider step and FormatExaggeration turns it back into a factor,
         // so "2.50" and "2.5" both give step 25 and end as the same text.
         s.shown.exaggerationText = FormatExaggeration(ParseExaggeration(option, value));
     }},
    {"--texture", "", Takes::Value,
     [](Settings& s, const std::string& option, const std::string& value) {
         // Any folder in the value is dropped, and only the name goes into the model. RequestOf
         // later looks for the image under that name beside the output file, not where the option
         // pointed.
         s.shown.textureName = FileNameAndExtension(value);
         // Tested after the folder is dropped, as only the remaining name is written.
         if (HasControlCharacter(s.shown.textureName)) {
             throw UsageError{option + ": control characters are not allowed in a name"};
         }
     }},
    {"--texcoords", "", Takes::Nothing,
     [](Settings& s, const std::string&, const std::string&) { s.shown.writeTexCoords = true; }},
    {"--hypsometric", "", Takes::Nothing,
     [](Settings& s, const std::string&, const std::string&) { s.shown.hypsometric = true; }},
    {"--normals", "", Takes::Nothing,
     [](Settings& s, const std::string&, const std::string&) { s.shown.writeNormals = true; }},
    {"--no-sea", "", Takes::Nothing,
     [](Settings& s, const std::string&, const std::string&) { s.shown.writeSea = false; }},
    {"--area", "", Takes::Value,
     [](Settings& s, const std::string& option, const std::string& value) {
         s.area = ParseArea(option, value);
     }},
    {"--mesh", "", Takes::Value,
     [](Settings& s, const std::string& option, const std::string& value) {
         s.meshCode = ParseMeshCode(option, value);
     }},
    {"--info", "", Takes::Nothing,
     [](Settings& s, const std::string&, const std::string&) { SetFlag(&Settings::info, s); }},
    {"--keep-gaps", "", Takes::Nothing,
     [](Settings& s, const std::string&, const std::string&) { s.load.keepGaps = true; }},
    {"--merge", "", Takes::Nothing,
     [](Settings& s, const std::string&, const std::string&) { SetFlag(&Settings::merge, s); }},
    {"--help", "-h", Takes::Nothing,
     [](Settings& s, const std::string&, const std::string&) { SetFlag(&Settings::help, s); }},
    {"--version", "", Takes::Nothing,
     [](Settings& s, const std::string&, const std::string&) { SetFlag(&Settings::version, s); }},
    {"--max-error", "", Takes::Value,
     [](Settings& s, const std::string& option, const std::string& value) {
         s.maxError = ParseMaxError(option, value);
     }},
    {"--max-triangles", "", Takes::Value,
     [](Settings& s, const std::string& option, const std::string& value) {
         s.maxTriangles = ParseMaxTriangles(option, value);
     }},
    {"--colors", "", Takes::AttachedValue,
     [](Settings& s, const std::string&, const std::string& value) {
         // The last --colors given decides: a bare one goes back to the default ramp.
         s.colours = true;
         s.rampPath.reset();
         if (!value.empty()) s.rampPath = value;
     }},
};

// Only a full match counts: neither a shortened "--out" nor a value joined to the short name, as
// in "-ofile", is recognised. The pointer returned is into the constant table and stays valid for
// the whole run; null means an unknown option.
const OptionRule* FindOption(const std::string& name) {
    for (const OptionRule& rule : kOptions) {
        if (name == rule.name || (rule.shortName[0] != '\0' && name == rule.shortName)) {
            return &rule;
        }
    }
    return nullptr;
}

// The options and inputs of arguments, checked against each other. "--option=value" works as
// well as "--option value"; "--" ends the options; "-" alone is an input.
Settings ParseArguments(const std::vector<std::string>& arguments) {
    // Works in two passes: the loop applies the options one by one, then the checks below it look
    // at the finished settings. A UsageError from either leaves nothing half done, as the settings
    // are local until they are returned.
    Settings settings;
    bool optionsEnded = false;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        // A copy, because "=value" is cut off it below and the name that is left is used in
        // messages.
        std::string argument = arguments[k];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            // One argument may become several inputs, so the rules about a single INPUT count the
            // files found and not the arguments typed. Patterns after "--" are expanded too.
            for (std::string& input : ExpandWildcards(argument))
                settings.inputs.push_back(std::move(input));
            continue;
        }
        // Only the first "--" is dropped. A second one reaches the branch above, as the options
        // have ended by then, and is taken as an input.
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::optional<std::string> attached;
        const std::string::size_type equals = argument.find('=');
        // Only long options are split, and at the first "=": "--output=a=b.wrl" gives the value
        // "a=b.wrl". "-o=x" stays in one piece and so is refused as an unknown option.
        if (argument.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            attached = argument.substr(equals + 1);
            argument.erase(equals);
        }
        const OptionRule* rule = FindOption(argument);
        if (rule == nullptr) throw UsageError{"unknown option '" + argument + "'"};
        std::string value;
        // An attached value wins, and the next argument is then left alone. An empty attached
        // value still counts as given and goes to the rule, which decides whether it is allowed.
        if (rule->takes == Takes::Value) {
            if (attached) {
                value = *attached;
            } else if (k + 1 < arguments.size()) {
                // The next argument is taken whatever it begins with. A value such as
                // "-10,20,-11,21" for --area needs this, and it also means that "-o --merge" names
                // a file "--merge". Moving k on keeps the value from being read again as an option
                // or input.
                value = arguments[++k];
            } else {
                throw UsageError{argument + ": missing value"};
            }
        } else if (rule->takes == Takes::AttachedValue && attached) {
            // Has to be refused here: the rule gets empty text for a bare --colors too, and could
            // not tell "--colors=" from a request for the default ramp.
            if (attached->empty()) throw UsageError{argument + "=: empty file name"};
            value = *attached;
        } else if (attached) {
            throw UsageError{argument + ": takes no value"};
        }
        rule->apply(settings, argument, value);
    }
    // Returned before the checks, so that "--help" works without an INPUT. The loop has run to its
    // end by then, so a wrong option beside it is still an error.
    if (settings.help || settings.version) return settings;
    if (settings.inputs.empty()) throw UsageError{"no INPUT given"};
    // Otherwise each conversion would write to the same file in turn and only the last model would
    // be left.
    if (settings.output && settings.inputs.size() > 1 && !settings.merge) {
        throw UsageError{"-o/--output: only with one INPUT or with --merge"};
    }
    // --info tells every format's figures, the STL solid's among them.
    const OutputFormat format = OutputFormatOf(settings);
    // Refused rather than ignored, since the user would expect a measure given for the solid to
    // have an effect.
    if (format != OutputFormat::Stl && format != OutputFormat::ThreeMf && !settings.info) {
        if (settings.printSize) throw UsageError{"--print-size: only with STL or 3MF output"};
        if (settings.base) throw UsageError{"--base: only with STL or 3MF output"};
        if (settings.tiles) throw UsageError{"--tiles: only with STL or 3MF output"};
        if (settings.tileGap) throw UsageError{"--tile-gap: only with STL or 3MF output"};
        if (settings.tileSize) throw UsageError{"--tile-size: only with STL or 3MF output"};
    }
    // One sets the length of the whole model and the other that of a single tile, so together they
    // could contradict each other.
    if (settings.tileSize && settings.printSize) {
        throw UsageError{"--print-size and --tile-size: give one"};
    }
    // RequestOf looks at the area first and at the mesh code only without one, so with both given
    // the code would be ignored.
    if (settings.area && settings.meshCode) throw UsageError{"--area and --mesh: give one"};
    // Each INPUT's model is written beside it: two that would be one file would lose the
    // first model without a word, so neither is converted.
    if (!settings.merge && !settings.output && !settings.info) {
        std::map<std::string, std::size_t> written;  // the place, and the input it is for
        for (std::size_t k = 0; k < settings.inputs.size(); ++k) {
            // The extension is replaced, so "a.xml" and "a.zip" in one folder both lead to
            // "a.wrl". The same function names the file when it is written, which keeps this check
            // true to what happens.
            const std::string output = DefaultOutputPath(settings.inputs[k], format);
            // The map is keyed by the place and not by the path as written. emplace keeps the
            // entry already there, so when it adds nothing, first points at the earlier input and
            // the message can name both.
            const auto [first, added] = written.emplace(DestinationPlace(output), k);
            if (!added) {
                throw UsageError{settings.inputs[first->second] + " and " + settings.inputs[k] +
                                 " would both be written to " + output +
                                 "; --merge makes one model of them"};
            }
        }
    }
    return settings;
}

// Notes on options that do less than they may seem to, before anything is converted: the
// conversion goes ahead as asked.
void PrintNotes(const Settings& settings, OutputFormat format, std::ostream& err) {
    // The tests ask whether an option was given, not what it was set to, so asking for a default
    // value by name brings the note as well. The exit status is not affected.
    if (format == OutputFormat::Tif &&
        (settings.colsText || settings.maxError || settings.maxTriangles || settings.colours)) {
        err << kProgram
            << ": --size, --max-error, --max-triangles and --colors do not apply "
               "to tif: the GeoTIFF holds every point of the area as it is\n";
    }
    // Not an error, because the uniform grid is still a valid model; the bound and the budget have
    // no effect on it.
    if (format == OutputFormat::Vrml && (settings.maxError || settings.maxTriangles)) {
        err << kProgram
            << ": --max-error and --max-triangles apply to glb, STL, 3MF and the page: VRML "
               "keeps the grid\n";
    }
    if ((format == OutputFormat::Vrml || format == OutputFormat::Stl) && settings.colours) {
        err << kProgram << ": --colors applies to glb, 3MF and the page only: "
            << (format == OutputFormat::Stl ? "STL has no colour" : "VRML keeps its texture")
            << "\n";
    }
    // A texture name without coordinates has no use in the model, so the user is told before a
    // long conversion and not left to find out from the file.
    if (!settings.shown.textureName.empty() && !settings.shown.writeTexCoords) {
        err << kProgram << ": --texture without --texcoords: no texture is written\n";
    }
    // As GDAL does, the format asked for wins over the name's extension; a model of one
    // format under another's extension would not open where its name sends it, so say so.
    if (settings.format && settings.output) {
        // Empty for an extension that stands for no format, and then there is nothing to differ
        // from: "-o hill.dat --format glb" brings no note. FormatOfName would not do here, since
        // it turns such a name into its fallback.
        const std::optional<OutputFormat> named = FormatOfExtension(*settings.output);
        if (named && *named != *settings.format) {
            err << kProgram << ": " << *settings.output << ": the name's extension and --format "
                << FormatWord(*settings.format) << " differ; writing "
                << FormatWord(*settings.format) << "\n";
        }
    }
}

// "tarnquil-convert: " and the fault, after the file at fault (or fallback) when there is one.
void PrintFault(std::ostream& err, const Fault& fault, const std::string& fallback = {}) {
    // The fault's own path comes first, as it names the very file that failed; with several inputs
    // the fallback is only the first of them. With neither, the text follows the program's name
    // directly.
    const std::string& path = fault.path.empty() ? fallback : fault.path;
    err << kProgram << ": " << (path.empty() ? "" : path + ": ") << fault.text << "\n";
}

// What the user chose, as the dialog would hand it over: the settings it would show, the size
// edits as typed (the service normalises them against the area), the area as named, and what
// only the command line sets.
ModelRequest RequestOf(const Settings& settings, const std::optional<ColourRamp>& ramp,
                       const std::vector<std::string>& inputs, const std::string& output) {
    // Starts from a default request and overwrites only what was given, so the defaults of
    // everything else stay with ModelRequest and not with this program.
    ModelRequest request;
    request.shown = settings.shown;
    // Tells the plan whether the two size texts are the user's choice. Without --size the texts in
    // shown are left at their initial state and the flag says not to take them as chosen.
    request.sizeChosen = settings.colsText.has_value();
    if (request.sizeChosen) {
        request.shown.outColsText = *settings.colsText;
        request.shown.outRowsText = *settings.rowsText;
    }
    // 0 stands for "no bound", and 0 in the next line for "no budget given". The budget's parser
    // accepts nothing under 2, so its 0 cannot be mistaken for a value from the user.
    request.maxErrorMetres = settings.maxError.value_or(0.0);
    request.maxTriangles = settings.maxTriangles.value_or(0);
    request.heightColours = settings.colours;
    // Empty unless --colors named a file. With heightColours set and no ramp, the default colours
    // are meant.
    request.colourRamp = ramp;
    if (settings.rampPath) request.colourRampPath = *settings.rampPath;
    if (settings.printSize) request.print.printSize = *settings.printSize;
    if (settings.base) request.print.base = *settings.base;
    if (settings.tiles) {
        request.print.tileCols = settings.tiles->first;
        request.print.tileRows = settings.tiles->second;
    }
    if (settings.tileGap) request.print.tileGap = *settings.tileGap;
    if (settings.tileSize) request.print.tileSize = *settings.tileSize;
    request.inputs = inputs;
    // --info tells the GeoTIFF's size as a write would make it.
    request.exactRasterBytes = true;
    // ... and the 3MF's as its package packs.
    request.exactPackageBytes = true;
    // The glb embeds the texture from where a viewer of the VRML file looks for it: beside it.
    if (!settings.shown.textureName.empty()) {
        // FileNameStart gives the index at which the name begins, so the part before it keeps its
        // separator: "out/hill.glb" with "photo.jpg" gives "out/photo.jpg". An output without a
        // folder leaves the bare name, looked up in the current folder.
        request.texturePath = output.substr(0, FileNameStart(output)) + settings.shown.textureName;
    }
    if (settings.area) {
        const std::array<double, 4>& c = *settings.area;
        request.area = AreaChoice::Corners(c[0], c[1], c[2], c[3]);
    } else if (settings.meshCode) {
        request.area = AreaChoice::Mesh(*settings.meshCode);
    }
    return request;
}

// A share as the report line shows it: two decimals.
std::string Percent(double share) {
    // Takes a share of one, not a percentage: 0.1234 becomes "12.34 %".
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, share * 100.0, std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr) + " %";
}

// value with the given number of decimals, without the locale.
std::string Fixed(double value, int decimals) {
    // Decimals are padded as well as rounded, so Fixed(2.5, 2) is "2.50". A number too long for
    // the buffer gives empty text: on failure to_chars leaves the buffer's content unspecified, so
    // none of it may be used.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ec == std::errc() ? result.ptr : buffer);
}

// A rectangle's edges in degrees as --area takes them: south, west, north, east.
std::string DegreesText(const GeoBounds& b) {
    // The south-west corner followed by the north-east one, each latitude first, is a pair of
    // opposite corners in the order that ParseArea reads.
    return FormatDegrees(b.south) + "," + FormatDegrees(b.west) + "," + FormatDegrees(b.north) +
           "," + FormatDegrees(b.east);
}

// --info: the facts of one conversion, one "key: value" line each (see the usage text).
void PrintInfo(std::ostream& out, const ModelPlan& plan) {
    // The lines are gathered in text and written in one go at the end. If memory runs out on the
    // way, the exception leaves before anything is written, so out does not get half a report. The
    // keys are what scripts read, so they and their spelling should stay in step with the help
    // text.
    const ModelEstimate e = EstimateModel(plan);
    const TerrainGrid& grid = *plan.grid;
    const GridArea& area = plan.area;
    std::string text;
    for (const GridInput& input : grid.inputs) {
        text += "input: " + input.path + "\n";
        text += "input-kind: " + input.kind + "\n";
    }
    for (const GridProduct& product : grid.products) {
        text += "product: " + product.name + "\n";
        text += "product-tiles: " + std::to_string(product.tiles) + "\n";
        text += "product-points: " + std::to_string(product.points) + "\n";
        text +=
            std::string("product-interpolated: ") + (product.interpolated ? "yes" : "no") + "\n";
    }
    text += "grid-size: " + std::to_string(grid.cols) + "x" + std::to_string(grid.rows) + "\n";
    text += "grid-bounds: " + DegreesText(grid.bounds) + "\n";
    text += "area-size: " + std::to_string(area.cols) + "x" + std::to_string(area.rows) + "\n";
    text += "area-bounds: " + DegreesText(BoundsOfArea(grid, area)) + "\n";
    text += "output-size: " + std::to_string(e.outCols) + "x" + std::to_string(e.outRows) + "\n";
    text += "triangles: " + std::to_string(e.triangles) + "\n";
    text += "extent-km: " + Fixed(e.widthKm, 3) + "x" + Fixed(e.depthKm, 3) + "\n";
    // When no point has data there are no lowest and highest heights to show, so the word takes
    // the place of the range.
    text += "heights-m: " +
            (!e.everyPointWithoutData ? Fixed(e.lowestMetres, 2) + ".." + Fixed(e.highestMetres, 2)
                                      : "none") +
            "\n";
    text += "no-data-percent: " + Fixed(e.withoutDataShare * 100.0, 2) + "\n";
    text += "wrl-bytes: " + std::to_string(e.vrmlBytes) + "\n";
    text += "glb-bytes: " + std::to_string(e.glbBytes) + "\n";
    text += "stl-bytes: " + std::to_string(e.stlBytes) + "\n";
    text += "stl-facets: " + std::to_string(e.stlFacets) + "\n";
    text += "tif-bytes: " + std::to_string(e.tifBytes) + "\n";
    text += "3mf-bytes: " + std::to_string(e.threeMfBytes) + "\n";
    text += "html-bytes: " + std::to_string(e.htmlBytes) + "\n";
    text += "print-size-mm: " + Fixed(e.printWidthMm, 2) + "x" + Fixed(e.printDepthMm, 2) + "x" +
            Fixed(e.printHeightMm, 2) + "\n";
    text += "stl-parts: " + std::to_string(e.stlParts) + "\n";
    text += "stl-footprint-mm2: " + Fixed(e.stlFootprintMm2, 2) + "\n";
    // The tile lines appear only for a model that is cut, so a reader of the report must not count
    // on them.
    if (plan.print.Tiled()) {
        text += "stl-tiles: " + std::to_string(plan.print.tileCols) + "x" +
                std::to_string(plan.print.tileRows) + "\n";
        for (const TileEstimate& tile : e.stlTiles) {
            // Tiles are counted from 0 in the estimate and from 1 in names and reports: column 0,
            // row 1 is printed as "1-2".
            text += "stl-tile-" + std::to_string(tile.col + 1) + "-" +
                    std::to_string(tile.row + 1) + ": ";
            if (tile.atSea) {
                text += "at sea, not written\n";
                continue;
            }
            text += std::to_string(tile.bytes) + " bytes, " + std::to_string(tile.facets) +
                    " facets, " + std::to_string(tile.parts) +
                    (tile.parts == 1 ? " part, " : " parts, ") + Fixed(tile.widthMm, 2) + "x" +
                    Fixed(tile.depthMm, 2) + "x" + Fixed(tile.heightMm, 2) + " mm\n";
        }
    }
    if (plan.simplified) {
        // Known before the simplification starts: the ceiling of its cost.
        OutputOptions simplified = plan.options;
        // The cost depends on the grid that the simplification starts from, not on the uniform
        // output size. It is therefore put into a copy of the options, and the plan itself stays
        // as it was made.
        simplified.outCols = plan.simplifiedCols;
        simplified.outRows = plan.simplifiedRows;
        const SimplifyCost cost = SimplifiedMeshCost(simplified, area.cols, area.rows);
        text += "simplify-ceiling-triangles: " + std::to_string(cost.triangles) + "\n";
        text += "simplify-ceiling-bytes: " + std::to_string(cost.bytes) + "\n";
        text += "simplified-size: " + std::to_string(e.simplifiedCols) + "x" +
                std::to_string(e.simplifiedRows) + "\n";
        text += "simplified-triangles: " + std::to_string(e.simplifiedTriangles) + "\n";
        text += "max-error-m: " + Fixed(e.errorMetres, 3) + "\n";
        if (e.landLeftOut) text += "land-left-out: yes\n";
    }
    // Why a format cannot be written, for each that cannot.
    const std::pair<const char*, const Fault*> refusals[] = {
        {"wrl-refused: ", &e.vrmlFault},    {"glb-refused: ", &e.glbFault},
        {"stl-refused: ", &e.stlFault},     {"tif-refused: ", &e.tifFault},
        {"3mf-refused: ", &e.threeMfFault}, {"html-refused: ", &e.htmlFault},
    };
    // The table holds pointers to the faults inside e, so nothing is copied. A fault that is not
    // set tests false and prints no line, so the absence of a key means that the format can be
    // written.
    for (const auto& [key, fault] : refusals) {
        if (*fault) text += key + fault->text + "\n";
    }
    out << text;
}

// Converts inputs into one model at output (with --info, tells of it on out instead); returns
// whether its file was written (told). With showProgress, the load's progress goes to err.
bool ConvertInputs(const Settings& settings, const std::optional<ColourRamp>& ramp,
                   const std::vector<std::string>& inputs, const std::string& output,
                   std::ostream& out, std::ostream& err, bool showProgress) {
    // Built in any case, but handed to the loader and finished only with showProgress, so without
    // it nothing of the progress reaches err.
    TermProgress progress(err);
    Result<TerrainGrid> grid =
        LoadTerrain(inputs, settings.load, showProgress ? &progress : nullptr);
    // Ends the progress before a fault is printed, since both go to the same stream, and tells it
    // whether the load succeeded.
    if (showProgress) progress.Finish(grid.Ok());
    if (!grid) {
        PrintFault(err, grid.Failure());
        return false;
    }
    // The grid is the plan's from here on, read and never changed.
    const std::shared_ptr<const TerrainGrid> loaded =
        std::make_shared<const TerrainGrid>(std::move(grid.Value()));
    const ModelRequest request = RequestOf(settings, ramp, inputs, output);
    const OutputFormat format = OutputFormatOf(settings);
    // --info plans every format at once, and simplifies each surface once.
    const FormatSet formats = settings.info ? FormatSet::All() : FormatSet(format);
    // An optional because the write happens inside the try block and its result is read after it.
    // Each path that leaves it empty returns before it is read.
    std::optional<Result<WriteReport>> written;
    double factor = 1.0;  // the plan's height factor and triangle budget, for the report
    int64_t budget = 0;
    try {
        const Result<ModelPlan> plan = PlanModel(loaded, request, formats);
        if (!plan) {
            // A fault of the plan may name no file, as when the chosen area misses the grid, so
            // the first input is given as the place to look.
            PrintFault(err, plan.Failure(), inputs[0]);
            return false;
        }
        if (settings.info) {
            PrintInfo(out, plan.Value());
            // Nothing was written, but the report was made, and that counts as success for the
            // exit status. A format that cannot be written is a line in the report and not a
            // failure.
            return true;
        }
        // Copied out because the plan ends with the try block, while the messages about the bound
        // and the budget come after it.
        factor = plan->options.exaggeration;
        budget = TriangleBudget(plan->options);
        written.emplace(WriteModel(plan.Value(), format, output));
    } catch (const std::bad_alloc&) {
        // The one place a lack of memory in the plan, the figures or the write is told.
        if (settings.info) {
            // Without a write there is no output to name, so the message points at the input; in
            // the other case it points at the file that could not be written.
            PrintFault(err, MakeFault(FaultKind::NotEnoughMemory, "not enough memory"), inputs[0]);
        } else {
            PrintFault(err, MakeFault(FaultKind::NotEnoughMemory, "cannot write: not enough memory",
                                      output));
        }
        return false;
    }
    const Result<WriteReport>& report = *written;
    if (!report) {
        PrintFault(err, report.Failure(), inputs[0]);
        return false;
    }
    // Only a note: the model has been written and is kept, so the result stays a success.
    if (!report->unreadTexture.empty()) {
        err << kProgram << ": " << output << ": texture " << report->unreadTexture
            << " could not be read; the model refers to it by name\n";
    }
    // A tiled solid: a line for each tile written, one for those at sea, then the whole.
    std::string atSea;
    int64_t writtenTiles = 0;
    for (const WriteReport::Tile& tile : report->tiles) {
        const std::string name = std::to_string(tile.col + 1) + "-" + std::to_string(tile.row + 1);
        // An empty path marks a tile that was not written because it is wholly at sea. Its name is
        // gathered for one line after the loop instead of taking a line of its own.
        if (tile.path.empty()) {
            atSea += (atSea.empty() ? "" : ", ") + name;
            continue;
        }
        // Reads settings.tiles without a test, so it relies on the report listing tiles only when
        // --tiles was given.
        err << kProgram << ": wrote " << tile.path << " (tile " << name << " of "
            << settings.tiles->first << "x" << settings.tiles->second << ", " << tile.facets
            << " facets)\n";
        ++writtenTiles;
    }
    if (!atSea.empty()) {
        err << kProgram << ": " << output << ": tiles wholly at sea, not written: " << atSea
            << "\n";
    }
    // For a cut model the count is of the tiles really written: 3x2 tiles with one at sea are
    // reported as "5 tiles of" the output name, a name that stands for the set.
    err << kProgram << ": wrote "
        << (report->tiles.empty() ? output : std::to_string(writtenTiles) + " tiles of " + output)
        << " (" << report->outCols << "x" << report->outRows;
    if (report->simplified) {
        // The share of the uniform surface's triangles, and the error reached (the bound, or
        // what the budget left).
        const double full = 2.0 * (report->outCols - 1) * (report->outRows - 1);
        // The error is rounded to whole millimetres and then printed in its shortest form: 0.19876
        // shows as 0.199 and 0.2004 as 0.2.
        err << ", simplified to " << report->surfaceTriangles << " triangles, "
            << Percent(report->surfaceTriangles / full) << " of the grid's, largest vertical error "
            << Number(std::round(report->errorMetres * 1000.0) / 1000.0) << " m";
    }
    err << ") from " << inputs[0];
    if (inputs.size() > 1) err << " and " << inputs.size() - 1 << " more";
    err << "\n";
    // A bound the budget stopped short of: which budget, and how to raise it.
    if (report->simplified && settings.maxError &&
        report->errorMetres > *settings.maxError * factor + 1e-9) {
        // Errors are measured in the heights as written, so the bound is multiplied by the height
        // factor before the comparison: 0.2 m at factor 2.5 allows 0.5 m. The small addition keeps
        // rounding from raising the message when the bound was just met. The text shows the bound
        // as the user gave it, and suggests --max-triangles only when it was not used.
        err << kProgram << ": " << output << ": the budget of " << budget
            << " triangles was spent before every point was within " << Number(*settings.maxError)
            << " m" << (settings.maxTriangles ? "" : "; --max-triangles gives more") << "\n";
    }
    // Land the budget left out under the sea that --no-sea leaves out: the model looks whole
    // but is not.
    if (report->landLeftOut) {
        // Told apart from the bound above because it can happen without --max-error, and because
        // nothing in the model's look gives it away.
        err << kProgram << ": " << output << ": the budget of " << budget
            << " triangles was spent before every land point was in the model; some lie under "
               "sea that --no-sea leaves out"
            << (settings.maxTriangles ? "" : "; --max-triangles gives more") << "\n";
    }
    // Leaving out the sea can break the solid into islands, which a printer makes as loose pieces,
    // so their number is told even when it is one.
    if (format == OutputFormat::Stl && !settings.shown.writeSea) {
        err << kProgram << ": " << output << ": the solid has " << report->parts
            << (report->parts == 1 ? " part" : " parts")
            << ": the sea and points without data are left out\n";
    }
    // The file exists but shows nothing, which deserves a reason. GeoTIFF is excepted because it
    // holds a raster and no triangles.
    if (report->triangles == 0 && report->format != OutputFormat::Tif) {
        // Why, by what was given: an area of one row or column (its points' spacing aside), else
        // nothing but sea, which --no-sea left out (every cell is kept without it).
        const std::string rowOrColumn = NoExtentReason(report->outCols, report->outRows, 1, 1);
        err << kProgram << ": " << output << ": the model has no triangles: "
            << (rowOrColumn.empty()
                    ? "every point is sea or without data, and --no-sea leaves those out"
                    : rowOrColumn)
            << "\n";
    }
    // Reached whenever the file was written, whatever notes were printed on the way.
    return true;
}

}  // namespace

// Replaces the extension of the input's name and keeps its folder: "data/hill.xml" gives
// "data/hill.glb" for glb. "dem_png/" first loses its separator and becomes "dem_png.wrl" beside
// the folder, not a nameless file inside it. A path that is a single separator is left as it is.
std::string DefaultOutputPath(const std::string& given, OutputFormat format) {
    // A folder named with a separator after it ("dem_png/") is named by its own name.
    std::string input = given;
    while (input.size() > 1 && FileNameStart(input) == input.size()) input.pop_back();
    const std::string::size_type nameStart = FileNameStart(input);
    // The last dot of the whole path, which may belong to a folder. In "maps.v2/dem" it lies at 4,
    // before the name's start at 8, so it is not an extension and the full path is kept.
    const std::string::size_type dot = input.rfind('.');
    const std::string::size_type nameEnd =
        dot != std::string::npos && dot >= nameStart ? dot : input.size();
    return input.substr(0, nameEnd) + FormatExtension(format);
}

// Runs one command from its arguments to its exit status. It writes only to the two streams it is
// given, and the caller decides whether progress is shown.
int RunConvertCommand(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err, bool showProgress) {
    Settings settings;
    try {
        settings = ParseArguments(arguments);
    } catch (const UsageError& error) {
        err << kProgram << ": " << error.message << "\n"
            << "Try '" << kProgram << " --help'.\n";
        // The same status as for a colour ramp that cannot be loaded: the command itself could not
        // be used and nothing was converted.
        return 2;
    }
    // Looked at before --version, so help is shown when both are given. It goes to out, as it was
    // asked for, while the hint after a wrong option goes to err.
    if (settings.help) {
        out << UsageText();
        return 0;
    }
    if (settings.version) {
        out << kVersion << "\n";
        return 0;
    }
    const OutputFormat format = OutputFormatOf(settings);
    // With --info no file is written, so notes about what a format ignores would not apply.
    if (!settings.info) PrintNotes(settings, format, err);
    std::optional<ColourRamp> ramp;
    if (settings.rampPath) {
        // Loaded once, before any input, and shared by all the conversions. A ramp that cannot be
        // read therefore ends the run before time is spent on a grid.
        Result<ColourRamp> loaded = LoadColourRamp(*settings.rampPath);
        if (!loaded) {
            PrintFault(err, loaded.Failure());
            return 2;
        }
        ramp = std::move(loaded.Value());
    }
    bool allWritten = true;
    if (settings.merge) {
        const std::string output =
            settings.output ? *settings.output : DefaultOutputPath(settings.inputs[0], format);
        allWritten = ConvertInputs(settings, ramp, settings.inputs, output, out, err, showProgress);
    }
    // The condition on merge skips the loop when the branch above has already dealt with all the
    // inputs.
    for (std::size_t k = 0; !settings.merge && k < settings.inputs.size(); ++k) {
        const std::string& input = settings.inputs[k];
        // If -o was given, there is just one input here: ParseArguments refuses more without
        // --merge, so no model replaces another.
        const std::string output =
            settings.output ? *settings.output : DefaultOutputPath(input, format);
        // Written before each report but the first, so the blank line falls between two reports
        // and not after the last one.
        if (settings.info && k > 0) out << "\n";
        // A failure is remembered but does not end the loop, so one bad input does not keep the
        // others from being converted.
        if (!ConvertInputs(settings, ramp, {input}, output, out, err, showProgress))
            allWritten = false;
    }
    return allWritten ? 0 : 1;
}
