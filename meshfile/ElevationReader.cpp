#include "ElevationReader.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "GridLayout.h"
#include "LeadingNumber.h"

namespace {

constexpr std::size_t kColsColumn = 23;
constexpr std::size_t kRowsColumn = 26;
constexpr std::size_t kLat1Column = 29;
constexpr std::size_t kLon1Column = 36;
constexpr std::size_t kLat2Column = 43;
constexpr std::size_t kLon2Column = 50;
constexpr std::size_t kFlagColumn = 225;
constexpr std::size_t kHeightColumn = 9;
constexpr std::size_t kHeightWidth = 5;
constexpr double kSeaBelow = -9000.0;  // tenths of a metre; -9000 itself is land

// Large enough that a whole record always fits after the unread rest is moved to the front,
// and that a 5 MB file takes well under a hundred reads.
constexpr std::size_t kChunkSize = 64 * 1024;
static_assert(kChunkSize > 2 * (kMaxRecordLength + 2), "a record must fit in the chunk");

// width characters of line from column on; what lies past the end of the line reads as blank.
std::string_view Field(std::string_view line, std::size_t column, std::size_t width) {
    if (column >= line.size()) return {};
    return line.substr(column, width);
}

// The value atof gives for field, limited to decimal spellings.
double ParseFixedDecimal(std::string_view field) {
    const char* p = field.data();
    const char* const end = p + field.size();
    const bool negative = SkipBlanksAndSign(p, end);
    // from_chars also takes "inf" and "nan", which are not heights; a number must start with a
    // digit or a decimal point (hexadecimal stops at its "x", as it reads "0").
    if (p == end || !(IsDigit(*p) || *p == '.')) return 0.0;
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(p, end, value, std::chars_format::general);
    if (r.ec != std::errc()) return 0.0;
    return negative ? -value : value;
}

// One height field as stored: kilometres, or the sea marker.
float HeightKm(std::string_view field) {
    const double tenths = ParseFixedDecimal(field);
    const double km = tenths * 0.0001;
    // Beyond float range the value counts as no number; NaN and infinity never enter the grid.
    if (!(std::fabs(km) <= FLT_MAX)) return 0.0f;
    if (tenths < kSeaBelow) return kNoHeightKm;
    return static_cast<float>(km);
}

constexpr int32_t kMaxCols = 999;

// The height of the field at column of line, as HeightKm gives it. Nearly every field is
// blanks, an optional minus and digits up to its end; reading those here, without slicing or
// from_chars, loads a full sheet 2.1 times faster (8.0 against 16.4 ms of CPU time,
// LoadLargestSheet against LoadDecimalSheet in bench/TerrainBench.cpp).
float HeightKmAt(std::string_view line, std::size_t column) {
    if (column + kHeightWidth <= line.size()) {
        const char* f = line.data() + column;
        std::size_t k = 0;
        while (k < kHeightWidth - 1 && f[k] == ' ') ++k;
        const bool negative = f[k] == '-';
        k += negative;
        const std::size_t first = k;
        int32_t value = 0;
        for (; k < kHeightWidth; ++k) {
            const unsigned digit = static_cast<unsigned char>(f[k]) - unsigned{'0'};
            if (digit > 9) break;
            value = value * 10 + static_cast<int32_t>(digit);
        }
        if (k == kHeightWidth && k > first) {
            const double tenths =
                negative ? -static_cast<double>(value) : static_cast<double>(value);
            if (tenths < kSeaBelow) return kNoHeightKm;
            return static_cast<float>(tenths * 0.0001);
        }
    }
    return HeightKm(Field(line, column, kHeightWidth));
}

// The heights of row j from line. The caller has checked the row against the grid.
void FillRow(TerrainGrid& grid, int32_t j, std::string_view line) {
    float* height = grid.Row(j);
    for (int32_t i = 0; i < grid.cols; ++i) {
        height[i] = HeightKmAt(line, kHeightColumn + kHeightWidth * static_cast<std::size_t>(i));
    }
}

// A degree-minute-second group (3, 2 and 2 characters) in whole seconds of arc.
int32_t ArcSeconds(std::string_view header, std::size_t column) {
    const int32_t degrees = ParseFixedInt(Field(header, column, 3), 3);
    const int32_t minutes = ParseFixedInt(Field(header, column + 3, 2), 2);
    const int32_t seconds = ParseFixedInt(Field(header, column + 5, 2), 2);
    return (degrees * 60 + minutes) * 60 + seconds;
}

// What the line reader found.
enum class LineStatus {
    Line,       // a line was read
    End,        // the stream has ended
    TooLong,    // the lines so far take more bytes than any file of the format holds
    ReadError,  // the stream reported an error
};

// Splits a stream into lines without copying them: a line is a view into one chunk that is
// refilled with large freads. A line longer than a record is cut and its rest skipped, so it
// never turns into a second line. No more than kMaxFileLength bytes (and one chunk ahead) are
// ever read, so an endless stream without line ends cannot hold the reader.
class LineReader {
  public:
    // Reads head (bytes already taken from the stream, at most kChunkSize) before the rest of
    // stream.
    LineReader(std::FILE* stream, std::string_view head) : stream_(stream) {
        end_ = head.size() < kChunkSize ? head.size() : kChunkSize;
        if (end_ > 0) std::memcpy(chunk_, head.data(), end_);
    }

