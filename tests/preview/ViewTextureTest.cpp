/*
 * Checks how an image file becomes a texture of RGB texels. Small PNGs are encoded in memory and
 * written to temporary files, then read back through ReadViewTexture, which returns either the
 * texture or a failure with a kind and a text. The texture's rows run from the image's bottom to
 * its top, and each side becomes a power of two no larger than the limit passed in.
 */
#include "ViewTexture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ImageCodec.h"
#include "VrmlTestGrid.h"

namespace {

std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = TempPath(name);
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before a caller reads it. Binary mode keeps line-end translation from altering the PNG.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A PNG of width x height pixels, the colour of each (x, y) from colour, rows top down.
std::string Png(int width, int height, int channels,
                const std::function<std::array<uint8_t, 4>(int, int)>& colour) {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto c = colour(x, y);
            // colour gives four values but only the first ones are stored: one for grey, two for
            // grey and alpha, three for RGB.
            for (int k = 0; k < channels; ++k) pixels.push_back(c[static_cast<std::size_t>(k)]);
        }
    }
    std::string png;
    EXPECT_TRUE(EncodePng(pixels.data(), width, height, channels, png));
    return png;
}

std::array<uint8_t, 3> Texel(const ViewTexture& texture, int x, int y) {
    const std::size_t k = 3 * (static_cast<std::size_t>(y) * texture.width + x);
    return {texture.rgb[k], texture.rgb[k + 1], texture.rgb[k + 2]};
}

}  // namespace

TEST(ViewTexture, RowsRunUpTheImageAndSidesBecomePowersOfTwo) {
    // Three columns red, green, blue; the top row dark, the bottom row light.
    const std::string path = WriteFile(
        "stripes.png", Png(3, 2, 3, [](int x, int y) {
            const uint8_t level = y == 0 ? 100 : 250;
            return std::array<uint8_t, 4>{x == 0 ? level : uint8_t{0}, x == 1 ? level : uint8_t{0},
                                          x == 2 ? level : uint8_t{0}, 255};
        }));
    const Result<ViewTexture> texture = ReadViewTexture(path, 1024);
    ASSERT_TRUE(texture) << texture.Failure().text;
    EXPECT_EQ(texture->width, 4);  // 3 is nearer 4 than 2
    EXPECT_EQ(texture->height, 2);
    ASSERT_EQ(texture->rgb.size(), 4u * 2u * 3u);
    // Texture row 0 is the image's bottom (light) row.
    EXPECT_EQ(Texel(texture.Value(), 0, 0), (std::array<uint8_t, 3>{250, 0, 0}));
    // Four texels span three columns, so the centres of texels 0, 1 and 3 fall at columns 0.375,
    // 1.125 and 2.625: inside red, green and blue.
    EXPECT_EQ(Texel(texture.Value(), 1, 0), (std::array<uint8_t, 3>{0, 250, 0}));
    EXPECT_EQ(Texel(texture.Value(), 3, 0), (std::array<uint8_t, 3>{0, 0, 250}));
    EXPECT_EQ(Texel(texture.Value(), 0, 1), (std::array<uint8_t, 3>{100, 0, 0}));
    EXPECT_EQ(Texel(texture.Value(), 3, 1), (std::array<uint8_t, 3>{0, 0, 100}));
}

TEST(ViewTexture, SidesStayWithinTheLargestAskedFor) {
    struct Case {
        int width, height, maxSide, expectWidth, expectHeight;
    };
    // Nearness goes by ratio: 64 / 48 is 1.33 and 48 / 32 is 1.5, so 48 becomes 64, though both
    // are 16 away.
    const Case cases[] = {
        {300, 20, 128, 128, 16},  // 300 is held to 128; 20 is nearer 16 than 32
        {1, 1, 64, 1, 1},
        {5, 7, 1, 1, 1},
        {48, 24, 1024, 64, 32},  // 48 lies nearer 64 than 32 by ratio; 24 nearer 32
    };
    for (const Case& c : cases) {
        const std::string path =
            WriteFile("size.png", Png(c.width, c.height, 1, [](int x, int y) {
                          // The sum reaches 318 in the widest image and wraps to 62 in a byte,
                          // which does no harm as only the sizes are checked.
                          return std::array<uint8_t, 4>{static_cast<uint8_t>(x + y), 0, 0, 0};
                      }));
        const Result<ViewTexture> texture = ReadViewTexture(path, c.maxSide);
        ASSERT_TRUE(texture) << texture.Failure().text;
        EXPECT_EQ(texture->width, c.expectWidth) << c.width << "x" << c.height;
        EXPECT_EQ(texture->height, c.expectHeight) << c.width << "x" << c.height;
    }
}

TEST(ViewTexture, GreyImagesFillEveryChannel) {
    const std::string path =
        WriteFile("grey.png", Png(2, 2, 2, [](int, int) {
                      return std::array<uint8_t, 4>{77, 0, 0, 0};  // grey 77, fully transparent
                  }));
    const Result<ViewTexture> texture = ReadViewTexture(path, 16);
    ASSERT_TRUE(texture) << texture.Failure().text;
    EXPECT_EQ(Texel(texture.Value(), 1, 1), (std::array<uint8_t, 3>{77, 77, 77}));
}

TEST(ViewTexture, AnImageTheGlbCouldNotEmbedIsRefusedWithItsReason) {
    // The name ends in .png, so the refusal has to come from the content.
    const std::string notImage = WriteFile("notes.png", "just some words, not a picture");
    const Result<ViewTexture> refused = ReadViewTexture(notImage, 64);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Failure().kind, FaultKind::TextureUnreadable);
    EXPECT_EQ(refused.Failure().text, "not an image of a known type (PNG, JPEG, GIF or BMP)");

    const Result<ViewTexture> missing = ReadViewTexture(TempPath("missing.png"), 64);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.Failure().kind, FaultKind::TextureUnreadable);
}
