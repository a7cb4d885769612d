/*
 * Builds the inputs that the DEM tests read: XML documents, either small or in the markup of a
 * real download, and zip archives of them, returned as bytes. Tuple text made from a height
 * function or a step goes into a document, and documents go into an archive. The archives that
 * libzip writes pass through a temporary file that is read back and removed, while ManyMemberZip
 * lays out its bytes directly. Errors are reported as gtest failures, so the helpers belong inside
 * a running test. The temporary names rest on plain static counters, so two threads must not build
 * archives at once.
 */
#include "GsiTestFiles.h"

#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

std::string ReadTestData(const std::string& name) {
    // Binary mode keeps the CR LF line ends as they are on disk. A file that cannot be opened
    // fails the expectation and gives an empty string.
    std::ifstream in(std::string(GSI_TEST_DATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string GsiTempPath(const std::string& name) {
    // The process id keeps test processes that run side by side apart. Within one process the same
    // name gives the same path again, so callers that need several files must vary the name.
    // TempDir() has to end in a separator, since none is added here.
    return ::testing::TempDir() + "tarnquil-gsi-" + std::to_string(getpid()) + "-" + name;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // A failed ASSERT returns from this function but not from its caller, so the test goes on
    // unless it checks for the failure itself.
    ASSERT_NE(file, nullptr) << path;
    const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Closing flushes the buffered bytes, so a full disk may show up only here. The count is
    // compared afterwards so that a short write still closes the file.
    ASSERT_EQ(std::fclose(file), 0);
    ASSERT_EQ(written, bytes.size());
}

std::string DemXml(const DemXmlParts& parts) {
    // The grid envelope states the last index, not the count: 4 columns and 3 rows give "3 2".
    const std::string high = std::to_string(parts.cols - 1) + " " + std::to_string(parts.rows - 1);
    const std::string start = std::to_string(parts.startX) + " " + std::to_string(parts.startY);
    // The parts go in as they are, neither escaped nor checked against each other, so a test can
    // write a document that contradicts itself. The tuples must bring their own line ends, because
    // the closing tag follows them directly.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<Dataset xmlns:gml=\"http://www.opengis.net/gml/3.2\"\r\n"
           "\txmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\" gml:id=\"Dataset1\">\r\n"
           "\t<DEM gml:id=\"DEM001\">\r\n"
           "\t\t<type>" +
           parts.type +
           "</type>\r\n"
           "\t\t<mesh>" +
           parts.meshCode +
           "</mesh>\r\n"
           "\t\t<coverage gml:id=\"DEM001-3\">\r\n"
           "\t\t\t<gml:boundedBy><gml:Envelope srsName=\"fguuid:jgd2011.bl\">\r\n"
           "\t\t\t\t<gml:lowerCorner>" +
           parts.lowerCorner +
           "</gml:lowerCorner>\r\n"
           "\t\t\t\t<gml:upperCorner>" +
           parts.upperCorner +
           "</gml:upperCorner>\r\n"
           "\t\t\t</gml:Envelope></gml:boundedBy>\r\n"
           "\t\t\t<gml:gridDomain><gml:Grid dimension=\"2\" gml:id=\"DEM001-4\"><gml:limits>\r\n"
           "\t\t\t\t<gml:GridEnvelope><gml:low>0 0</gml:low><gml:high>" +
           high +
           "</gml:high></gml:GridEnvelope>\r\n"
           "\t\t\t</gml:limits></gml:Grid></gml:gridDomain>\r\n"
           "\t\t\t<gml:rangeSet><gml:DataBlock>\r\n"
           "<gml:tupleList>\r\n" +
           parts.tuples +
           "</gml:tupleList>\r\n"
           "\t\t\t</gml:DataBlock></gml:rangeSet>\r\n"
           "\t\t\t<gml:coverageFunction><gml:GridFunction>\r\n"
           "\t\t\t\t<gml:sequenceRule order=\"+x-y\">Linear</gml:sequenceRule>\r\n"
           "\t\t\t\t<gml:startPoint>" +
           start +
           "</gml:startPoint>\r\n"
           "\t\t\t</gml:GridFunction></gml:coverageFunction>\r\n"
           "\t\t</coverage>\r\n"
           "\t</DEM>\r\n"
           "</Dataset>\r\n";
}

// Adds up the offsets of each mesh level in seconds of arc. For 52387400 the south edge is 52 *
// 2400 + 7 * 300 + 0 * 30 = 126900, which is 35.25 degrees, and the west edge is (38 + 100) * 3600
// + 4 * 450 + 0 * 45 = 498600, which is 138.5 degrees.
MeshCorner MeshCornerOf(const std::string& meshCode) {
    // Nothing checks the code: it must hold digits and be at least four characters long.
    auto digit = [&](std::size_t k) { return meshCode[k] - '0'; };
    MeshCorner corner;
    corner.south = (digit(0) * 10 + digit(1)) * 2400.0;
    corner.west = (digit(2) * 10 + digit(3) + 100) * 3600.0;
    corner.height = 2400;
    corner.width = 3600;
    // An 8-digit code takes this step too, so the third level below adds to the second. This level
    // cuts the first mesh into 8 x 8 parts (2400 / 300, 3600 / 450).
    if (meshCode.size() >= 6) {
        corner.south += digit(4) * 300.0;
        corner.west += digit(5) * 450.0;
        corner.height = 300;
        corner.width = 450;
    }
    // The third level cuts the second into 10 x 10 parts, 30" high and 45" wide. The seventh digit
    // counts northwards and the eighth eastwards.
    if (meshCode.size() == 8) {
        corner.south += digit(6) * 30.0;
        corner.west += digit(7) * 45.0;
        corner.height = 30;
        corner.width = 45;
    }
    return corner;
}

namespace {

// Degrees with 9 decimals, the trailing zeros dropped, as the downloads write their corners.
std::string CornerDegrees(double seconds) {
    char text[64];
    // For example, 126930 seconds become "35.258333333".
    const auto end =
        std::to_chars(text, text + sizeof text, seconds / 3600.0, std::chars_format::fixed, 9);
    std::string degrees(text, end.ptr);
    while (degrees.back() == '0') degrees.pop_back();
    // A whole degree has lost its zeros down to the point, so "35.000000000" is "35." here and
    // ends as "35". The point also stops the loop above from eating the zero of a number such as
    // 140.
    if (degrees.back() == '.') degrees.pop_back();
    return degrees;
}

// The text between the first open and the following close, replaced.
void ReplaceBetween(std::string& text, const std::string& open, const std::string& close,
                    const std::string& with) {
    const std::size_t from = text.find(open);
    ASSERT_NE(from, std::string::npos) << open;
    // The close mark is looked for only after the open one, so an earlier close does no harm. Both
    // marks stay in the text, and a missing mark fails the test and leaves the text unchanged.
    const std::size_t to = text.find(close, from + open.size());
    ASSERT_NE(to, std::string::npos) << close;
    text.replace(from + open.size(), to - from - open.size(), with);
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty: it would be found at every
    // position and the loop would not end.
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

}  // namespace

std::string RealDemXml(RealProduct product, const std::string& meshCode, const std::string& tuples,
                       int startX, int startY) {
    const bool fine = product == RealProduct::Dem5A;
    std::string document =
        fine ? ReadTestData("FG-GML-5238-74-00-DEM5A-head.xml")
             : UnzipOnlyMember(ReadTestData("FG-GML-3926-76-DEM10B-20161001.zip"));
    // The code is replaced before the new corners and tuples go in, so digits in those that happen
    // to match it are left alone.
    ReplaceAll(document, fine ? "52387400" : "392676", meshCode);
    const MeshCorner corner = MeshCornerOf(meshCode);
    ReplaceBetween(document, "<gml:lowerCorner>", "</gml:lowerCorner>",
                   CornerDegrees(corner.south) + " " + CornerDegrees(corner.west));
    ReplaceBetween(document, "<gml:upperCorner>", "</gml:upperCorner>",
                   CornerDegrees(corner.south + corner.height) + " " +
                       CornerDegrees(corner.west + corner.width));
    ReplaceBetween(document, "<gml:startPoint>", "</gml:startPoint>",
                   std::to_string(startX) + " " + std::to_string(startY));
    // The open mark includes the line end, so the new tuples start on a line of their own. The
    // grid size in the markup is not touched, so the number of tuples is up to the caller.
    ReplaceBetween(document, "<gml:tupleList>\r\n", "</gml:tupleList>", tuples);
    return document;
}

std::string SurfaceTuples(const std::string& meshCode, int cols, int rows,
                          double (*metres)(double latitude, double longitude)) {
    const MeshCorner corner = MeshCornerOf(meshCode);
    std::string text;
    // The word and comma take 10 bytes in UTF-8 and the line end 2, which leaves 8 for a number
    // such as 1234.56. The cast comes first so that the product is not formed in int.
    text.reserve(static_cast<std::size_t>(cols) * rows * 20);
    for (int j = 0; j < rows; ++j) {
        // Row 0 is the northernmost, so the latitude falls as j grows. With 150 rows over 30" a
        // cell is 0.2" high, and the centre of row 0 lies 30 * 149.5 / 150 = 29.9" above the south
        // edge.
        const double latitude = corner.south + corner.height * (rows - j - 0.5) / rows;
        for (int i = 0; i < cols; ++i) {
            const double longitude = corner.west + corner.width * (i + 0.5) / cols;
            char number[32];
            const auto end =
                std::to_chars(number, number + sizeof number, metres(latitude, longitude),
                              std::chars_format::fixed, 2);
            text += "地表面,";
            // to_chars writes no terminating zero, so the text is taken up to the end it returns.
            text.append(number, end.ptr);
            text += "\r\n";
        }
    }
    return text;
}

std::string LandTuples(int n, double first, double step) {
    std::string text;
    for (int k = 0; k < n; ++k) {
        char number[32];
        // Each height is computed from k rather than summed up, so rounding errors do not pile up
        // along the list. A first of 1.5 and a step of 0.25 give 1.50, 1.75, 2.00.
        const auto end = std::to_chars(number, number + sizeof number, first + k * step,
                                       std::chars_format::fixed, 2);
        text += "地表面,";
        text.append(number, end.ptr);
        text += "\r\n";
    }
    return text;
}

InlandPoint InlandPointAt(int col, int row) {
    // The missing south-east tile, 45 x 30 points. With the 10 x 10 gap tested next it makes up
    // kInlandNoDataPoints, which must change along with these bounds. The four regions do not
    // overlap, so the order of the tests does not matter.
    if (row >= 30 && col >= 45) return InlandPoint::NoData;
    if (row >= 10 && row <= 19 && col <= 9) return InlandPoint::NoData;
    if (row >= 12 && row <= 14 && col >= 65 && col <= 67) return InlandPoint::Filled;
    if (row >= 54 && col < 45) return InlandPoint::Sea;
    return InlandPoint::Ground;
}

double InlandHeight(int col, int row) {
    // Sine times cosine stays within -1 and 1, which keeps the height between 70 and 175.
    const double h = 122.5 + 52.5 * std::sin(col / 9.0) * std::cos(row / 7.0);
    // Rounded to the two decimals the documents carry, so a test can compare a height it read with
    // this value.
    return std::round(h * 100.0) / 100.0;
}

std::string InlandMosaicZip() {
    struct Tile {
        const char* code;
        int firstCol;
        int firstRow;
        const char* lower;
        const char* upper;
    };
    // Code 52387410 lies north of 52387400, so it starts at row 0 and the other at row 30. The
    // corners are typed in by hand and must agree with the codes and with the first columns and
    // rows.
    const Tile tiles[] = {
        {"52387410", 0, 0, "35.258333333 138.5", "35.266666667 138.5125"},
        {"52387411", 45, 0, "35.258333333 138.5125", "35.266666667 138.525"},
        {"52387400", 0, 30, "35.25 138.5", "35.258333333 138.5125"},
    };
    std::vector<std::pair<std::string, std::string>> members;
    for (const Tile& tile : tiles) {
        DemXmlParts parts;
        parts.meshCode = tile.code;
        parts.cols = 45;
        parts.rows = 30;
        parts.lowerCorner = tile.lower;
        parts.upperCorner = tile.upper;
        for (int j = 0; j < 30; ++j) {
            for (int i = 0; i < 45; ++i) {
                const int col = tile.firstCol + i;
                const int row = tile.firstRow + j;
                // The points are classified by their place in the joined grid, not in the tile, so
                // the documents agree with InlandPointAt.
                switch (InlandPointAt(col, row)) {
                    case InlandPoint::Sea:
                        parts.tuples += "海水面,-9999.\r\n";
                        continue;
                    case InlandPoint::NoData:
                    // An enclosed gap is written just like an open one; the document does not tell
                    // them apart. The continue moves on to the next point, so only ground reaches
                    // the number below.
                    case InlandPoint::Filled:
                        parts.tuples += "データなし,-9999.\r\n";
                        continue;
                    case InlandPoint::Ground:
                        break;
                }
                char number[32];
                const auto end = std::to_chars(number, number + sizeof number,
                                               InlandHeight(col, row), std::chars_format::fixed, 2);
                parts.tuples += "地表面,";
                parts.tuples.append(number, end.ptr);
                parts.tuples += "\r\n";
            }
        }
        // Skipping six characters of the code leaves its last two digits, so 52387410 is named
        // FG-GML-5238-74-10-DEM5A-20161001.xml.
        members.emplace_back(
            std::string("FG-GML-5238-74-") + (tile.code + 6) + "-DEM5A-20161001.xml",
            DemXml(parts));
    }
    return ZipBytes(members);
}

std::string Utf16(std::string_view utf8, bool bigEndian, bool bom) {
    std::string out;
    auto put = [&](uint32_t unit) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    // The mark goes through put like other units, so its bytes come out as FE FF in big-endian and
    // FF FE in little-endian order.
    if (bom) put(0xFEFF);
    for (std::size_t k = 0; k < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[k]);
        // The lead byte alone decides the length, and the bytes after it are not checked. The
        // input must therefore be valid UTF-8 that does not end inside a character.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask strips the length bits from the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. E5 9C B0 starts as 5, becomes 0x15C and ends as 0x5730.
        uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t n = 1; n < length; ++n) point = point << 6 | (utf8[k + n] & 0x3F);
        k += length;
        // Points beyond 16 bits become a surrogate pair, ten bits in each half. For 0x1F600 the
        // rest is 0xF600, which gives D83D and DE00.
        if (point >= 0x10000) {
            put(0xD800 + ((point - 0x10000) >> 10));
            put(0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            put(point);
        }
    }
    return out;
}

namespace {

// The bytes of the file at path, which is then removed.
std::string TakeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The stream is still open here; on POSIX systems the name can go while the open file lives
    // on.
    std::remove(path.c_str());
    return bytes;
}

}  // namespace

std::string ZipBytes(const std::vector<std::pair<std::string, std::string>>& members,
                     bool fastest) {
    static int made = 0;
    const std::string path = GsiTempPath("archive-" + std::to_string(++made) + ".zip");
    // Clears away what an earlier process with the same id may have left behind.
    std::remove(path.c_str());
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    if (!archive) return {};
    for (const auto& [name, bytes] : members) {
        // The final 0 leaves the bytes in the caller's hands. libzip reads them only when the
        // archive is closed, so members must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        EXPECT_NE(source, nullptr);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0) << name;
        // A failed add returns -1, which would turn into a huge index in the cast.
        if (fastest && index >= 0) {
            EXPECT_EQ(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                               ZIP_CM_DEFLATE, 1),
                      0);
        }
    }
    // The packing and writing happen in this call, so the file can be read only after it.
    EXPECT_EQ(zip_close(archive), 0);
    return TakeFile(path);
}

std::string UnzipOnlyMember(const std::string& zipBytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The archive is read in place from zipBytes, without a copy, so the string must outlive the
    // archive.
    zip_source_t* source = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &error);
    EXPECT_NE(source, nullptr);
    if (!source) return {};
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    EXPECT_NE(archive, nullptr);
    if (!archive) {
        // A failed open leaves the source with the caller. After a successful open the archive
        // owns it, and zip_close frees it.
        zip_source_free(source);
        return {};
    }
    EXPECT_EQ(zip_get_num_entries(archive, 0), 1);
    zip_stat_t stat;
    std::string bytes;
    if (zip_stat_index(archive, 0, 0, &stat) == 0) {
        // The directory states the unpacked size, so the member is read in one call straight into
        // the string. A short read fails the expectation below.
        bytes.resize(stat.size);
        zip_file_t* member = zip_fopen_index(archive, 0, 0);
        EXPECT_NE(member, nullptr);
        if (member) {
            EXPECT_EQ(zip_fread(member, bytes.data(), bytes.size()),
                      static_cast<zip_int64_t>(bytes.size()));
            zip_fclose(member);
        }
    }
    zip_close(archive);
    return bytes;
}

