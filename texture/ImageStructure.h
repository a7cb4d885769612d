#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The four image types a texture may be, told by their first bytes.
enum class ImageType { Unknown, Png, Jpeg, Gif, Bmp };

// What an image file's structure says about it, read without decoding a single pixel: its
// size, and whether every part that a decoder reads is there and sound.
struct ImageStructure {
    enum class Defect {
        None,       // every part a decoder reads is in the file
        Truncated,  // the file ends before the last part a decoder reads
        Damaged,    // a part is not what the type allows (damage says what)
    };

    ImageType type = ImageType::Unknown;
    // In pixels, as the header says, whatever they are (zero or beyond any limit); 0 when the
    // file ends before its header gives them.
    int64_t width = 0;
    int64_t height = 0;
    Defect defect = Defect::None;
    std::string damage;  // with Damaged: what is wrong, in a few words
};

// The name of type as a user knows it: "PNG", "JPEG", "GIF", "BMP" (Unknown: "unknown").
const char* ImageTypeName(ImageType type);

// Reads the type and size of the image in bytes and walks its structure as far as the codec
// reads it, allocating nothing and touching each byte at most once:
//   PNG   the size from IHDR (the first chunk); every chunk up to IEND is whole, and each
//         critical chunk (IHDR, PLTE, IDAT, IEND, ...) has its CRC right, as PNG decoders
//         require of them;
//   JPEG  the size from the first frame header (SOFn); every segment is whole, and the
//         entropy-coded data after each scan header runs into a marker, up to EOI;
//   GIF   the size of the logical screen (what the first image is drawn on, and what a
//         decoder allocates), which the first image must fill; every block up to the first
//         image's last data sub-block;
//   BMP   the size from the info header (the height's sign only gives the row order); the
//         pixel rows, as many as the size and bits per pixel need, from the data offset on.
// Bytes after those parts are ignored. Bytes of no type above give type Unknown.
ImageStructure ReadImageStructure(std::string_view bytes);