    // The next line without its LF or CR LF, cut to kMaxRecordLength. The view stays valid
    // until the next call.
    LineStatus Next(std::string_view& line) {
        for (;;) {
            if (failed_) return LineStatus::ReadError;
            const char* first = chunk_ + begin_;
            const std::size_t available = end_ - begin_;
            if (const void* lf = std::memchr(first, '\n', available)) {
                const std::size_t length =
                    static_cast<std::size_t>(static_cast<const char*>(lf) - first);
                begin_ += length + 1;
                if (!Consume(length + 1)) return LineStatus::TooLong;
                line = Trimmed(first, length);
                return LineStatus::Line;
            }
            // More than a record and a CR without a line feed: the line is too long.
            if (available > kMaxRecordLength + 1) {
                std::memcpy(cut_, first, kMaxRecordLength);
                const LineStatus skipped = SkipPastLineEnd();
                if (skipped != LineStatus::Line) return skipped;
                line = std::string_view(cut_, kMaxRecordLength);
                return LineStatus::Line;
            }
            if (atEnd_) {
                if (available == 0) return LineStatus::End;
                begin_ = end_;
                if (!Consume(available)) return LineStatus::TooLong;
                line = Trimmed(first, available);
                return LineStatus::Line;
            }
            Refill();
        }
    }

  private:
    static std::string_view Trimmed(const char* first, std::size_t length) {
        if (length > 0 && first[length - 1] == '\r') --length;
        return std::string_view(first, length < kMaxRecordLength ? length : kMaxRecordLength);
    }

    // Counts bytes taken as lines; false once they exceed what a file of the format holds.
    bool Consume(std::size_t count) {
        consumed_ += count;
        return consumed_ <= kMaxFileLength;
    }

    // Moves the unread rest to the front and appends what the stream gives.
    void Refill() {
        const std::size_t available = end_ - begin_;
        std::memmove(chunk_, chunk_ + begin_, available);
        begin_ = 0;
        end_ = available;
        const std::size_t wanted = kChunkSize - end_;
        const std::size_t got = std::fread(chunk_ + end_, 1, wanted, stream_);
        end_ += got;
        if (got < wanted) {
            // fread gives less only at the end of the stream or on an error.
            if (std::ferror(stream_)) failed_ = true;
            if (got == 0) atEnd_ = true;
        }
    }

    // Drops the chunk (which holds no line feed) and reads on until one is found; Line when
    // the line has ended (at a line feed or at the end of the stream).
    LineStatus SkipPastLineEnd() {
        for (;;) {
            const bool fits = Consume(end_ - begin_);
            begin_ = end_;
            if (!fits) return LineStatus::TooLong;
            if (failed_) return LineStatus::ReadError;
            if (atEnd_) return LineStatus::Line;
            Refill();
            if (failed_) return LineStatus::ReadError;
            if (const void* lf = std::memchr(chunk_, '\n', end_)) {
                begin_ = static_cast<std::size_t>(static_cast<const char*>(lf) - chunk_) + 1;
                return Consume(begin_) ? LineStatus::Line : LineStatus::TooLong;
            }
        }
    }

    std::FILE* stream_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t consumed_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
    char chunk_[kChunkSize];
    char cut_[kMaxRecordLength];
};

// The system's reason for a read error, captured before anything else can change errno.
std::error_code ReadError() {
    return std::error_code(errno ? errno : EIO, std::generic_category());
}

// The fault of a load that ended at a line.
Fault Failure(LineStatus status) {
    switch (status) {
        case LineStatus::TooLong:
            return MakeFault(FaultKind::TooLarge, "line longer than any elevation mesh file");
        case LineStatus::ReadError:
            return SystemFault(FaultKind::CannotRead, "cannot read", ReadError());
        case LineStatus::End:
        case LineStatus::Line:
            break;
    }
    return MakeFault(FaultKind::BadContent, "file ends before its last row");
}

}  // namespace

