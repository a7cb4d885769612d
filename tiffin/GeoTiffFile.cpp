/*
 * Reads a one-band elevation raster in geographic degrees through libtiff, from bytes in memory or
 * an open file, into a terrain grid. ReadGeoTiffHead and ReadGeoTiffHeights each open the bytes
 * anew and run the same checks in ReadHeadOf, which bound the sizes and find the placement before
 * a pixel is decoded. The heights then go in block by block, only to grid points that have none
 * yet. The exact heights come last, since each replaces a height already placed. A Source carries
 * the position and the error text between libtiff's callbacks and must outlive the TIFF handle.
 */
#include "GeoTiffFile.h"

#include <tiffio.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "ByteCount.h"
#include "GeoKeys.h"
#include "HeightMetres.h"
#include "ProjectedNames.h"

namespace {

// The reader's place in bytes, and libtiff's last complaint.
struct Source {
    // Borrowed from the caller: either a file or bytes held in memory.
    const TiffBytes* bytes = nullptr;
    uint64_t position = 0;
    // The first error libtiff reports, kept for the refusal's text; later ones are dropped by
    // KeepError.
    std::string reason;
};

tmsize_t SourceRead(thandle_t handle, void* data, tmsize_t count) {
    Source& source = *static_cast<Source*>(handle);
    const TiffBytes& bytes = *source.bytes;
    // Also keeps the subtraction below from wrapping, as a seek may have gone past the end.
    if (count <= 0 || source.position >= bytes.size) return 0;
    const uint64_t left = bytes.size - source.position;
    // With 100 bytes, a position of 90 and a count of 20, only 10 are read.
    const std::size_t want =
        static_cast<std::size_t>(std::min<uint64_t>(static_cast<uint64_t>(count), left));
    std::size_t got = 0;
    if (bytes.file == nullptr) {
        std::memcpy(data, bytes.held.data() + source.position, want);
        got = want;
    } else {
        // Offsets below the input's size, which the load holds below LONG_MAX: std::fseek's
        // long reaches them on every system.
        if (std::fseek(bytes.file, static_cast<long>(source.position), SEEK_SET) != 0) return -1;
        got = std::fread(data, 1, want, bytes.file);
    }
    // Moves by what was really read, so a short read leaves the position true.
    source.position += got;
    return static_cast<tmsize_t>(got);
}

// The raster is opened for reading only, so a write is answered as an error.
tmsize_t SourceWrite(thandle_t, void*, tmsize_t) {
    return -1;
}

// The offset is unsigned, so a step back arrives as a huge number and the sum wraps to the right
// place: from 10, an offset of 2^64 - 4 gives 6. A target past the end is accepted, and the next
// read gives 0 bytes.
toff_t SourceSeek(thandle_t handle, toff_t offset, int whence) {
    Source& source = *static_cast<Source*>(handle);
    const uint64_t target = whence == SEEK_CUR   ? source.position + offset
                            : whence == SEEK_END ? source.bytes->size + offset
                                                 : offset;
    source.position = target;
    return target;
}

// The bytes and the file belong to the caller, so closing the TIFF leaves them as they are.
int SourceClose(thandle_t) {
    return 0;
}

toff_t SourceSize(thandle_t handle) {
    return static_cast<Source*>(handle)->bytes->size;
}

// 0 means no mapping, so libtiff goes through SourceRead for its bytes.
int NoMap(thandle_t, void**, toff_t*) {
    return 0;
}

void NoUnmap(thandle_t, void*, toff_t) {}

// Called by libtiff for each error. A message longer than the buffer is cut, and returning 1 marks
// it as handled, so libtiff doesn't pass it on to its global handler.
int KeepError(TIFF*, void* user, const char*, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    Source& source = *static_cast<Source*>(user);
    // The first message is usually nearest to the cause, and those that follow are often its
    // consequences.
    if (source.reason.empty()) source.reason = text;
    return 1;
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

struct TiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

using TiffHandle = std::unique_ptr<TIFF, TiffClose>;

// For content the reader doesn't take; limits on size are reported as TooLarge instead.
Fault Refused(std::string text) {
    return MakeFault(FaultKind::BadContent, std::move(text));
}

// Opens bytes with libtiff, which reads the first directory. No allocation of libtiff's may
// pass a strip's or tile's ceiling (a claimed array of offsets included).
Result<TiffHandle> Open(Source& source) {
    // Needed only during the opening call, as libtiff copies the settings into the TIFF it makes.
    const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) throw std::bad_alloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, nullptr);
    // The extra 1 << 20 bytes (1 MiB) leave room above a block of the largest size taken.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(),
                                        static_cast<tmsize_t>(kMaxBlockBytes + (1 << 20)));
    // In the mode, r reads and m turns memory mapping off. The address of source is kept by the
    // TIFF for its whole life.
    TiffHandle tiff(TIFFClientOpenExt("GeoTIFF", "rm", &source, SourceRead, SourceWrite, SourceSeek,
                                      SourceClose, SourceSize, NoMap, NoUnmap, options.get()));
    if (!tiff) {
        return Refused("not a TIFF that can be read (" +
                       (source.reason.empty() ? std::string("libtiff refused it") : source.reason) +
                       ")");
    }
    return tiff;
}

