/*
 * Turns the bytes of one elevation tile into kTilePoints heights in kilometres, row by row, in the
 * caller's array. ReadTileHeights sends a PNG to ReadPngHeights and everything else to
 * ReadTextHeights, which first refuses what does not begin as a list of heights. The text reader
 * stores heights while it parses, so a fault can leave the array partly filled. TileFormOf makes
 * the same choice from a file's head, without decoding.
 */
#include "TileHeights.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include "CodecMemory.h"
#include "HeightMetres.h"
#include "ImageCodec.h"
#include "ImageStructure.h"
#include "TerrainGrid.h"

namespace {

constexpr int32_t kNoDataCode = 1 << 23;  // (128, 0, 0)

struct PixelsRelease {
    void operator()(unsigned char* pixels) const { FreeDecodedPixels(pixels); }
};

Fault Refused(std::string text) {
    return MakeFault(FaultKind::BadContent, std::move(text));
}

Fault ReadPngHeights(std::string_view bytes, const ImageStructure& structure, float* heightsKm) {
    switch (structure.defect) {
        case ImageStructure::Defect::None:
            break;
        case ImageStructure::Defect::Truncated:
            return Refused("truncated PNG");
        case ImageStructure::Defect::Damaged:
            return Refused("damaged PNG (" + structure.damage + ")");
    }
    // Checked before decoding, so an image that declares another size is refused without being
    // unpacked.
    if (structure.width != kTileSide || structure.height != kTileSide) {
        return Refused("not 256 x 256 pixels but " + std::to_string(structure.width) + " x " +
                       std::to_string(structure.height));
    }
    // Must stand before DecodeImage and outlive it: Exhausted then tells a decode that ran out of
    // memory from a PNG that is broken.
    const CodecMemoryBudget budget(kTileCodecBytes);
    const DecodedImage image = DecodeImage(ImageType::Png, bytes, false);
    const std::unique_ptr<unsigned char, PixelsRelease> pixels(image.pixels);
    if (!pixels) {
        if (budget.Exhausted()) return MakeFault(FaultKind::NotEnoughMemory, "not enough memory");
        return Refused(std::string("PNG does not decode (") +
                       (*image.failure ? image.failure : "no reason given") + ")");
    }
    if (image.bitsPerChannel != 8)
        return Refused("16-bit PNG samples, not an elevation tile's 8 bits");
    // The loop below steps through kTilePoints pixels with no bounds check of its own, so the
    // decoder's own dimensions must match too.
    if (image.width != kTileSide || image.height != kTileSide) {
        return Refused("not 256 x 256 pixels but " + std::to_string(image.width) + " x " +
                       std::to_string(image.height));
    }
    // Grey (1, 2 channels) stands for R = G = B; the last of 2 or 4 is alpha.
    const int channels = image.channels;
    const bool grey = channels < 3;
    const bool alpha = channels == 2 || channels == 4;
    const unsigned char* p = pixels.get();
    for (std::size_t k = 0; k < kTilePoints; ++k, p += channels) {
        // With one or two channels p[1] and p[2] would be alpha or belong to the next pixel, hence
        // p[0] three times.
        const int32_t r = p[0], g = grey ? p[0] : p[1], b = grey ? p[0] : p[2];
        const int32_t code = r << 16 | g << 8 | b;
        if (code == kNoDataCode || (alpha && p[channels - 1] == 0)) {
            heightsKm[k] = kDataGapKm;
        } else {
            // The 24 bits are a two's complement count of hundredths of a metre. (1, 226, 64) is
            // 123456, so 1234.56 m; (255, 255, 156) is 16777116, less 16777216 gives -100, so -1
            // m.
            const int32_t hundredths = code < kNoDataCode ? code : code - (1 << 24);
            heightsKm[k] = HeightOfMetres(hundredths / 100.0);
        }
    }
    return {};
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Whether text looks like the start of a list of heights: numbers, "e", commas and blanks,
// with a comma among them; the first line of a text tile, as far as a head reaches.
bool BeginsHeightList(std::string_view line) {
    // Without a comma a lone number or an empty line would pass: "12.5" is refused, "e,e,3.1"
    // accepted.
    bool comma = false;
    for (const char c : line) {
        if (c == ',') {
            comma = true;
        } else if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || IsBlank(c) ||
                     c == '\r')) {
            return false;
        }
    }
    return comma;
}