// LeadingInt clamps to the int range, which is the int32 range the contract promises.
static_assert(INT_MIN == INT32_MIN && INT_MAX == INT32_MAX, "int is 32 bits wide");

int32_t ParseFixedInt(std::string_view text, std::size_t width) {
    return LeadingInt(text.substr(0, width));
}

void ParseDataRow(TerrainGrid& grid, int32_t j, std::string_view line) {
    if (!grid.heights || j < 0 || j >= grid.rows) return;
    FillRow(grid, j, line);
}

Result<TerrainGrid> ReadElevation(std::FILE* stream, std::string_view head, Progress* progress) {
    // The header stays in its own buffer while the rows are read: its flags are consulted as
    // each row is reached, and the reader's chunk is overwritten meanwhile.
    static_assert(kFlagColumn + 999 <= kMaxRecordLength, "every row flag fits in a header");
    char headerText[kMaxRecordLength];
    LineReader reader(stream, head);
    std::string_view line;
    const LineStatus first = reader.Next(line);
    if (first == LineStatus::End) return MakeFault(FaultKind::BadContent, kHeaderRejected);
    if (first != LineStatus::Line) return Failure(first);
    std::memcpy(headerText, line.data(), line.size());
    std::string_view header(headerText, line.size());
    // A UTF-8 byte order mark is not part of the fixed columns.
    if (header.substr(0, 3) == "\xEF\xBB\xBF") header.remove_prefix(3);

    const int32_t cols = ParseFixedInt(Field(header, kColsColumn, 3), 3);
    const int32_t rows = ParseFixedInt(Field(header, kRowsColumn, 3), 3);
    if (cols < 10 || rows < 1) return MakeFault(FaultKind::BadContent, kHeaderRejected);

    static_assert(kMaxCols == 999, "the point count field has three digits");
    TerrainGrid grid = MakeGrid(cols, rows);
    if (!grid.heights) return MakeFault(FaultKind::NotEnoughMemory, "not enough memory");
    const int32_t lat1 = ArcSeconds(header, kLat1Column);
    const int32_t lon1 = ArcSeconds(header, kLon1Column);
    const int32_t lat2 = ArcSeconds(header, kLat2Column);
    const int32_t lon2 = ArcSeconds(header, kLon2Column);
    SetGridSpacing(grid, lat1, lon1, lat2, lon2);

    // A hundredth of the rows between reports: a slow stream is still heard, a file pays
    // nothing it could measure.
    const int32_t reportRows = rows < 100 ? 1 : rows / 100;
    for (int32_t j = 0; j < rows; ++j) {
        if (progress && j % reportRows == 0 &&
            !progress->Advance(static_cast<double>(j) / static_cast<double>(rows))) {
            return CancelledFault();
        }
        const std::size_t flagColumn = kFlagColumn + static_cast<std::size_t>(j);
        if (flagColumn >= header.size() || header[flagColumn] != '1') {
            // A row without a data line lies where the grid puts it, at the sea marker.
            if (grid.rowWithoutData.empty()) {
                grid.rowWithoutData.assign(static_cast<std::size_t>(rows), false);
            }
            grid.rowWithoutData[static_cast<std::size_t>(j)] = true;
            float* height = grid.Row(j);
            for (int32_t i = 0; i < cols; ++i) height[i] = kNoHeightKm;
            continue;
        }
        // A flagged row with no line left is a cut-off file, not a row of zeros.
        const LineStatus status = reader.Next(line);
        if (status != LineStatus::Line) return Failure(status);
        FillRow(grid, j, line);
    }
    grid.usable = true;
    return grid;
}

Result<TerrainGrid> LoadElevationFile(const std::string& path) {
    // Binary mode: where the C library translates text, a Ctrl-Z byte would end the file early.
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (!stream) {
        return SystemFault(FaultKind::CannotOpen, "cannot open",
                           std::error_code(errno, std::generic_category()), path);
    }
    Result<TerrainGrid> result = ReadElevation(stream, {});
    std::fclose(stream);
    if (!result)
        result.Failure().path = path;
    else
        result->sourcePath = path;
    return result;
}
