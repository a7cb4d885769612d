// Texture images are measured before they are decoded: a file of a few bytes that claims a
// huge picture is refused at the cost of its bytes, a cut or damaged one is refused with the
// reason, and good images of every type embed as the glTF writer has always embedded them.
#include "TextureImage.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AllocationControl.h"
#include "TestImages.h"

namespace {

namespace fs = std::filesystem;

void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// A GIF or BMP as the glTF writer embeds it: decoded with the channels it has, encoded as PNG.
std::string AsPng(const std::string& bytes) {
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                              static_cast<int>(bytes.size()), &width, &height, &channels, 0);
    EXPECT_NE(pixels, nullptr);
    std::string png;
    if (pixels) {
        stbi_write_png_to_func(Append, &png, width, height, channels, pixels, width * channels);
        stbi_image_free(pixels);
    }
    return png;
}

// A PNG with a header claiming width x height, and a tiny image chunk.
std::string PngClaiming(uint32_t width, uint32_t height) {
    std::string header(13, '\0');
    PutBig32(header, 0, width);
    PutBig32(header, 4, height);
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB
    return "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", header) + PngChunk("IDAT", "x") +
           PngChunk("IEND", "");
}

TEST(TextureImage, EmbedsEveryTypeAsBefore) {
    const struct {
        const char* name;
        std::string bytes;
        bool asIs;  // PNG and JPEG as they are; the others as PNG
    } cases[] = {
        {"PNG grey", PngImage(6, 4, 1), true},
        {"PNG grey alpha", PngImage(6, 4, 2), true},
        {"PNG RGB", PngImage(6, 4, 3), true},
        {"PNG RGBA", PngImage(6, 4, 4), true},
        {"JPEG", JpegImage(6, 4), true},
        {"BMP 24-bit", BmpImage(6, 4), false},
        {"BMP 8-bit", PaletteBmpImage(6, 4, 8, 7, 6), false},
        {"BMP 1-bit top down", PaletteBmpImage(9, 3, 1, 2, 1, 124, true), false},
        {"GIF", GifImage(6, 4), false},
        // The largest side there is: cheap as a single row or column.
        {"GIF widest", GifImage(16384, 1), false},
        {"GIF tallest", GifImage(1, 16384), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<EmbeddedImage> image = MakeEmbeddedImage(c.bytes);
        ASSERT_TRUE(image.Ok()) << image.Failure().text;
        const bool jpeg = std::string(c.name) == "JPEG";
        EXPECT_STREQ(image->mimeType, jpeg ? "image/jpeg" : "image/png");
        EXPECT_TRUE(image->bytes == (c.asIs ? c.bytes : AsPng(c.bytes)));
        // The same file always gives the same bytes.
        EXPECT_TRUE(MakeEmbeddedImage(c.bytes)->bytes == image->bytes);
    }
}

TEST(TextureImage, RefusedBeforeDecodingAtTheCostOfTheirBytes) {
    std::string gif35 = GifImage(1, 1).substr(0, 35);
    PutLittle16(gif35, 6, 23000);
    PutLittle16(gif35, 8, 23000);
    std::string bmp54 = BmpImage(1, 1).substr(0, 54);
    PutLittle32(bmp54, 18, 23000);
    PutLittle32(bmp54, 22, 23000);
    std::string bmpWide = bmp54;
    PutLittle32(bmpWide, 18, 4097);
    PutLittle32(bmpWide, 22, 4096);
    // Whole images the codec itself would take (16384 on a side), beyond the pixels allowed.
    std::string gifSquare = GifImage(1, 1);
    PutLittle16(gifSquare, 6, 16384);
    PutLittle16(gifSquare, 8, 16384);
    std::string gifTooWide = GifImage(1, 1);
    PutLittle16(gifTooWide, 6, 16385);
    std::string jpegHuge = JpegImage(1, 1);
    const std::size_t frame = jpegHuge.find("\xFF\xC0");
    PutLittle16(jpegHuge, frame + 5, 0x204E);  // 20000 lines of 20000 samples, big-endian
    PutLittle16(jpegHuge, frame + 7, 0x204E);

    const std::string png = PngImage(8, 8, 3);
    const std::string jpeg = JpegImage(8, 8);
    const std::string bmp = BmpImage(8, 8);
    const std::string gif = GifImage(8, 8);
    // A file that starts as a PNG and goes on with anything.
    const std::string garbage = png.substr(0, 8) + std::string(200, 'G');
    const std::string limits = " pixels (at most 16384 on a side and 16777216 in all)";

    const struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"GIF of 35 bytes", gif35, "GIF image too large: 23000x23000" + limits},
        {"BMP of 54 bytes", bmp54, "BMP image too large: 23000x23000" + limits},
        {"BMP over the pixels", bmpWide, "BMP image too large: 4097x4096" + limits},
        {"GIF over the pixels", gifSquare, "GIF image too large: 16384x16384" + limits},
        {"GIF over the side", gifTooWide, "GIF image too large: 16385x1" + limits},
        {"PNG over the pixels", PngClaiming(16384, 4097),
         "PNG image too large: 16384x4097" + limits},
        {"PNG of 2^32-1", PngClaiming(0xFFFFFFFFu, 1),
         "PNG image too large: 4294967295x1" + limits},
        {"JPEG over the pixels", jpegHuge, "JPEG image too large: 20000x20000" + limits},
        {"PNG cut", png.substr(0, png.size() - 13), "PNG image truncated"},
        {"JPEG cut", jpeg.substr(0, jpeg.size() / 2), "JPEG image truncated"},
        {"BMP cut", bmp.substr(0, bmp.size() - 5), "BMP image truncated"},
        {"GIF cut", gif.substr(0, gif.size() - 4), "GIF image truncated"},
        {"PNG garbage", garbage, "PNG image does not decode: its first chunk is not IHDR"},
        {"PNG of no pixels", PngClaiming(0, 7), "PNG image does not decode: its size is 0x7"},
        {"no image", "hello, world", "not an image of a known type (PNG, JPEG, GIF or BMP)"},
        {"empty", "", "not an image of a known type (PNG, JPEG, GIF or BMP)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TakeLargestAllocation();
        const Result<EmbeddedImage> image = MakeEmbeddedImage(c.bytes);
        // Nothing larger than the file's bytes and the message is ever asked for.
        EXPECT_LT(TakeLargestAllocation(), 4096u);
        ASSERT_FALSE(image.Ok());
        EXPECT_EQ(image.Failure().kind, FaultKind::TextureUnreadable);
        EXPECT_EQ(image.Failure().text, c.text);
    }
}