namespace {

// Writes a GeneratedMember's bytes as libzip asks for them.
struct MemberStream {
    // Not owned: the member must live until the archive is closed.
    const GeneratedMember* member;
    // Position in head, fill and tail taken as one run of bytes.
    uint64_t offset = 0;
    // Has no initialiser, so zip_error_init must run before libzip gets the stream.
    zip_error_t error;

    uint64_t Size() const { return member->head.size() + member->fillBytes + member->tail.size(); }

    // Fills up to count bytes from the current offset and returns how many it wrote; 0 means the
    // end. With a head of 3, a fill of 10 and a tail of 2, reads of 8 return 8 (3 head, 5 fill),
    // then 7 (5 fill, 2 tail), then 0.
    zip_int64_t Read(char* out, uint64_t count) {
        const uint64_t begin = offset;
        const uint64_t headEnd = member->head.size();
        const uint64_t fillEnd = headEnd + member->fillBytes;
        uint64_t written = 0;
        while (written < count && offset < Size()) {
            if (offset < headEnd) {
                out[written] = member->head[offset];
            } else if (offset < fillEnd) {
                // Bounded by the room left in the buffer and by the fill left to write. Both are
                // above zero here, so the loop moves forward. The continue skips the single-byte
                // step below, since the run has already been counted.
                const uint64_t run = std::min(count - written, fillEnd - offset);
                std::memset(out + written, member->fill, run);
                written += run;
                offset += run;
                continue;
            } else {
                out[written] = member->tail[offset - fillEnd];
            }
            ++written;
            ++offset;
        }
        return static_cast<zip_int64_t>(offset - begin);
    }