// The TIFF type whose values are T's.
template <typename T>
constexpr TIFFDataType TiffTypeOf() {
    if constexpr (std::is_same_v<T, double>) return TIFF_DOUBLE;
    if constexpr (std::is_same_v<T, uint16_t>) return TIFF_SHORT;
    if constexpr (std::is_same_v<T, uint32_t>) return TIFF_LONG;
    // What is left is taken as text, so T must be double, uint16_t, uint32_t or char.
    return TIFF_ASCII;
}

// The values of a tag of counted values (the placement's doubles, the keys' shorts), whether
// libtiff knows the tag or made it up on reading it; count 0 when the tag is absent or its
// values are of another type (a tag libtiff made up holds what the file says: three bytes
// where doubles belong must not be read as doubles).
template <typename T>
const T* TagValues(TIFF* tiff, uint32_t tag, uint32_t& count) {
    // Set first, so that each early return leaves a count of 0 beside the null pointer.
    count = 0;
    const TIFFField* field = TIFFFindField(tiff, tag, TIFF_ANY);
    // Without a passed count, TIFFGetField would take other arguments than the two given below.
    if (field == nullptr || !TIFFFieldPassCount(field)) return nullptr;
    if (TIFFFieldDataType(field) != TiffTypeOf<T>()) return nullptr;
    void* data = nullptr;
    // The field decides the width of the count that TIFFGetField writes: 32 bits for
    // TIFF_VARIABLE2, otherwise 16. The variable passed must match it.
    if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
        uint32_t n = 0;
        if (!TIFFGetField(tiff, tag, &n, &data)) return nullptr;
        count = n;
    } else {
        uint16_t n = 0;
        if (!TIFFGetField(tiff, tag, &n, &data)) return nullptr;
        count = n;
    }
    // The values belong to libtiff and last only while the TIFF is open, so callers must not free
    // or keep them.
    return static_cast<const T*>(data);
}

// A text tag as a copy of its own, empty when the tag is absent. A tag with a count and one
// without are fetched differently.
std::string TagText(TIFF* tiff, uint32_t tag) {
    const TIFFField* field = TIFFFindField(tiff, tag, TIFF_ANY);
    if (field == nullptr) return {};
    const char* text = nullptr;
    if (TIFFFieldPassCount(field)) {
        uint32_t count = 0;
        text = TagValues<char>(tiff, tag, count);
        // The stored text need not end in a zero byte, so the count bounds the search for one.
        return text != nullptr ? std::string(text, strnlen(text, count)) : std::string();
    }
    if (!TIFFGetField(tiff, tag, &text) || text == nullptr) return {};
    return text;
}

// The geographic keys: the value of each key the reader asks for, and the citations.
struct GeoKeys {
    // In the codes below, 0 stands for a key the file doesn't give.
    uint16_t modelType = 0;
    // A file that doesn't say gets the area meaning, so ReadPlacement doesn't shift it by half a
    // pixel.
    uint16_t rasterType = kRasterPixelIsArea;
    uint16_t geographicType = 0;
    uint16_t datum = 0;
    uint16_t angularUnits = 0;
    uint16_t projectedType = 0;
    std::string citation;  // the projected system's, else the raster's
};

// The text a key points to in the ASCII parameters (up to its '|').
std::string KeyText(const std::string& ascii, uint16_t count, uint16_t offset) {
    if (offset >= ascii.size()) return {};
    // substr stops at the end of the text when the count reaches further. From "WGS 84|JGD|",
    // count 4 at offset 7 gives "JGD|", and the loop below takes the bar off.
    std::string text = ascii.substr(offset, count);
    while (!text.empty() && (text.back() == '|' || text.back() == '\0')) text.pop_back();
    return text;
}

