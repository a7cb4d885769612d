// The structure of an image is read without decoding it: its size as the codec will see it,
// and whether it is cut short or damaged. Each image is made in memory, then cut or altered.
#include "ImageStructure.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ImageCodec.h"
#include "TestImages.h"

namespace {

using Defect = ImageStructure::Defect;

struct Sample {
    const char* name;
    std::string bytes;
    ImageType type;
    int64_t width, height;
    std::size_t end;  // the length after which nothing more is read
};

// Good images of every type and kind the texture chooser takes, and where each one ends.
std::vector<Sample> GoodSamples() {
    std::vector<Sample> samples;
    for (int channels = 1; channels <= 4; ++channels) {
        const std::string png = PngImage(5, 3, channels);
        samples.push_back({"PNG", png, ImageType::Png, 5, 3, png.size()});
    }
    const std::string jpeg = JpegImage(7, 5);
    samples.push_back({"JPEG", jpeg, ImageType::Jpeg, 7, 5, jpeg.size()});
    // 5 pixels of 3 bytes: each row padded by one byte, the last one never read.
    const std::string bmp = BmpImage(5, 3);
    samples.push_back({"BMP 24-bit", bmp, ImageType::Bmp, 5, 3, bmp.size() - 1});
    // The trailer after the image is not read.
    const std::string gif = GifImage(9, 4);
    samples.push_back({"GIF", gif, ImageType::Gif, 9, 4, gif.size() - 1});
    // 3 pixels of 4 bits: 2 bytes a row, padded to 4.
    const std::string bmp4 = PaletteBmpImage(3, 2, 4, 16, 15);
    samples.push_back({"BMP 4-bit", bmp4, ImageType::Bmp, 3, 2, bmp4.size() - 2});
    const std::string bmp1 = PaletteBmpImage(9, 2, 1, 2, 1, 124, true);
    samples.push_back({"BMP 1-bit top down", bmp1, ImageType::Bmp, 9, 2, bmp1.size() - 2});
    const std::string bmp8 = PaletteBmpImage(4, 3, 8, 5, 4, 108);
    samples.push_back({"BMP 8-bit", bmp8, ImageType::Bmp, 4, 3, bmp8.size()});
    return samples;
}

TEST(ImageStructure, ReadsTheSizeTheCodecReads) {
    for (const Sample& s : GoodSamples()) {
        SCOPED_TRACE(s.name);
        const ImageStructure structure = ReadImageStructure(s.bytes);
        EXPECT_EQ(structure.type, s.type);
        EXPECT_EQ(structure.width, s.width);
        EXPECT_EQ(structure.height, s.height);
        EXPECT_EQ(structure.defect, Defect::None) << structure.damage;
        int width = 0, height = 0, channels = 0;
        ASSERT_TRUE(stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(s.bytes.data()),
                                          static_cast<int>(s.bytes.size()), &width, &height,
                                          &channels));
        EXPECT_EQ(width, s.width);
        // The codec's header reader keeps the sign of a BMP's height; its decoder does not.
        EXPECT_EQ(std::abs(height), s.height);
    }
}

TEST(ImageStructure, EveryCutBeforeTheEndIsTruncated) {
    for (const Sample& s : GoodSamples()) {
        SCOPED_TRACE(s.name);
        // Shorter than the signature is no known type; from there on, cut short.
        const std::size_t signature = s.type == ImageType::Png    ? 8
                                      : s.type == ImageType::Jpeg ? 3
                                      : s.type == ImageType::Gif  ? 6
                                                                  : 2;
        for (std::size_t length = 0; length < s.end; ++length) {
            const ImageStructure cut =
                ReadImageStructure(std::string_view(s.bytes).substr(0, length));
            if (length < signature) {
                EXPECT_EQ(cut.type, ImageType::Unknown) << length;
                continue;
            }
            EXPECT_EQ(cut.type, s.type) << length;
            EXPECT_EQ(cut.defect, Defect::Truncated) << length << " " << cut.damage;
        }
        EXPECT_EQ(ReadImageStructure(std::string_view(s.bytes).substr(0, s.end)).defect,
                  Defect::None);
    }
}