TEST(TextureImage, LimitsHoldToThePixel) {
    const TextureLimits limits{64, 1024, kTextureLimits.codecBytes};
    const struct {
        int width, height;
        bool taken;
    } cases[] = {
        {64, 1, true},  {65, 1, false}, {1, 64, true},   {1, 65, false},
        {32, 32, true}, {33, 31, true}, {33, 32, false}, {31, 34, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const Result<EmbeddedImage> image = MakeEmbeddedImage(GifImage(c.width, c.height), limits);
        ASSERT_EQ(image.Ok(), c.taken);
        if (!c.taken) {
            EXPECT_EQ(image.Failure().text, "GIF image too large: " + std::to_string(c.width) +
                                                "x" + std::to_string(c.height) +
                                                " pixels (at most 64 on a side and 1024 in all)");
        }
    }
}

TEST(TextureImage, WholeButUndecodableImagesAreRefused) {
    // Chunks and CRCs in order around an image stream that is not one.
    const std::string png = PngImage(8, 8, 3);
    const std::size_t idat = png.find("IDAT") - 4;
    const std::string noStream =
        png.substr(0, idat) + PngChunk("IDAT", std::string(40, 'z')) + PngChunk("IEND", "");
    // A GIF whose code stream does not start with a clear code.
    std::string gif = GifImage(2, 2);
    const std::size_t codes = gif.find(',', 13) + 12;
    gif[codes] = '\0';
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"PNG stream", noStream, "PNG image does not decode: bad zlib header"},
        {"GIF stream", gif, "GIF image does not decode: no clear code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<EmbeddedImage> image = MakeEmbeddedImage(c.bytes);
        ASSERT_FALSE(image.Ok());
        EXPECT_EQ(image.Failure().kind, FaultKind::TextureUnreadable);
        EXPECT_EQ(image.Failure().text, c.text);
    }
}

TEST(TextureImage, CodecsKeepToTheirBudget) {
    // A 512 x 512 GIF takes 2.25 MiB to decode and a PNG of as many RGBA pixels 2 MiB; either
    // is refused within 1 MiB, and both decode within 8.
    const std::string gif = GifImage(512, 512);
    const std::string png = PngImage(512, 512, 4);
    TextureLimits small = kTextureLimits;
    small.codecBytes = std::size_t{1} << 20;
    TextureLimits enough = kTextureLimits;
    enough.codecBytes = std::size_t{8} << 20;
    const Result<EmbeddedImage> gifSmall = MakeEmbeddedImage(gif, small);
    ASSERT_FALSE(gifSmall.Ok());
    EXPECT_EQ(gifSmall.Failure().text, "GIF image does not decode within 1 MiB");
    const Result<EmbeddedImage> pngSmall = MakeEmbeddedImage(png, small);
    ASSERT_FALSE(pngSmall.Ok());
    EXPECT_EQ(pngSmall.Failure().text, "PNG image does not decode within 1 MiB");
    EXPECT_TRUE(MakeEmbeddedImage(gif, enough).Ok());
    EXPECT_TRUE(MakeEmbeddedImage(png, enough).Ok());
}