Result<GeoKeys> ReadGeoKeys(TIFF* tiff) {
    uint32_t count = 0;
    const uint16_t* keys = TagValues<uint16_t>(tiff, kTagGeoKeyDirectory, count);
    // The directory starts with a header of four shorts, the last of which is the number of keys.
    if (keys == nullptr || count < 4) {
        return Refused("no coordinate system (the geographic keys are missing)");
    }
    // The claimed number is held to what the tag has room for: 12 shorts hold (12 - 4) / 4 = 2
    // entries, even if the header says 5.
    const uint32_t entries = std::min<uint32_t>(keys[3], (count - 4) / 4);
    const std::string ascii = TagText(tiff, kTagGeoAsciiParams);
    GeoKeys geo;
    std::string projCitation, citation;
    for (uint32_t k = 0; k < entries; ++k) {
        const uint16_t* entry = keys + 4 + 4 * k;
        // Each entry is four shorts. A location of 0 means the last one is the value itself;
        // otherwise location names the tag that holds the value, and the last short is an offset
        // into it.
        const uint16_t id = entry[0], location = entry[1], n = entry[2], value = entry[3];
        if (location == kTagGeoAsciiParams) {
            if (id == kKeyProjCitation) projCitation = KeyText(ascii, n, value);
            if (id == kKeyCitation) citation = KeyText(ascii, n, value);
            continue;
        }
        if (location != 0) continue;  // doubles the reader does not ask for
        // A key given twice keeps its later value.
        switch (id) {
            case kKeyModelType:
                geo.modelType = value;
                break;
            case kKeyRasterType:
                geo.rasterType = value;
                break;
            case kKeyGeographicType:
                geo.geographicType = value;
                break;
            case kKeyGeodeticDatum:
                geo.datum = value;
                break;
            case kKeyAngularUnits:
                geo.angularUnits = value;
                break;
            case kKeyProjectedType:
                geo.projectedType = value;
                break;
            default:
                break;
        }
    }
    geo.citation = !projCitation.empty() ? projCitation : citation;
    return geo;
}

// Takes the system by its code or, when the file defines its own, by the datum it rests on.
bool TakenGeographic(const GeoKeys& geo) {
    if (geo.geographicType == kEpsgJgd2011 || geo.geographicType == kEpsgJgd2000 ||
        geo.geographicType == kEpsgWgs84) {
        return true;
    }
    return geo.geographicType == kUserDefined &&
           (geo.datum == kDatumJgd2011 || geo.datum == kDatumJgd2000 || geo.datum == kDatumWgs84);
}

// Refuses each system whose coordinates aren't degrees on a datum taken here. The projected case
// is asked first, so that its message can name the projection.
Fault CheckSystem(const GeoKeys& geo) {
    const char* const readable =
        "; only rasters in geographic degrees (EPSG:4326, 4612 or 6668) are read";
    // A projected code is enough to refuse, even where the model type is missing or says
    // otherwise.
    if (geo.modelType == kModelTypeProjected || geo.projectedType != 0) {
        return Refused("a projected system (" +
                       ProjectedSystemName(geo.projectedType, geo.citation) + ")" + readable);
    }
    // A missing model type (0) passes, and the geographic codes below then decide.
    if (geo.modelType != 0 && geo.modelType != kModelTypeGeographic) {
        return Refused("a geocentric or unknown model type (" + std::to_string(geo.modelType) +
                       ")" + readable);
    }
    if (!TakenGeographic(geo)) {
        return Refused("a geographic system other than WGS 84, JGD2000 or JGD2011 (" +
                       GeographicSystemName(geo.geographicType, geo.datum, geo.citation) + ")" +
                       readable);
    }
    // A missing unit is taken as degrees.
    if (geo.angularUnits != 0 && geo.angularUnits != kAngularDegree) {
        return Refused(
            "angles in a unit other than degrees (EPSG:" + std::to_string(geo.angularUnits) + ")");
    }
    return {};
}

