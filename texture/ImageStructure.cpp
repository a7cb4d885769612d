#include "ImageStructure.h"

#include <cstring>

#include "ImageCodec.h"

namespace {

using Defect = ImageStructure::Defect;

// Every read below is checked against the end first; these take offsets known to be inside.
uint32_t Byte(std::string_view b, std::size_t at) {
    return static_cast<unsigned char>(b[at]);
}
uint32_t BigEndian16(std::string_view b, std::size_t at) {
    return Byte(b, at) << 8 | Byte(b, at + 1);
}
uint32_t BigEndian32(std::string_view b, std::size_t at) {
    return BigEndian16(b, at) << 16 | BigEndian16(b, at + 2);
}
uint32_t LittleEndian16(std::string_view b, std::size_t at) {
    return Byte(b, at) | Byte(b, at + 1) << 8;
}
uint32_t LittleEndian32(std::string_view b, std::size_t at) {
    return LittleEndian16(b, at) | LittleEndian16(b, at + 2) << 16;
}

bool StartsWith(std::string_view bytes, std::string_view signature) {
    return bytes.substr(0, signature.size()) == signature;
}

// Whether count bytes from at are inside bytes (at itself may be anywhere).
bool Holds(std::string_view bytes, std::size_t at, uint64_t count) {
    return at <= bytes.size() && count <= bytes.size() - at;
}

ImageStructure Ended(ImageStructure s, Defect defect, std::string damage = {}) {
    s.defect = defect;
    s.damage = std::move(damage);
    return s;
}

// PNG: signature, then chunks of length, type, data and CRC; IHDR first, IEND last.
ImageStructure ReadPng(std::string_view b) {
    ImageStructure s;
    s.type = ImageType::Png;
    std::size_t at = 8;
    for (bool first = true;; first = false) {
        if (!Holds(b, at, 8)) return Ended(s, Defect::Truncated);
        const uint32_t length = BigEndian32(b, at);
        const std::string_view type = b.substr(at + 4, 4);
        if (first) {
            if (type != "IHDR" || length != 13)
                return Ended(s, Defect::Damaged, "its first chunk is not IHDR");
            if (Holds(b, at + 8, 8)) {
                s.width = BigEndian32(b, at + 8);
                s.height = BigEndian32(b, at + 12);
            }
        }
        // PNG allows lengths below 2^31; four less keeps type and data within PngChunkCrc's.
        if (length > 0x7FFFFFFBu)
            return Ended(s, Defect::Damaged, "chunk " + std::string(type) + " is too long");
        if (!Holds(b, at + 8, uint64_t{length} + 4)) return Ended(s, Defect::Truncated);
        // Bit 5 of the first letter clear (upper case): a chunk a decoder may not skip, and
        // whose damage it refuses.
        const bool critical = (Byte(b, at + 4) & 0x20) == 0;
        if (critical && PngChunkCrc(reinterpret_cast<const unsigned char*>(b.data() + at + 4),
                                    length + 4) != BigEndian32(b, at + 8 + length)) {
            return Ended(s, Defect::Damaged,
                         "chunk " + std::string(type) + " does not match its CRC");
        }
        if (type == "IEND") return s;
        at += 12 + std::size_t{length};
    }
}

bool IsFrameHeader(uint32_t marker) {
    // SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// JPEG: markers, each a segment with a length but SOI, EOI, RSTn and TEM; after a scan header
// (SOS), entropy-coded data in which 0xFF is followed by 0x00 (a stuffed byte) or RSTn.
ImageStructure ReadJpeg(std::string_view b) {
    ImageStructure s;
    s.type = ImageType::Jpeg;
    bool framed = false;
    std::size_t at = 2;
    for (;;) {
        // Bytes before a marker are skipped, as decoders do (they only warn of them); so are
        // the fill bytes 0xFF before a marker's code.
        while (at < b.size() && Byte(b, at) != 0xFF) ++at;
        while (at < b.size() && Byte(b, at) == 0xFF) ++at;
        if (at >= b.size()) return Ended(s, Defect::Truncated);
        const uint32_t marker = Byte(b, at++);
        if (marker == 0xD9) {
            if (!framed) return Ended(s, Defect::Damaged, "it has no frame header");
            return s;
        }
        if ((marker >= 0xD0 && marker <= 0xD8) || marker == 0x01 || marker == 0x00) continue;
        if (!Holds(b, at, 2)) return Ended(s, Defect::Truncated);
        const uint32_t length = BigEndian16(b, at);
        if (length < 2) return Ended(s, Defect::Damaged, "a segment is shorter than its length");
        if (IsFrameHeader(marker) && !framed) {
            // Length, precision, then the number of lines and of samples a line.
            framed = true;
            if (length < 7) return Ended(s, Defect::Damaged, "its frame header is too short");
            if (Holds(b, at, 7)) {
                s.height = BigEndian16(b, at + 3);
                s.width = BigEndian16(b, at + 5);
            }
        }
        if (!Holds(b, at, length)) return Ended(s, Defect::Truncated);
        at += length;
        if (marker != 0xDA) continue;
        if (!framed) return Ended(s, Defect::Damaged, "a scan comes before its frame header");
        // The entropy-coded data runs to the next marker that is not RSTn.
        for (;;) {
            const void* found = std::memchr(b.data() + at, 0xFF, b.size() - at);
            if (!found) return Ended(s, Defect::Truncated);
            at = static_cast<std::size_t>(static_cast<const char*>(found) - b.data());
            if (at + 1 >= b.size()) return Ended(s, Defect::Truncated);
            const uint32_t next = Byte(b, at + 1);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                at += 2;
            } else if (next == 0xFF) {
                at += 1;  // a fill byte; the marker's code follows the last one
            } else {
                break;
            }
        }
    }
}

// GIF sub-blocks from at: a length byte, that many bytes, ..., a length of zero. Returns the
// offset after the zero, or 0 when the file ends first.
std::size_t SkipSubBlocks(std::string_view b, std::size_t at) {
    for (;;) {
        if (at >= b.size()) return 0;
        const uint32_t length = Byte(b, at++);
        if (length == 0) return at;
        if (!Holds(b, at, length)) return 0;
        at += length;
    }
}

// GIF: header, logical screen, global colour table, then extensions until the first image,
// whose descriptor, local colour table and data sub-blocks end what a decoder reads of it.
ImageStructure ReadGif(std::string_view b) {
    ImageStructure s;
    s.type = ImageType::Gif;
    if (!Holds(b, 0, 13)) {
        if (Holds(b, 0, 10)) {
            s.width = LittleEndian16(b, 6);
            s.height = LittleEndian16(b, 8);
        }
        return Ended(s, Defect::Truncated);
    }
    s.width = LittleEndian16(b, 6);
    s.height = LittleEndian16(b, 8);
    const uint32_t flags = Byte(b, 10);
    std::size_t at = 13;
    if (flags & 0x80) at += 3u << ((flags & 7) + 1);
    for (;;) {
        if (at >= b.size()) return Ended(s, Defect::Truncated);
        const uint32_t block = Byte(b, at);
        if (block == 0x21) {  // an extension: its label, then sub-blocks
            at = SkipSubBlocks(b, at + 2);
            if (at == 0) return Ended(s, Defect::Truncated);
        } else if (block == 0x2C) {  // the image: descriptor, colour table, code size, data
            if (!Holds(b, at, 11)) return Ended(s, Defect::Truncated);
            // A picture drawn on part of its screen would leave the rest to the background
            // colour; and a screen far larger than its image would cost a decoder a screen's
            // pixels for a few bytes.
            if (LittleEndian16(b, at + 1) != 0 || LittleEndian16(b, at + 3) != 0 ||
                LittleEndian16(b, at + 5) != s.width || LittleEndian16(b, at + 7) != s.height) {
                return Ended(s, Defect::Damaged, "its first image does not fill its screen");
            }
            const uint32_t imageFlags = Byte(b, at + 9);
            at += 10;
            if (imageFlags & 0x80) at += 3u << ((imageFlags & 7) + 1);
            at = SkipSubBlocks(b, at + 1);
            if (at == 0) return Ended(s, Defect::Truncated);
            return s;
        } else if (block == 0x3B) {
            return Ended(s, Defect::Damaged, "it ends before its first image");
        } else {
            return Ended(s, Defect::Damaged, "it has a block of unknown kind");
        }
    }
}

// BMP: file header (14 bytes), info header (its size first), colour masks and palette, then
// the pixel rows from the data offset on, each padded to four bytes.
ImageStructure ReadBmp(std::string_view b) {
    ImageStructure s;
    s.type = ImageType::Bmp;
    if (!Holds(b, 0, 18)) return Ended(s, Defect::Truncated);
    const uint32_t dataOffset = LittleEndian32(b, 10);
    const uint32_t headerSize = LittleEndian32(b, 14);
    uint32_t bitsPerPixel = 0;
    uint32_t compression = 0;
    if (headerSize == 12) {  // the OS/2 header: 16-bit sizes
        if (!Holds(b, 0, 26)) return Ended(s, Defect::Truncated);
        s.width = LittleEndian16(b, 18);
        s.height = LittleEndian16(b, 20);
        bitsPerPixel = LittleEndian16(b, 24);
    } else if (headerSize == 40 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
        if (!Holds(b, 0, 26)) return Ended(s, Defect::Truncated);
        s.width = static_cast<int32_t>(LittleEndian32(b, 18));
        const int64_t height = static_cast<int32_t>(LittleEndian32(b, 22));
        s.height = height < 0 ? -height : height;  // negative: the rows run top down
        if (!Holds(b, 0, 34)) return Ended(s, Defect::Truncated);
        bitsPerPixel = LittleEndian16(b, 28);
        compression = LittleEndian32(b, 30);
    } else {
        return Ended(
            s, Defect::Damaged,
            "its info header of " + std::to_string(headerSize) + " bytes is not supported");
    }
    if (s.width < 0) return Ended(s, Defect::Damaged, "its width is negative");
    // Only uncompressed rows (with colour masks or without) are read; RLE, JPEG and PNG ones are
    // not.
    if (compression != 0 && compression != 3)
        return Ended(s, Defect::Damaged,
                     "its compression " + std::to_string(compression) + " is not supported");
    // The masks of bit fields follow the two shorter Windows headers; the longer ones hold them.
    const uint64_t headersEnd =
        14 + uint64_t{headerSize} +
        (compression == 3 && (headerSize == 40 || headerSize == 56) ? 12 : 0);
    if (dataOffset < headersEnd)
        return Ended(s, Defect::Damaged, "its pixel data would start inside its header");
    // The palette lies between the headers and the pixel data; its length is counted from the
    // data offset, as the decoder counts it (for the OS/2 header, 24 bytes after the file
    // header rather than 12: the decoder's own rule).
    int64_t paletteLength = 0;
    if (bitsPerPixel < 16) {
        paletteLength = headerSize == 12 ? (int64_t{dataOffset} - 38) / 3
                                         : (int64_t{dataOffset} - 14 - headerSize) / 4;
        if (paletteLength < 1 || paletteLength > 256)
            return Ended(s, Defect::Damaged, "its palette does not hold 1 to 256 colours");
    }
    if (s.width == 0 || s.height == 0) return s;
    // Sizes are below 2^32 and bits below 2^16: the products fit.
    const uint64_t rowBits = static_cast<uint64_t>(s.width) * bitsPerPixel;
    const uint64_t stride = (rowBits + 31) / 32 * 4;
    const uint64_t rowBytes = (rowBits + 7) / 8;
    // The last row's padding is never read, so a file without it is whole.
    const uint64_t end = dataOffset + stride * static_cast<uint64_t>(s.height - 1) + rowBytes;
    if (end > b.size()) return Ended(s, Defect::Truncated);
    // A colour index beyond the palette would make the decoder read a palette entry the file
    // never set: the picture would differ from run to run. Each byte is looked up once in a
    // table of the bytes that hold such an index.
    if ((bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8) &&
        paletteLength < (int64_t{1} << bitsPerPixel)) {
        bool beyond[256];
        const uint32_t mask = (1u << bitsPerPixel) - 1;
        for (uint32_t v = 0; v < 256; ++v) {
            beyond[v] = false;
            for (uint32_t shift = 0; shift < 8; shift += bitsPerPixel)
                beyond[v] = beyond[v] || ((v >> shift) & mask) >= paletteLength;
        }
        // A row's last byte may be partly padding, which is not read: cleared, it names
        // colour 0, which every palette holds.
        const uint32_t lastBits = static_cast<uint32_t>(rowBits % 8);
        const uint32_t lastMask = lastBits ? (0xFF00u >> lastBits) & 0xFF : 0xFF;
        for (int64_t row = 0; row < s.height; ++row) {
            const std::size_t start = dataOffset + stride * static_cast<uint64_t>(row);
            for (std::size_t k = 0; k + 1 < rowBytes; ++k) {
                if (beyond[Byte(b, start + k)])
                    return Ended(s, Defect::Damaged,
                                 "a pixel names a colour that its palette does not hold");
            }
            if (beyond[Byte(b, start + rowBytes - 1) & lastMask])
                return Ended(s, Defect::Damaged,
                             "a pixel names a colour that its palette does not hold");
        }
    }
    return s;
}

}  // namespace

const char* ImageTypeName(ImageType type) {
    switch (type) {
        case ImageType::Png:
            return "PNG";
        case ImageType::Jpeg:
            return "JPEG";
        case ImageType::Gif:
            return "GIF";
        case ImageType::Bmp:
            return "BMP";
        case ImageType::Unknown:
            break;
    }
    return "unknown";
}

ImageStructure ReadImageStructure(std::string_view bytes) {
    if (StartsWith(bytes, "\x89PNG\r\n\x1a\n")) return ReadPng(bytes);
    if (StartsWith(bytes, "\xFF\xD8\xFF")) return ReadJpeg(bytes);
    if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return ReadGif(bytes);
    if (StartsWith(bytes, "BM")) return ReadBmp(bytes);
    return ImageStructure{};
}