// Both numbers count from 1, as the caller raises its counters before it parses.
std::string At(std::size_t line, std::size_t height) {
    return "line " + std::to_string(line) + ", height " + std::to_string(height);
}

Fault ReadTextHeights(std::string_view bytes, float* heightsKm) {
    // Lines end in LF or CR LF; a last line may end without one, and blank lines after the
    // last are no lines of heights.
    if (!BeginsHeightList(bytes.substr(0, bytes.find('\n'))))
        return Refused("not an elevation tile: neither a PNG nor lines of heights");
    std::size_t lines = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // find gives npos, the largest value, when no LF is left, and min turns that into the end
        // of the bytes.
        const std::size_t lineEnd = std::min(bytes.find('\n', at), bytes.size());
        const std::string_view line = bytes.substr(at, lineEnd - at);
        at = lineEnd + 1;
        // A blank line is skipped only once kTileSide lines are in. An earlier one counts as a
        // line, and its single empty field is refused as not a number.
        if (Trimmed(line).empty() && lines >= kTileSide) continue;
        ++lines;
        // Stops before parsing, since a further line would be stored past the end of the array.
        if (lines > kTileSide) break;
        std::size_t count = 0;
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = std::min(line.find(',', from), line.size());
            const std::string_view field = Trimmed(line.substr(from, comma - from));
            ++count;
            // Surplus heights are counted for the message but not stored, as they would run into
            // the next row. A comma at the end of a full line adds an empty field, so that line
            // holds 257 and is refused.
            if (count <= kTileSide) {
                float& height = heightsKm[(lines - 1) * kTileSide + (count - 1)];
                if (field == "e") {
                    height = kDataGapKm;
                } else {
                    double metres = 0;
                    // The fixed format takes no exponent: "1e3" stops at the e, and the check of
                    // end refuses it.
                    const auto [end, error] =
                        std::from_chars(field.data(), field.data() + field.size(), metres,
                                        std::chars_format::fixed);
                    if (error != std::errc() || end != field.data() + field.size() ||
                        field.empty()) {
                        return Refused(At(lines, count) + " is not a number");
                    }
                    // Negated so that NaN, which from_chars accepts as "nan", is refused as well:
                    // any comparison with it is false.
                    if (!(std::fabs(metres) <= kMaxHeightMetres))
                        return Refused(At(lines, count) + " lies beyond 100 km");
                    height = HeightOfMetres(metres);
                }
            }
            if (comma == line.size()) break;
            from = comma + 1;
        }
        if (count != kTileSide) {
            return Refused("line " + std::to_string(lines) + " holds " + std::to_string(count) +
                           " heights, not 256");
        }
    }
    if (lines != kTileSide) {
        return Refused("holds " +
                       std::string(lines > kTileSide ? "more than 256" : std::to_string(lines)) +
                       " lines of heights, not 256");
    }
    return {};
}

}  // namespace

Fault ReadTileHeights(std::string_view bytes, float* heightsKm) {
    const ImageStructure structure = ReadImageStructure(bytes);
    if (structure.type == ImageType::Png) return ReadPngHeights(bytes, structure, heightsKm);
    return ReadTextHeights(bytes, heightsKm);
}

// The structure's defect is not looked at, because a head is usually cut off in the middle of the
// file.
TileForm TileFormOf(std::string_view head) {
    if (ReadImageStructure(head).type == ImageType::Png) return TileForm::Png;
    return BeginsHeightList(head.substr(0, head.find('\n'))) ? TileForm::Text : TileForm::None;
}