// seconds, taken as the nearest thousandth when within a millionth of it.
double Snapped(double seconds) {
    // 502200.0000004 becomes 502200000.0004 thousandths, 0.0004 from a whole one, so 502200 is
    // returned. 0.0333333 is 33.3333 thousandths, a third away from one, and is returned
    // unchanged.
    const double thousandths = std::round(seconds * 1000.0);
    return std::fabs(seconds * 1000.0 - thousandths) < 1e-3 ? thousandths / 1000.0 : seconds;
}

// Where the pixels lie: bounds of cols x rows pixels in seconds of arc.
Fault ReadPlacement(TIFF* tiff, const GeoKeys& geo, int32_t cols, int32_t rows, GeoBounds& bounds) {
    uint32_t scaleCount = 0, tieCount = 0, matrixCount = 0;
    const double* scale = TagValues<double>(tiff, kTagModelPixelScale, scaleCount);
    const double* tie = TagValues<double>(tiff, kTagModelTiepoint, tieCount);
    const double* matrix = TagValues<double>(tiff, kTagModelTransformation, matrixCount);
    double sizeX = 0, sizeY = 0, x0 = 0, y0 = 0;  // degrees of a pixel; the corner of pixel 0
    // A tie point is six numbers: a pixel's column, row and level, then the x, y and z it lies at.
    // The scale's third number, for heights, isn't needed.
    if (scale != nullptr && scaleCount >= 2 && tie != nullptr && tieCount >= 6) {
        if (tieCount > 6) return Refused("several tie points (a raster to be warped)");
        sizeX = scale[0];
        sizeY = scale[1];
        // Steps back from the tied pixel to pixel 0. A tie at column 0.5 and row 0.5 to (139, 36)
        // with pixels of 0.001 gives 138.9995 and 36.0005; y grows because rows run southwards.
        x0 = tie[3] - tie[0] * sizeX;
        y0 = tie[4] + tie[1] * sizeY;
    } else if (matrix != nullptr && matrixCount >= 16) {
        // The matrix is row by row: x = m[0] * column + m[1] * row + m[3], and y likewise from
        // m[4], m[5] and m[7]. Nonzero cross terms would turn the raster.
        if (matrix[1] != 0.0 || matrix[4] != 0.0) return Refused("a rotated raster");
        sizeX = matrix[0];
        // Negated because y falls as the row grows when north is up, so a raster south up gives a
        // negative size and is refused below.
        sizeY = -matrix[5];
        x0 = matrix[3];
        y0 = matrix[7];
    } else {
        return Refused("no placement (a tie point and a pixel scale)");
    }
    // Written as !(size > 0) so that a not-a-number is refused too.
    if (!(sizeX > 0) || !(sizeY > 0) || !std::isfinite(sizeX) || !std::isfinite(sizeY) ||
        !std::isfinite(x0) || !std::isfinite(y0)) {
        return Refused("a pixel size that is not positive (a raster south up or mirrored)");
    }
    if (geo.rasterType == kRasterPixelIsPoint) {
        // The placement names the pixels' centres; their cells reach half a pixel further.
        x0 -= sizeX / 2;
        // A first pixel centred on latitude 36 with a size of 0.001 has its north edge at 36.0005.
        y0 += sizeY / 2;
    }
    const double west = x0, north = y0, east = x0 + sizeX * cols, south = y0 - sizeY * rows;
    // East may reach 360, so longitudes counted from 0 to 360 are taken as well as those from
    // -180.
    if (!(south >= -90.0 && north <= 90.0 && west >= -180.0 && east <= 360.0)) {
        return Refused("bounds beyond the earth's degrees (not a geographic raster)");
    }
    bounds.west = Snapped(west * 3600.0);
    bounds.north = Snapped(north * 3600.0);
    // Measured from the snapped west, so the width isn't disturbed by what snapping changed. From
    // 139 degrees (500400 seconds), 1125 pixels of 0.2 seconds reach 500625.
    bounds.east = Snapped(bounds.west + sizeX * 3600.0 * cols);
    bounds.south = Snapped(bounds.north - sizeY * 3600.0 * rows);
    return {};
}

// The sample type: its bytes, or 0 when the reader does not take it.
int SampleBytes(uint16_t format, uint16_t bits) {
    // A 16-bit integer gives 2 and a 64-bit float 8, while 64-bit integers and 16-bit floats give
    // 0. PlaceBlockOf relies on no other pair getting through.
    const bool integer = format == SAMPLEFORMAT_UINT || format == SAMPLEFORMAT_INT;
    if (integer && (bits == 8 || bits == 16 || bits == 32)) return bits / 8;
    if (format == SAMPLEFORMAT_IEEEFP && (bits == 32 || bits == 64)) return bits / 8;
    return 0;
}