    // libzip's entry point for a stream. The meaning of out and length depends on the command, and
    // -1 reports an error that ZIP_SOURCE_ERROR then fetches.
    static zip_int64_t Callback(void* data, void* out, zip_uint64_t length, zip_source_cmd_t cmd) {
        MemberStream& stream = *static_cast<MemberStream*>(data);
        switch (cmd) {
            case ZIP_SOURCE_OPEN:
                // Rewinds, so a source that is opened again delivers its bytes from the start.
                stream.offset = 0;
                return 0;
            case ZIP_SOURCE_READ:
                return stream.Read(static_cast<char*>(out), length);
            case ZIP_SOURCE_CLOSE:
            // Nothing to release: the streams belong to GeneratedZip.
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_STAT: {
                zip_stat_t* stat = static_cast<zip_stat_t*>(out);
                zip_stat_init(stat);
                stat->size = stream.Size();
                // Only the size is marked as known; the other fields keep the defaults from
                // zip_stat_init.
                stat->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&stream.error, out, length);
            case ZIP_SOURCE_SUPPORTS:
                // The -1 ends the argument list. Seeking is not offered, so the bytes are read
                // strictly forwards.
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                      ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                      ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&stream.error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }
};

}  // namespace

std::string GeneratedZip(const std::vector<GeneratedMember>& members) {
    static int made = 0;
    const std::string path = GsiTempPath("generated-" + std::to_string(++made) + ".zip");
    std::remove(path.c_str());
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    if (!archive) return {};
    // Sized once and never grown: libzip holds pointers to the elements until zip_close, and a
    // reallocation would leave them dangling.
    std::vector<MemberStream> streams(members.size());
    for (std::size_t k = 0; k < members.size(); ++k) {
        MemberStream& stream = streams[k];
        stream.member = &members[k];
        zip_error_init(&stream.error);
        zip_source_t* source = zip_source_function(archive, MemberStream::Callback, &stream);
        EXPECT_NE(source, nullptr);
        const zip_int64_t index =
            zip_file_add(archive, members[k].name.c_str(), source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0) << members[k].name;
        const zip_int32_t method = members[k].packing == Packing::Store     ? ZIP_CM_STORE
                                   : members[k].packing == Packing::Deflate ? ZIP_CM_DEFLATE
                                                                            : ZIP_CM_BZIP2;
        // Level 1 is the fastest for deflate and bzip2; stored members have no level. A libzip
        // without bzip2 fails here, so tests should ask CanPackBzip2 first.
        EXPECT_EQ(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method,
                                           method == ZIP_CM_STORE ? 0 : 1),
                  0);
        if (!members[k].password.empty()) {
            EXPECT_EQ(zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index),
                                              ZIP_EM_TRAD_PKWARE, members[k].password.c_str()),
                      0);
        }
    }
    // The members' bytes are generated during this call, through MemberStream::Callback. The
    // message is built only on failure, when zip_close has left the archive valid.
    EXPECT_EQ(zip_close(archive), 0) << zip_strerror(archive);
    return TakeFile(path);
}

