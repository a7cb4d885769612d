/*
 * Makes small image files as byte strings, so that tests can cut or alter them at known offsets.
 * PNG, JPEG and 24-bit BMP images go from Pattern through stb's encoders, whose output Append
 * collects. GIF and palette BMP files are laid out by hand, with the Put helpers overwriting
 * fields in space already allocated. PngChunk frames any type and data with a matching length and
 * CRC, even when the content is not a valid image.
 */
#include "TestImages.h"

#include <stb_image_write.h>

#include <vector>

#include "ImageCodec.h"

namespace {

// The context is the string being built. Each call adds to its end, since an encoder may deliver a
// file in several pieces.
void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

std::vector<unsigned char> Pattern(int width, int height, int channels) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * channels);
    // k * 37 alone would repeat every 256 bytes; the k / 7 term shifts each repeat. Byte 7 is 259
    // + 1 = 260, stored as 4.
    for (std::size_t k = 0; k < pixels.size(); ++k)
        pixels[k] = static_cast<unsigned char>((k * 37 + k / 7) & 0xFF);
    return pixels;
}

}  // namespace

std::string PngImage(int width, int height, int channels) {
    std::string bytes;
    const std::vector<unsigned char> pixels = Pattern(width, height, channels);
    stbi_write_png_to_func(Append, &bytes, width, height, channels, pixels.data(),
                           width * channels);
    return bytes;
}

std::string JpegImage(int width, int height) {
    std::string bytes;
    const std::vector<unsigned char> pixels = Pattern(width, height, 3);
    stbi_write_jpg_to_func(Append, &bytes, width, height, 3, pixels.data(), 90);
    return bytes;
}

std::string BmpImage(int width, int height) {
    std::string bytes;
    const std::vector<unsigned char> pixels = Pattern(width, height, 3);
    stbi_write_bmp_to_func(Append, &bytes, width, height, 3, pixels.data());
    return bytes;
}

std::string GifImage(int width, int height) {
    std::string gif = "GIF89a";
    gif += std::string(7, '\0');
    PutLittle16(gif, 6, static_cast<uint32_t>(width));
    PutLittle16(gif, 8, static_cast<uint32_t>(height));
    gif[10] = '\x80';  // a global table of two colours
    // The explicit lengths here and below keep the zero bytes, at which a plain literal would end.
    gif += std::string("\xff\xff\xff\x00\x00\x00", 6);
    gif += std::string("!\xf9\x04\x00\x00\x00\x00\x00", 8);
    std::string descriptor(10, '\0');
    descriptor[0] = ',';
    PutLittle16(descriptor, 5, static_cast<uint32_t>(width));
    PutLittle16(descriptor, 7, static_cast<uint32_t>(height));
    gif += descriptor;
    // Minimum code size 2: clear (4), then every pixel colour 0 as its own 3-bit code, then
    // end (5). Codes are packed from the lowest bit up. The decoder adds a table entry for
    // each code after the first, and widens its codes to 4 bits at the third: a clear after
    // every two pixels keeps them at 3.
    std::string data;
    uint32_t bits = 0, count = 0;
    auto put = [&](uint32_t code) {
        bits |= code << count;
        count += 3;
        while (count >= 8) {
            data += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    const long pixels = static_cast<long>(width) * height;
    for (long k = 0; k < pixels; ++k) {
        if (k % 2 == 0) put(4);
        put(0);
    }
    put(5);
    // The last bits go out as a partly filled byte. For one pixel the codes 4, 0, 5 make 9 bits,
    // 0x144: put emits 0x44 and this line adds 0x01.
    if (count > 0) data += static_cast<char>(bits & 0xFF);
    gif += '\x02';
    // A block's size is held in one byte, so the code stream is split at 255 bytes; the zero size
    // after the loop ends the list.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        gif += static_cast<char>(block.size());
        gif += block;
    }
    gif += '\0';
    gif += ';';
    return gif;
}

std::string PaletteBmpImage(int width, int height, int bitsPerPixel, int paletteSize, int index,
                            int headerSize, bool topDown) {
    // Rows are rounded up to whole 32-bit words: 9 pixels of 1 bit give (9 + 31) / 32 * 4 = 4
    // bytes, and 9 pixels of 8 bits give 12.
    const uint32_t stride = (static_cast<uint32_t>(width) * bitsPerPixel + 31) / 32 * 4;
    const uint32_t offset = 14 + headerSize + 4 * paletteSize;
    // Zero filling matters: header fields not set below stay 0, among them the compression at
    // offset 30, and the pixel loop can OR its bits in.
    std::string bmp(offset + stride * height, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    PutLittle32(bmp, 2, static_cast<uint32_t>(bmp.size()));
    PutLittle32(bmp, 10, offset);
    PutLittle32(bmp, 14, static_cast<uint32_t>(headerSize));
    PutLittle32(bmp, 18, static_cast<uint32_t>(width));
    // A negative height wraps to its two's complement, -2 to 0xFFFFFFFE. The pixel loop needs no
    // top-down case because all rows are alike.
    PutLittle32(bmp, 22, static_cast<uint32_t>(topDown ? -height : height));
    PutLittle16(bmp, 26, 1);
    PutLittle16(bmp, 28, static_cast<uint32_t>(bitsPerPixel));
    PutLittle32(bmp, 46, static_cast<uint32_t>(paletteSize));
    for (int k = 0; k < paletteSize; ++k) {
        bmp[14 + headerSize + 4 * k] = static_cast<char>(k);
        bmp[14 + headerSize + 4 * k + 1] = static_cast<char>(255 - k);
        bmp[14 + headerSize + 4 * k + 2] = static_cast<char>(k * 3);
    }
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            const uint32_t bit = static_cast<uint32_t>(x) * bitsPerPixel;
            const std::size_t at = offset + stride * row + bit / 8;
            // The leftmost pixel takes the highest bits. With 4 bits, pixel 0 shifts by 4 and
            // pixel 1 by 0; with 1 bit, pixel 8 opens the next byte at shift 7. The index must fit
            // in bitsPerPixel or it spills into its neighbour, but it may lie beyond the palette,
            // as tests of bad indices need.
            const uint32_t shift = 8 - bitsPerPixel - bit % 8;
            bmp[at] = static_cast<char>(static_cast<unsigned char>(bmp[at]) | index << shift);
        }
    }
    return bmp;
}

// Overwrites in place, so bytes must already reach past at + 1. Only the low 16 bits are kept:
// 23000 (0x59D8) is stored as D8 59.
void PutLittle16(std::string& bytes, std::size_t at, uint32_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

void PutLittle32(std::string& bytes, std::size_t at, uint32_t value) {
    PutLittle16(bytes, at, value & 0xFFFF);
    PutLittle16(bytes, at + 2, value >> 16);
}

void PutBig32(std::string& bytes, std::size_t at, uint32_t value) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>(value >> (24 - 8 * k) & 0xFF);
}

std::string PngChunk(const std::string& type, const std::string& data) {
    std::string chunk(4, '\0');
    PutBig32(chunk, 0, static_cast<uint32_t>(data.size()));
    chunk += type + data;
    std::string crc(4, '\0');
    // The CRC covers type and data but not the length, hence the 4 bytes skipped. The length
    // counts the data alone, so an empty IEND chunk has length 0 and is 12 bytes long.
    PutBig32(
        crc, 0,
        PngChunkCrc(reinterpret_cast<const unsigned char*>(chunk.data() + 4), chunk.size() - 4));
    return chunk + crc;
}