struct Layout {
    bool tiled = false;
    uint32_t blockWidth = 0;   // a tile's, or the image's for strips
    uint32_t blockHeight = 0;  // a tile's, or a strip's rows
    // Strips or tiles in the whole image, numbered row by row from the top left.
    uint32_t blocks = 0;
    uint16_t format = SAMPLEFORMAT_UINT;
    uint16_t bits = 8;
};

// Everything the head checks, the layout the pixels are read by.
Fault ReadHeadOf(TIFF* tiff, const TiffBytes& bytes, GeoTiffHead& head, Layout& layout) {
    // Zero unless the tags are there, so a missing width or height is refused below.
    uint32_t width = 0, height = 0;
    uint16_t samples = 1, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    // The defaulted calls fill in the TIFF standard's value when a tag is absent.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &layout.format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    // The upper limit lets both fit the head's int32_t fields, and their product fit 64 bits.
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX) {
        return Refused("an image without pixels");
    }
    if (samples != 1) {
        return Refused(std::to_string(samples) +
                       " bands; an elevation raster has one (heights, not colours)");
    }
    const int sampleBytes = SampleBytes(layout.format, layout.bits);
    if (sampleBytes == 0) {
        return Refused("samples of " + std::to_string(layout.bits) +
                       " bits in a form other than 8, 16 or 32-bit integers and 32 or 64-bit "
                       "floats");
    }
    const uint64_t points = uint64_t{width} * height;
    if (points > kMaxGeoTiffPoints) {
        return MakeFault(FaultKind::TooLarge, std::to_string(width) + " x " +
                                                  std::to_string(height) +
                                                  " pixels, more than a grid may hold (" +
                                                  std::to_string(kMaxGeoTiffPoints) + ")");
    }
    const uint64_t unpacked = points * static_cast<uint64_t>(sampleBytes);
    // Compares what the image claims with the file's real size, so that a tiny file can't ask for
    // a huge amount of work. The base allows small files that pack very well.
    if (unpacked > kUnpackBaseBytes + kMaxUnpackRatio * bytes.size) {
        return MakeFault(FaultKind::TooLarge, "pixels that unpack to " + ByteCount(unpacked) +
                                                  ", more than " + std::to_string(kMaxUnpackRatio) +
                                                  " times the file's size");
    }
    layout.tiled = TIFFIsTiled(tiff) != 0;
    const uint64_t blockBytes = layout.tiled ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
    // Checked here because ReadGeoTiffHeights allocates a buffer of this size.
    if (blockBytes == 0 || blockBytes > kMaxBlockBytes) {
        return MakeFault(FaultKind::TooLarge, std::string(layout.tiled ? "tiles" : "strips") +
                                                  " that unpack to more than " +
                                                  ByteCount(kMaxBlockBytes) + " each");
    }
    if (layout.tiled) {
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &layout.blockWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &layout.blockHeight);
    } else {
        uint32_t rowsPerStrip = height;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        layout.blockWidth = width;
        // Without the tag, libtiff's default is a very large number meaning a single strip, so it
        // is cut to the image's height.
        layout.blockHeight = std::min(rowsPerStrip, height);
    }
    if (layout.blockWidth < 1 || layout.blockHeight < 1) return Refused("empty tiles");
    // Rounded up, so a partly filled block at the edge counts: 1000 pixels in tiles of 256 need
    // (1000 + 255) / 256 = 4.
    const uint64_t across = (uint64_t{width} + layout.blockWidth - 1) / layout.blockWidth;
    const uint64_t down = (uint64_t{height} + layout.blockHeight - 1) / layout.blockHeight;
    const uint64_t blocks = across * down;
    // Beyond one, each needs an offset and a count of at least two bytes each in the file.
    if (blocks > 1 && blocks > bytes.size / 4) {
        return MakeFault(FaultKind::TooLarge,
                         std::to_string(blocks) + " " + (layout.tiled ? "tiles" : "strips") +
                             ", more than the file's " + std::to_string(bytes.size) +
                             " bytes can point to");
    }
    // Block numbers are turned into rows and columns from our own count, so libtiff's must be the
    // same. As its count is a uint32_t, the cast below loses nothing.
    if (blocks != (layout.tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff))) {
        return Refused("a count of strips or tiles that does not match the image");
    }
    layout.blocks = static_cast<uint32_t>(blocks);
    for (uint32_t k = 0; k < layout.blocks; ++k) {
        int error = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(tiff, k, &error);
        const uint64_t count = error ? 0 : TIFFGetStrileByteCountWithErr(tiff, k, &error);
        if (error) return Refused("strip or tile offsets that cannot be read");
        // Subtracting from the size, after the offset is known to be within it, avoids a sum of
        // offset and count that could wrap. A sparse block, with both 0, passes.
        if (offset > bytes.size || count > bytes.size - offset) {
            return Refused(std::string(layout.tiled ? "tile " : "strip ") + std::to_string(k) +
                           " lies past the file's end");
        }
    }
    // With a single band both arrangements store the same blocks, so either is taken.
    if (planar != PLANARCONFIG_CONTIG && planar != PLANARCONFIG_SEPARATE) {
        return Refused("an unknown planar configuration");
    }
    Result<GeoKeys> geo = ReadGeoKeys(tiff);
    if (!geo) return geo.Failure();
    // The system comes before the placement, whose numbers are read as degrees.
    if (Fault fault = CheckSystem(geo.Value())) return fault;
    head.cols = static_cast<int32_t>(width);
    head.rows = static_cast<int32_t>(height);
    if (Fault fault = ReadPlacement(tiff, geo.Value(), head.cols, head.rows, head.bounds))
        return fault;
    const std::string noData = TagText(tiff, kTagGdalNoData);
    if (!noData.empty()) {
        // std::from_chars takes neither leading spaces nor a plus sign, so they are removed first.
        std::string_view text(noData);
        while (!text.empty() && (text.front() == ' ' || text.front() == '+')) text.remove_prefix(1);
        double value = 0;
        const std::from_chars_result read =
            std::from_chars(text.data(), text.data() + text.size(), value);
        // Text after the number is ignored, and when no number can be read noData stays unset.
        if (read.ec == std::errc()) head.noData = value;
        // "nan" and the like: a not-a-number pixel has no height anyway.
    }
    return {};
}

