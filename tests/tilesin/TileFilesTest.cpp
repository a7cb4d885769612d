// What one elevation tile says: where it lies, by its path, and its heights, by its bytes in
// either form, with the refusals that name what is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "HeightMetres.h"
#include "ImageCodec.h"
#include "TerrainGrid.h"
#include "TileHeights.h"
#include "TileName.h"
#include "TileTestFiles.h"

namespace {

TEST(TileName, ReadsZoomColumnAndRowFromThePathsLastParts) {
    const struct {
        const char* path;
        bool tile;
        int zoom;
        int64_t x, y;
        const char* refusal;
    } cases[] = {
        {"15/29100/12900.png", true, 15, 29100, 12900, ""},
        {"/home/me/dem5a_png/15/29100/12900.png", true, 15, 29100, 12900, ""},
        {"C:\\tiles\\14\\14547\\6463.TXT", true, 14, 14547, 6463, ""},
        {"dem/14/14547/6463.txt", true, 14, 14547, 6463, ""},
        {"0/0/0.png", true, 0, 0, 0, ""},
        {"15/32767/32767.png", true, 15, 32767, 32767, ""},
        {"18/262143/0.png", true, 18, 262143, 0, ""},
        // The numbers have a tile's form but name none.
        {"19/1/2.png", true, 0, 0, 0,
         "zoom 19 is deeper than 18, the deepest elevation tiles are made at"},
        {"99/1/2.png", true, 0, 0, 0,
         "zoom 99 is deeper than 18, the deepest elevation tiles are made at"},
        {"15/32768/0.png", true, 0, 0, 0, "column 32768 lies outside the 32768 of zoom 15"},
        {"15/0/40000.png", true, 0, 0, 0, "row 40000 lies outside the 32768 of zoom 15"},
        {"0/1/0.png", true, 0, 0, 0, "column 1 lies outside the 1 of zoom 0"},
        // Not a tile's name at all.
        {"29100/12900.png", false, 0, 0, 0, ""},
        {"12900.png", false, 0, 0, 0, ""},
        {"15/29100/12900.jpg", false, 0, 0, 0, ""},
        {"15/29100/12900.png.bak", false, 0, 0, 0, ""},
        {"15/29100/.png", false, 0, 0, 0, ""},
        {"z/29100/12900.png", false, 0, 0, 0, ""},
        {"15/29100a/12900.png", false, 0, 0, 0, ""},
        {"15/29100/-1.png", false, 0, 0, 0, ""},
        {"15/12345678901/1.png", false, 0, 0, 0, ""},
        {"15//12900.png", false, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const TileName name = ReadTileName(c.path);
        EXPECT_EQ(name.tile, c.tile);
        EXPECT_EQ(name.refusal, c.refusal);
        if (c.tile && name.refusal.empty()) {
            EXPECT_EQ(name.key.zoom, c.zoom);
            EXPECT_EQ(name.key.x, c.x);
            EXPECT_EQ(name.key.y, c.y);
        }
    }
}

// Heights in km as the grid holds them, from hundredths of a metre.
float Km(double metres) {
    return HeightOfMetres(metres);
}

// A tile of 256 x 256 pixels, each the colour given at its index k, or the first's.
std::string PngOf(const std::vector<std::vector<unsigned char>>& pixels, int channels,
                  int width = 256, int height = 256) {
    std::vector<unsigned char> all(static_cast<std::size_t>(width) * height * channels);
    for (std::size_t k = 0; k < all.size() / channels; ++k) {
        const std::vector<unsigned char>& p = k < pixels.size() ? pixels[k] : pixels[0];
        for (int c = 0; c < channels; ++c) all[k * channels + c] = p[c];
    }
    std::string png;
    EncodePng(all.data(), width, height, channels, png);
    return png;
}

// The colours of both signs and the no-data code, in RGB, RGBA, grey and grey with alpha.
TEST(TileHeights, PngCodesAreHundredthsOfAMetreEitherSide) {
    const std::vector<std::vector<unsigned char>> rgb = {
        {0, 0, 0},           // 0 m
        {0, 0, 1},           // 0.01 m
        {0, 1, 0},           // 2.56 m
        {1, 0, 0},           // 655.36 m
        {0x05, 0x7B, 0xA0},  // 3593.28 m, Fuji's summit
        {0x7F, 0xFF, 0xFF},  // 83886.07 m, the highest code
        {0x80, 0x00, 0x00},  // no data
        {0x80, 0x00, 0x01},  // -83886.07 m, the lowest
        {0xFF, 0xFF, 0xFF},  // -0.01 m
        {0xFF, 0xFC, 0x18},  // -10 m
    };
    const std::vector<float> expected = {
        Km(0),        Km(0.01),   Km(2.56),      Km(655.36), Km(3593.28),
        Km(83886.07), kDataGapKm, Km(-83886.07), Km(-0.01),  Km(-10),
    };
    std::vector<float> heights(kTilePoints);
    ASSERT_FALSE(ReadTileHeights(PngOf(rgb, 3), heights.data()));
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(heights[k], expected[k]) << k;
    EXPECT_EQ(heights[kTilePoints - 1], Km(0));

    // An alpha of 0 has no data; any other leaves the colour's height.
    ASSERT_FALSE(
        ReadTileHeights(PngOf({{0, 1, 0, 255}, {0, 1, 0, 0}, {0, 1, 0, 1}}, 4), heights.data()));
    EXPECT_EQ(heights[0], Km(2.56));
    EXPECT_EQ(heights[1], kDataGapKm);
    EXPECT_EQ(heights[2], Km(2.56));
    // Grey is R = G = B.
    ASSERT_FALSE(ReadTileHeights(PngOf({{1}, {0}}, 1), heights.data()));
    EXPECT_EQ(heights[0], Km(655.36 + 2.56 + 0.01));
    EXPECT_EQ(heights[1], Km(0));
    ASSERT_FALSE(ReadTileHeights(PngOf({{2, 255}, {2, 0}}, 2), heights.data()));
    EXPECT_EQ(heights[0], Km(2 * (655.36 + 2.56 + 0.01)));
    EXPECT_EQ(heights[1], kDataGapKm);
}

// Rows from the north, columns from the west, in both forms: a tile of a slope that rises
// one way by rows and another by columns comes back at the same index, in the same floats.
TEST(TileHeights, BothFormsGiveTheSameHeightsInTheSamePlaces) {
    std::vector<double> metres(kTilePoints);
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c) metres[r * 256 + c] = r * 10.25 - c * 0.5 - 700;
    metres[3 * 256 + 250] = std::nan("");
    std::vector<float> fromPng(kTilePoints), fromText(kTilePoints);
    ASSERT_FALSE(ReadTileHeights(PngTile(metres), fromPng.data()));
    ASSERT_FALSE(ReadTileHeights(TextTile(metres), fromText.data()));
    EXPECT_EQ(fromPng, fromText);
    EXPECT_EQ(fromText[0], Km(-700));
    EXPECT_EQ(fromText[255], Km(-827.5));
    EXPECT_EQ(fromText[255 * 256], Km(255 * 10.25 - 700));
    EXPECT_EQ(fromText[3 * 256 + 250], kDataGapKm);
    // CR LF lines, blanks around heights, no last line end, blank lines after the last.
    std::string text = TextTile(metres);
    std::string crlf;
    for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ASSERT_FALSE(ReadTileHeights(crlf, fromText.data()));
    EXPECT_EQ(fromPng, fromText);
    text.pop_back();
    text.replace(0, text.find(','), " -700 ");
    ASSERT_FALSE(ReadTileHeights(text, fromText.data()));
    EXPECT_EQ(fromPng, fromText);
    ASSERT_FALSE(ReadTileHeights(text + "\n\n\r\n", fromText.data()));
    EXPECT_EQ(fromPng, fromText);
}

TEST(TileHeights, RefusalsSayWhatIsWrong) {
    const std::vector<double> flat(kTilePoints, 12.5);
    const std::string png = PngTile(flat);
    const std::string text = TextTile(flat);
    std::string damaged = png;
    damaged[damaged.find("IDAT") + 6] ^= 0x55;
    std::string shortLine = text;
    shortLine.erase(shortLine.find("12.50,"), 6);
    std::string longLine = text;
    longLine.insert(0, "1,");
    std::string word = text;
    // Each line of the flat tile is 256 times "12.50" and a comma or its end.
    word.replace(100 * 1536 + 2 * 6, 5, "12.5x");
    std::string letters = text;
    letters.replace(0, 5, "1.2.3");
    std::string beyond = text;
    beyond.replace(0, 5, "200000");
    std::string exponent = text;
    exponent.replace(0, 5, "1e3");
    std::string infinite = text;
    infinite.replace(0, 5, "inf");
    std::string plus = text;
    plus.replace(0, 5, "+12.5");
    std::string empty = text;
    empty.replace(0, 5, "");
    const struct {
        std::string bytes;
        std::string reason;
    } cases[] = {
        {PngOf({{0, 0, 0}}, 3, 255, 256), "not 256 x 256 pixels but 255 x 256"},
        {PngOf({{0, 0, 0}}, 3, 512, 512), "not 256 x 256 pixels but 512 x 512"},
        {png.substr(0, png.size() / 2), "truncated PNG"},
        {damaged, "damaged PNG (chunk IDAT does not match its CRC)"},
        {"<html><body>404 Not Found</body></html>",
         "not an elevation tile: neither a PNG nor lines of heights"},
        {"", "not an elevation tile: neither a PNG nor lines of heights"},
        {text.substr(0, text.size() / 2), "holds 128 lines of heights, not 256"},
        {text.substr(0, text.size() / 2 + 2), "line 129 holds 1 heights, not 256"},
        {text + text.substr(0, text.find('\n') + 1),
         "holds more than 256 lines of heights, not 256"},
        {shortLine, "line 1 holds 255 heights, not 256"},
        {longLine, "line 1 holds 257 heights, not 256"},
        {word, "line 101, height 3 is not a number"},
        {letters, "line 1, height 1 is not a number"},
        {beyond, "line 1, height 1 lies beyond 100 km"},
        {exponent, "line 1, height 1 is not a number"},
        {infinite, "not an elevation tile: neither a PNG nor lines of heights"},
        {plus, "not an elevation tile: neither a PNG nor lines of heights"},
        {empty, "line 1, height 1 is not a number"},
    };
    std::vector<float> heights(kTilePoints);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const Fault fault = ReadTileHeights(c.bytes, heights.data());
        EXPECT_EQ(fault.kind, FaultKind::BadContent);
        EXPECT_EQ(fault.text, c.reason);
    }
}

}  // namespace