namespace {

// The zip format's CRC-32 (reflected, polynomial 0xEDB88320), bit by bit: fixtures are small.
uint32_t Crc32(std::string_view data) {
    uint32_t crc = 0xFFFFFFFF;
    for (const char c : data) {
        crc ^= static_cast<unsigned char>(c);
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied only for a set bit. Empty data skips the loops and yields 0, the CRC of an
        // empty member.
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

void PutLittleEndian(std::string& bytes, uint64_t value, int size) {
    // Bits beyond size bytes are dropped without notice: 0x12345 in two bytes is written as 45 23.
    for (int k = 0; k < size; ++k) bytes += static_cast<char>(value >> (8 * k) & 0xFF);
}

}  // namespace

std::string ManyMemberZip(int count, const std::string& lastName, const std::string& last,
                          const std::string& firstName, const std::string& first) {
    std::string local;
    std::string central;
    auto add = [&](const std::string& name, const std::string& data) {
        const uint32_t crc = Crc32(data);
        // Taken before the member is appended: the directory needs the position where its local
        // header starts.
        const uint64_t offset = local.size();
        // Version, flags, method (stored), time, date, CRC, sizes, name length, extra length.
        auto common = [&](std::string& out) {
            // These 26 bytes are the same in both headers. The local one has them right after its
            // signature, the central one after the additional "made by" field.
            PutLittleEndian(out, 20, 2);
            PutLittleEndian(out, 0, 2);
            PutLittleEndian(out, 0, 2);
            PutLittleEndian(out, 0, 4);
            PutLittleEndian(out, crc, 4);
            // Packed and unpacked size are equal because the member is stored.
            PutLittleEndian(out, data.size(), 4);
            PutLittleEndian(out, data.size(), 4);
            PutLittleEndian(out, name.size(), 2);
            PutLittleEndian(out, 0, 2);
        };
        local += "PK\x03\x04";
        common(local);
        local += name + data;
        central += "PK\x01\x02";
        PutLittleEndian(central, 20, 2);  // made by
        common(central);
        PutLittleEndian(central, 0, 2);  // comment length
        PutLittleEndian(central, 0, 4);  // disk, internal attributes
        PutLittleEndian(central, 0, 4);  // external attributes
        PutLittleEndian(central, offset, 4);
        central += name;
    };
    // Without a firstName the data in first is ignored.
    if (!firstName.empty()) add(firstName, first);
    for (int k = 0; k < count; ++k) add(std::to_string(k), "");
    add(lastName, last);
    // The flag counts as 0 or 1, and the 1 stands for the last member. A count of 70000 without a
    // first member makes 70001, which the two-byte fields below keep as 4465.
    const uint64_t members = static_cast<uint64_t>(count) + 1 + !firstName.empty();
    std::string end = "PK\x05\x06";
    PutLittleEndian(end, 0, 4);
    PutLittleEndian(end, members, 2);
    PutLittleEndian(end, members, 2);
    // The size of the directory, then its offset. The offset equals the length of the local part
    // because the directory follows it directly. Both fields have four bytes, so the archive must
    // stay below 4 GiB.
    PutLittleEndian(end, central.size(), 4);
    PutLittleEndian(end, local.size(), 4);
    PutLittleEndian(end, 0, 2);
    return local + central + end;
}

bool CanPackBzip2() {
    // The 1 asks about compressing; support for unpacking alone would not be enough.
    return zip_compression_method_supported(ZIP_CM_BZIP2, 1) != 0;
}

uint64_t PackedSize(const std::string& zip, const std::string& name) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(zip.data(), zip.size(), 0, &error);
    // A source that could not be made ends in the same null check as an archive that could not be
    // opened.
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    EXPECT_NE(archive, nullptr);
    if (!archive) return 0;
    zip_stat_t stat;
    EXPECT_EQ(zip_stat(archive, name.c_str(), 0, &stat), 0) << name;
    // Closes the archive without writing anything and frees the source with it.
    zip_discard(archive);
    return stat.comp_size;
}