// The height of a sample, or false when it has none (the no-data value, not a number). A
// float's shortest decimal is read, as a document's text is (HeightMetres.h).
template <typename T>
bool HeightOf(T sample, const std::optional<double>& noData, double& metres, float& height) {
    if constexpr (std::is_same_v<T, float>) {
        // The no-data value is rounded to float before comparing: 0.1 read as a double differs
        // from a float pixel of 0.1 widened to double.
        if (std::isnan(sample) || (noData && sample == static_cast<float>(*noData))) return false;
        metres = sample;
        // Beyond the limit only metres is set and the result is still true, so that PlaceBlock can
        // refuse the pixel and name its value.
        if (std::fabs(metres) <= kMaxHeightMetres) height = HeightOfFloatMetres(sample);
    } else {
        // Integers of up to 32 bits are exact in a double, so comparing with the no-data value is
        // exact too.
        metres = static_cast<double>(sample);
        if (std::isnan(metres) || (noData && metres == *noData)) return false;
        height = HeightOfMetres(metres);
    }
    return true;
}

// Copies width x height samples of one decoded block to the grid. row0 and col0 are the block's
// place in the raster; firstRow and firstCol are the raster's place in the grid, which must have
// room for it.
template <typename T>
Fault PlaceBlock(const unsigned char* block, uint32_t blockWidth, uint32_t row0, uint32_t col0,
                 uint32_t width, uint32_t height, const GeoTiffHead& head, TerrainGrid& grid,
                 int32_t firstRow, int32_t firstCol) {
    for (uint32_t j = 0; j < height; ++j) {
        // Lines are a full blockWidth apart even at the right edge, where only width of the
        // samples belong to the image.
        const unsigned char* line = block + static_cast<std::size_t>(j) * blockWidth * sizeof(T);
        float* points = grid.Row(firstRow + static_cast<int32_t>(row0 + j)) + firstCol + col0;
        for (uint32_t i = 0; i < width; ++i) {
            // A point that already has a height keeps it, so where rasters overlap the one read
            // first wins.
            if (points[i] != kNoHeightKm) continue;
            T sample;
            // Copied byte by byte because the buffer promises no alignment for T.
            std::memcpy(&sample, line + static_cast<std::size_t>(i) * sizeof(T), sizeof(T));
            double metres = 0;
            float h = kNoHeightKm;
            // A pixel without a height leaves its point open for another raster to fill.
            if (!HeightOf(sample, head.noData, metres, h)) continue;
            if (!(std::fabs(metres) <= kMaxHeightMetres)) {
                // The shortest form of a double takes at most 24 characters, so 32 are enough.
                char value[32];
                const std::to_chars_result end = std::to_chars(value, value + sizeof value, metres);
                return Refused("pixel (row " + std::to_string(row0 + j) + ", column " +
                               std::to_string(col0 + i) + ") holds " + std::string(value, end.ptr) +
                               ", beyond 100 km of sea level (a no-data value not declared?)");
            }
            points[i] = h;
        }
    }
    return {};
}