TEST(TextureImage, MemoryRunningOutIsNotEnoughMemory) {
    // Each allocation fails in turn, the codecs' own included: the image is made whole or the
    // failure is the memory's, never the image's.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"GIF", GifImage(16, 16)}, {"BMP", BmpImage(16, 16)}, {"PNG", PngImage(16, 16, 3)}};
    for (const auto& c : cases) {
        const std::string expected = MakeEmbeddedImage(c.bytes)->bytes;
        for (const bool alone : {true, false}) {
            for (long granted = 0;; ++granted) {
                SCOPED_TRACE(std::string(c.name) + (alone ? " one" : " all") + " after " +
                             std::to_string(granted));
                std::string bytes = c.bytes;  // copied before allocations fail
                FailAllocationAfter(granted, alone);
                const Result<EmbeddedImage> image = MakeEmbeddedImage(std::move(bytes));
                const bool reached = StopFailingAllocations();
                if (image.Ok()) {
                    EXPECT_TRUE(image->bytes == expected);
                } else {
                    EXPECT_EQ(image.Failure().kind, FaultKind::NotEnoughMemory);
                    // With every allocation failing, not even the text can be had.
                    EXPECT_EQ(image.Failure().text, alone ? "not enough memory" : "");
                }
                if (!reached) break;
            }
        }
    }
}

class TextureFile : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("tarnquil-texture-" +
                   std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The path (UTF-8) of name in the test's folder, holding bytes.
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = folder_ / fs::u8path(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return Path(name);
    }
    std::string Path(const std::string& name) const {
        return (folder_ / fs::u8path(name)).u8string();
    }

    fs::path folder_;
};

TEST_F(TextureFile, ReadsARegularFileByItsName) {
    const std::string gif = GifImage(5, 5);
    const std::string path = Write("地形 図.gif", gif);
    const Result<EmbeddedImage> image = ReadTextureImage(path);
    ASSERT_TRUE(image.Ok()) << image.Failure().text;
    EXPECT_TRUE(image->bytes == MakeEmbeddedImage(gif)->bytes);
}

TEST_F(TextureFile, RefusalsNameTheFile) {
    const std::string missing = Path("missing.png");
    const std::string truncated = Write("cut.jpg", JpegImage(4, 4).substr(0, 100));
    const std::string empty = Write("empty.png", "");
    fs::create_directories(folder_ / "folder.png");
    const std::string folder = Path("folder.png");
    // Larger than any texture is read, without a byte of it on disk.
    const std::string huge = Write("huge.bmp", "BM");
    fs::resize_file(fs::u8path(huge), static_cast<uintmax_t>(kMaxTextureBytes) + 1);

    const struct {
        std::string path;
        std::string name;
        std::string text;  // the whole text, or its start when it ends in ": "
    } cases[] = {
        {missing, "missing.png", "cannot open: "},
        {folder, "folder.png", "not a regular file"},
        {truncated, "cut.jpg", "JPEG image truncated"},
        {empty, "empty.png", "not an image of a known type (PNG, JPEG, GIF or BMP)"},
        {huge, "huge.bmp", "larger than 512 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TakeLargestAllocation();
        const Result<EmbeddedImage> image = ReadTextureImage(c.path);
        EXPECT_LT(TakeLargestAllocation(), 4096u);
        ASSERT_FALSE(image.Ok());
        const Fault& fault = image.Failure();
        EXPECT_EQ(fault.kind, FaultKind::TextureUnreadable);
        if (c.text.size() > 2 && c.text.compare(c.text.size() - 2, 2, ": ") == 0) {
            EXPECT_EQ(fault.text.substr(0, c.text.size()), c.text);
            EXPECT_GT(fault.text.size(), c.text.size());
        } else {
            EXPECT_EQ(fault.text, c.text);
        }
        EXPECT_EQ(fault.path, c.path);
        EXPECT_EQ(fault.details, std::vector<std::string>{c.name});
    }
}

}  // namespace