TEST(ImageStructure, SizesAreReadWhateverTheyClaim) {
    std::string gif = GifImage(1, 1).substr(0, 35);
    PutLittle16(gif, 6, 23000);
    PutLittle16(gif, 8, 23000);
    std::string bmp = BmpImage(1, 1).substr(0, 54);
    PutLittle32(bmp, 18, 23000);
    PutLittle32(bmp, 22, 23000);
    std::string bmpLowest = bmp;
    PutLittle32(bmpLowest, 22, 0x80000000u);  // the lowest 32-bit height, top down
    std::string png = PngImage(1, 1, 3);
    PutBig32(png, 16, 0xFFFFFFFFu);
    std::string jpeg = JpegImage(1, 1);
    const std::size_t frame = jpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    jpeg[frame + 5] = jpeg[frame + 6] = '\xFF';  // 65535 lines
    const struct {
        const char* name;
        std::string bytes;
        int64_t width, height;
        Defect defect;
    } cases[] = {
        {"GIF of 35 bytes", gif, 23000, 23000, Defect::Truncated},
        {"BMP of 54 bytes", bmp, 23000, 23000, Defect::Truncated},
        {"BMP lowest height", bmpLowest, 23000, int64_t{1} << 31, Defect::Truncated},
        {"PNG widest", png, 0xFFFFFFFFll, 1, Defect::Damaged},  // its CRC no longer matches
        {"JPEG tallest", jpeg, 1, 65535, Defect::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageStructure structure = ReadImageStructure(c.bytes);
        EXPECT_EQ(structure.width, c.width);
        EXPECT_EQ(structure.height, c.height);
        EXPECT_EQ(structure.defect, c.defect) << structure.damage;
    }
}

TEST(ImageStructure, DamageIsNamed) {
    const std::string png = PngImage(4, 4, 3);
    const std::size_t idat = png.find("IDAT");
    std::string pngFlipped = png;
    pngFlipped[idat + 6] = static_cast<char>(pngFlipped[idat + 6] ^ 1);
    // An ancillary chunk's CRC is not checked: decoders drop such a chunk and go on.
    std::string ancillary = PngChunk("tEXt", std::string("a\0b", 3));
    ancillary.back() = static_cast<char>(ancillary.back() ^ 1);
    const std::string pngAncillary = png.substr(0, 33) + ancillary + png.substr(33);
    const std::string pngNoHeader = png.substr(0, 8) + PngChunk("IDAT", "x") + png.substr(33);
    const std::string sig("\x89PNG\r\n\x1a\n", 8);

    const std::string jpeg = JpegImage(4, 4);
    const std::size_t frame = jpeg.find("\xFF\xC0");
    const std::size_t scan = jpeg.find("\xFF\xDA");
    // The scan moved before the frame header: segments kept whole, in another order.
    const std::string jpegScanFirst =
        jpeg.substr(0, frame) + jpeg.substr(scan) + jpeg.substr(frame, scan - frame);
    // Bytes between segments and fill bytes before a marker are skipped, as decoders do.
    const std::string jpegJunk = jpeg.substr(0, 2) + "junk\xFF\xFF" + jpeg.substr(2);

    const std::string gif = GifImage(3, 3);
    const std::size_t image = gif.find(',', 13);
    const std::string gifNoImage = gif.substr(0, image) + ";";
    std::string gifSmaller = gif;
    PutLittle16(gifSmaller, image + 5, 2);  // the image 2 pixels wide on a screen of 3
    std::string gifMoved = gif;
    PutLittle16(gifMoved, image + 3, 1);  // the image a row down
    const std::string gifUnknown = gif.substr(0, image) + "?" + gif.substr(image);

    const std::string bmp = BmpImage(3, 3);
    std::string bmpOs2Big = bmp;
    PutLittle32(bmpOs2Big, 14, 64);
    std::string bmpRle = PaletteBmpImage(3, 3, 8, 4, 1);
    PutLittle32(bmpRle, 30, 1);
    std::string bmpInside = bmp;
    PutLittle32(bmpInside, 10, 50);
    std::string bmpNegative = bmp;
    PutLittle32(bmpNegative, 18, 0xFFFFFFFDu);
    std::string bmpNoPalette = PaletteBmpImage(3, 3, 8, 0, 0);

    const struct {
        const char* name;
        std::string bytes;
        const char* damage;  // nullptr: whole
    } cases[] = {
        {"PNG IDAT flipped", pngFlipped, "chunk IDAT does not match its CRC"},
        {"PNG ancillary CRC", pngAncillary, nullptr},
        {"PNG without IHDR", pngNoHeader, "its first chunk is not IHDR"},
        {"PNG garbage", sig + std::string(40, 'x'), "its first chunk is not IHDR"},
        {"JPEG scan first", jpegScanFirst, "a scan comes before its frame header"},
        {"JPEG only markers", std::string("\xFF\xD8\xFF\xD9", 4), "it has no frame header"},
        {"JPEG junk", jpegJunk, nullptr},
        {"GIF without image", gifNoImage, "it ends before its first image"},
        {"GIF unknown block", gifUnknown, "it has a block of unknown kind"},
        {"GIF image smaller", gifSmaller, "its first image does not fill its screen"},
        {"GIF image moved", gifMoved, "its first image does not fill its screen"},
        {"BMP header of 64", bmpOs2Big, "its info header of 64 bytes is not supported"},
        {"BMP RLE", bmpRle, "its compression 1 is not supported"},
        {"BMP offset", bmpInside, "its pixel data would start inside its header"},
        {"BMP negative width", bmpNegative, "its width is negative"},
        {"BMP no palette", bmpNoPalette, "its palette does not hold 1 to 256 colours"},
        {"BMP 8-bit index", PaletteBmpImage(3, 3, 8, 4, 4),
         "a pixel names a colour that its palette does not hold"},
        {"BMP 8-bit last index", PaletteBmpImage(3, 3, 8, 4, 3), nullptr},
        {"BMP 4-bit index", PaletteBmpImage(3, 1, 4, 3, 3),
         "a pixel names a colour that its palette does not hold"},
        {"BMP 1-bit index", PaletteBmpImage(9, 1, 1, 1, 1),
         "a pixel names a colour that its palette does not hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageStructure structure = ReadImageStructure(c.bytes);
        if (!c.damage) {
            EXPECT_EQ(structure.defect, Defect::None) << structure.damage;
            continue;
        }
        EXPECT_EQ(structure.defect, Defect::Damaged);
        EXPECT_EQ(structure.damage, c.damage);
    }
}

TEST(ImageStructure, PaddingIsNotReadForColours) {
    // The unused low nibble of a row's last byte and the bits after the ninth pixel may hold
    // anything: no decoder reads them.
    std::string bmp4 = PaletteBmpImage(3, 1, 4, 2, 1);
    const std::size_t rows = bmp4.size() - 4;
    bmp4[rows + 1] = static_cast<char>(bmp4[rows + 1] | 0x0F);
    bmp4[rows + 2] = '\xFF';
    std::string bmp1 = PaletteBmpImage(9, 1, 1, 1, 0);
    bmp1[bmp1.size() - 3] = '\x7F';
    for (const std::string* bytes : {&bmp4, &bmp1}) {
        const ImageStructure structure = ReadImageStructure(*bytes);
        EXPECT_EQ(structure.defect, Defect::None) << structure.damage;
    }
}

TEST(ImageStructure, ChunkCrcIsPngs) {
    // The CRC every PNG file closes with: that of an empty IEND chunk.
    EXPECT_EQ(PngChunkCrc(reinterpret_cast<const unsigned char*>("IEND"), 4), 0xAE426082u);
}

TEST(ImageStructure, OtherBytesAreNoImage) {
    for (const char* bytes : {"", "hello", "GIF90a", "\x89PNG", "P6\n1 1\n255\n"}) {
        EXPECT_EQ(ReadImageStructure(bytes).type, ImageType::Unknown) << bytes;
    }
}

}  // namespace