// Picks the C++ type that matches the file's samples. ReadHeadOf has already limited the pairs of
// format and bits.
Fault PlaceBlockOf(const Layout& layout, const unsigned char* block, uint32_t row0, uint32_t col0,
                   uint32_t width, uint32_t height, const GeoTiffHead& head, TerrainGrid& grid,
                   int32_t firstRow, int32_t firstCol) {
    const uint32_t bw = layout.blockWidth;
    const bool isSigned = layout.format == SAMPLEFORMAT_INT;
    switch (layout.bits) {
        case 8:
            return isSigned ? PlaceBlock<int8_t>(block, bw, row0, col0, width, height, head, grid,
                                                 firstRow, firstCol)
                            : PlaceBlock<uint8_t>(block, bw, row0, col0, width, height, head, grid,
                                                  firstRow, firstCol);
        case 16:
            return isSigned ? PlaceBlock<int16_t>(block, bw, row0, col0, width, height, head, grid,
                                                  firstRow, firstCol)
                            : PlaceBlock<uint16_t>(block, bw, row0, col0, width, height, head, grid,
                                                   firstRow, firstCol);
        // The only size that both integers and floats may have, so the format is asked first.
        case 32:
            if (layout.format == SAMPLEFORMAT_IEEEFP) {
                return PlaceBlock<float>(block, bw, row0, col0, width, height, head, grid, firstRow,
                                         firstCol);
            }
            return isSigned ? PlaceBlock<int32_t>(block, bw, row0, col0, width, height, head, grid,
                                                  firstRow, firstCol)
                            : PlaceBlock<uint32_t>(block, bw, row0, col0, width, height, head, grid,
                                                   firstRow, firstCol);
        // Only 64 bits are left here, and SampleBytes takes those as floats alone.
        default:
            return PlaceBlock<double>(block, bw, row0, col0, width, height, head, grid, firstRow,
                                      firstCol);
    }
}

// The float whose bits these are, not the number converted: 0x3F800000 gives 1.
float FloatOfBits(uint32_t bits) {
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The program's own exact heights (kTagExactHeights), each put where its pixel's height still
// stands: each must lie on a pixel of the raster and within a few float steps of the height its
// pixel's metres give, so that the tag can only make exact what every reader sees.
Fault PlaceExactHeights(TIFF* tiff, const GeoTiffHead& head, TerrainGrid& grid, int32_t firstRow,
                        int32_t firstCol) {
    uint32_t count = 0;
    const uint32_t* values = TagValues<uint32_t>(tiff, kTagExactHeights, count);
    // The tag is optional, so a raster without it is complete as it stands.
    if (values == nullptr) return {};
    if (count % 4 != 0) return Refused("exact heights that are not whole entries");
    for (uint32_t k = 0; k < count; k += 4) {
        // An entry is four numbers: the row, the column, the pixel's metres as float bits and the
        // exact height as float bits.
        const uint32_t row = values[k], column = values[k + 1];
        const float metres = FloatOfBits(values[k + 2]), exact = FloatOfBits(values[k + 3]);
        // Checked before the grid is indexed; metres that are not a number are refused here as
        // well.
        if (row >= static_cast<uint32_t>(head.rows) || column >= static_cast<uint32_t>(head.cols) ||
            !(std::fabs(metres) <= kMaxHeightMetres)) {
            return Refused("exact heights for pixels it does not have");
        }
        const float read = HeightOfFloatMetres(metres);
        // The step is the distance to the next float above read: at 1 it is about 1.19e-7, so the
        // exact height may differ by about 4.8e-7. The negated test refuses a not-a-number.
        if (!(std::fabs(exact - read) <= 4 * std::fabs(std::nextafter(read, INFINITY) - read))) {
            return Refused("exact heights that are not those of their pixels");
        }
        float& point = grid.Row(firstRow + static_cast<int32_t>(row))[firstCol + column];
        // Replaced only while the point holds just what these metres give, so a height from
        // another raster, or from a pixel since changed, is left alone.
        if (point == read) point = exact;
    }
    return {};
}

}  // namespace

Result<GeoTiffHead> ReadGeoTiffHead(const TiffBytes& bytes) {
    // Declared before the handle so that it is destroyed after it, as closing the TIFF may still
    // call back into it.
    Source source;
    source.bytes = &bytes;
    Result<TiffHandle> tiff = Open(source);
    if (!tiff) return tiff.Failure();
    GeoTiffHead head;
    Layout layout;
    if (Fault fault = ReadHeadOf(tiff->get(), bytes, head, layout)) return fault;
    return head;
}

Fault ReadGeoTiffHeights(const TiffBytes& bytes, const GeoTiffHead& head, TerrainGrid& grid,
                         int32_t firstRow, int32_t firstCol, Progress* progress) {
    Source source;
    source.bytes = &bytes;
    Result<TiffHandle> opened = Open(source);
    if (!opened) return opened.Failure();
    TIFF* tiff = opened->get();
    GeoTiffHead again;
    Layout layout;
    // The checks run again because this is a new opening, and the layout they fill isn't part of
    // the head.
    if (Fault fault = ReadHeadOf(tiff, bytes, again, layout)) return fault;
    // The grid was laid out from the earlier head, so another size would put pixels outside the
    // raster's place.
    if (again.cols != head.cols || again.rows != head.rows) {
        return Refused("changed while it was read");
    }
    const uint64_t blockBytes = layout.tiled ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
    // One buffer serves all the blocks, each decoded over the one before.
    std::vector<unsigned char> block(static_cast<std::size_t>(blockBytes));
    const uint32_t across =
        (static_cast<uint32_t>(head.cols) + layout.blockWidth - 1) / layout.blockWidth;
    for (uint32_t k = 0; k < layout.blocks; ++k) {
        // With 4 tiles across of 256 x 256, block 6 starts at row 256 and column 512.
        const uint32_t row0 = (k / across) * layout.blockHeight;
        const uint32_t col0 = (k % across) * layout.blockWidth;
        // Cuts the padding off at the right edge: in an image 1000 wide, the tile at column 768
        // gives 232 columns.
        const uint32_t width = std::min(layout.blockWidth, static_cast<uint32_t>(head.cols) - col0);
        const uint32_t height =
            std::min(layout.blockHeight, static_cast<uint32_t>(head.rows) - row0);
        int error = 0;
        // A block without bytes (a sparse file) holds no data.
        if (TIFFGetStrileByteCountWithErr(tiff, k, &error) == 0 || error) continue;
        const tmsize_t got =
            layout.tiled
                ? TIFFReadEncodedTile(tiff, k, block.data(), static_cast<tmsize_t>(blockBytes))
                : TIFFReadEncodedStrip(tiff, k, block.data(), static_cast<tmsize_t>(blockBytes));
        // A tile is stored whole even at the bottom edge, but the last strip holds only its own
        // rows: 1000 rows in strips of 300 end with one of 100.
        const uint64_t needed = static_cast<uint64_t>(layout.tiled ? layout.blockHeight : height) *
                                layout.blockWidth * (layout.bits / 8);
        // A short block is refused, since the rest of the buffer would still hold the block before
        // it.
        if (got < 0 || static_cast<uint64_t>(got) < needed) {
            return Refused(std::string(layout.tiled ? "tile " : "strip ") + std::to_string(k) +
                           " does not decode (" +
                           (source.reason.empty() ? std::string("cut short") : source.reason) +
                           ")");
        }
        // A refusal here leaves the heights placed so far in the grid, as a cancellation does.
        if (Fault fault = PlaceBlockOf(layout, block.data(), row0, col0, width, height, head, grid,
                                       firstRow, firstCol)) {
            return fault;
        }
        if (progress != nullptr && !progress->Advance(static_cast<double>(k + 1) / layout.blocks))
            return CancelledFault();
    }
    // Last of all, because each exact height is compared with the one its pixel has put in the
    // grid.
    return PlaceExactHeights(tiff, head, grid, firstRow, firstCol);
}
