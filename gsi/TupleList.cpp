#include "TupleList.h"

#include "XmlSpace.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "HeightMetres.h"
#include "ShiftJis.h"
#include "TerrainGrid.h"

namespace {

constexpr double kNoDataValue = -9999.0;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// What a label says of its points; any label not named here labels measured ground (その他
// included: in real downloads it carries heights like the 地表面 around it).
enum class LabelKind {
    Height,  // a height, unless the value is the no-data value
    Sea,     // 海水面: the sea, never a height
    NoData,  // データなし: no data, whatever the value
    Water,   // 内水面: inland water; a height, or water to fill when the value is no data
};

LabelKind KindOf(std::string_view label) {
    if (label == "海水面") return LabelKind::Sea;
    if (label == "データなし") return LabelKind::NoData;
    if (label == "内水面") return LabelKind::Water;
    return LabelKind::Height;
}

// Whether text may stand as it is in XML character data and means itself: valid UTF-8 of XML
// characters, with no "&" (a reference), "<" (markup) or "]" (the end of a CDATA marker).
bool IsPlainText(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = p + text.size();
    while (p != end) {
        const unsigned c = *p;
        if (c < 0x80) {
            if (c == '&' || c == '<' || c == ']') return false;
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
            ++p;
            continue;
        }
        std::size_t length = 0;
        uint32_t point = 0;
        uint32_t lowest = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2, point = c & 0x1F, lowest = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3, point = c & 0x0F, lowest = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4, point = c & 0x07, lowest = 0x10000;
        } else {
            return false;
        }
        if (static_cast<std::size_t>(end - p) < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
            point = point << 6 | (p[k] & 0x3F);
        }
        if (point < lowest || point > 0x10FFFF) return false;
        if ((point >= 0xD800 && point <= 0xDFFF) || point == 0xFFFE || point == 0xFFFF)
            return false;
        p += length;
    }
    return true;
}

// Powers of ten that a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Nearly every value is an optional minus, a few digits and up to three decimals. Below 2^53
// the digits are an exact double and so is the power of ten, so their quotient is the
// correctly rounded value, exactly what from_chars gives; reading them here instead makes the
// whole list several times faster. Returns false for anything else, which the general reader
// then takes.
bool ReadShortDecimal(const char* p, const char* end, double& value) {
    const bool negative = p != end && *p == '-';
    p += negative;
    uint64_t digits = 0;
    int count = 0;
    int decimals = 0;
    const char* const first = p;
    while (p != end && IsDigit(*p)) digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
    count = static_cast<int>(p - first);
    if (p != end && *p == '.') {
        const char* const fraction = ++p;
        while (p != end && IsDigit(*p)) digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
        decimals = static_cast<int>(p - fraction);
        count += decimals;
    }
    if (p != end || count == 0 || count > 15) return false;
    const double magnitude = static_cast<double>(digits) / kPowersOfTen[decimals];
    value = negative ? -magnitude : magnitude;
    return true;
}

// Any decimal spelling: an optional sign, then digits or a decimal point first (from_chars
// alone would also take "inf" and "nan"), the whole text consumed.
bool ReadDecimal(std::string_view text, double& value) {
    if (ReadShortDecimal(text.data(), text.data() + text.size(), value)) return true;
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    if (p == end || !(IsDigit(*p) || *p == '.')) return false;
    const std::from_chars_result r = std::from_chars(p, end, value, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != end) return false;
    if (negative) value = -value;
    return true;
}

// The label of the tuples before, with the comma that ends it, as two words and their masks,
// so that a tuple with the same label is told in two loads and compares rather than by a
// byte-wise scan and a call of memcmp: in real tuple lists nearly every tuple repeats the
// label before it ("地表面," is 10 bytes in UTF-8, 7 in code page 932).
class RepeatedLabel {
  public:
    // Keeps label (which holds no comma or white space); a longer one than fits is never
    // matched here.
    void Keep(std::string_view label) {
        size_ = label.size() + 1;
        if (size_ > sizeof bytes_) {
            size_ = 0;
            return;
        }
        unsigned char bytes[sizeof bytes_] = {};
        unsigned char mask[sizeof bytes_] = {};
        std::memcpy(bytes, label.data(), label.size());
        bytes[label.size()] = ',';
        std::memset(mask, 0xFF, size_);
        std::memcpy(bytes_, bytes, sizeof bytes_);
        std::memcpy(mask_, mask, sizeof mask_);
    }

    // The length of the label and comma when the text at p (with at least sizeof bytes_ bytes
    // before end) starts with them, else 0.
    std::size_t At(const char* p, const char* end) const {
        if (size_ == 0 || static_cast<std::size_t>(end - p) < sizeof bytes_) return 0;
        uint64_t words[2];
        std::memcpy(words, p, sizeof words);
        const bool same =
            ((words[0] & mask_[0]) == bytes_[0]) & ((words[1] & mask_[1]) == bytes_[1]);
        return same ? size_ : 0;
    }

  private:
    std::size_t size_ = 0;  // 0: nothing kept
    uint64_t bytes_[2] = {};
    uint64_t mask_[2] = {};
};

// The digits of a value as ReadShortDecimal takes them, read in one pass from p to the white
// space (or end) that must follow; returns where they stop, or null when the value is not one
// ReadShortDecimal reads (the general reader then takes it).
const char* ScanShortDecimal(const char* p, const char* end, double& value) {
    const bool negative = p != end && *p == '-';
    p += negative;
    uint64_t digits = 0;
    const char* const first = p;
    while (p != end && IsDigit(*p)) digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
    int count = static_cast<int>(p - first);
    int decimals = 0;
    if (p != end && *p == '.') {
        const char* const fraction = ++p;
        while (p != end && IsDigit(*p)) digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
        decimals = static_cast<int>(p - fraction);
        count += decimals;
    }
    if ((p != end && !IsXmlSpace(*p)) || count == 0 || count > 15) return nullptr;
    const double magnitude = static_cast<double>(digits) / kPowersOfTen[decimals];
    value = negative ? -magnitude : magnitude;
    return p;
}

}  // namespace

TupleListResult ReadTupleList(std::string_view text, TupleText form, std::size_t maxTuples,
                              std::vector<float>& heights) {
    const char* p = text.data();
    const char* const end = p + text.size();
    // Runs of points share a label; the last one's verdicts are kept.
    std::string_view lastLabel;
    LabelKind lastKind = LabelKind::Height;
    RepeatedLabel repeated;
    std::string decoded;  // a code page 932 label in UTF-8
    auto fault = [&](TupleListStatus status, const char* start, const char* stop) {
        const std::string_view tuple(start, static_cast<std::size_t>(stop - start));
        if (form == TupleText::RawShiftJis || (form == TupleText::RawUtf8 && !IsPlainText(tuple)))
            status = TupleListStatus::NeedsParser;
        return TupleListResult{status, static_cast<std::size_t>(start - text.data()), tuple};
    };
    for (;;) {
        while (p != end && IsXmlSpace(*p)) ++p;
        if (p == end) break;
        const char* const start = p;
        double metres = 0.0;
        // The common tuple: the label before and a short decimal, each read once. Anything
        // else (a new label, another spelling of a number, a fault) is read again below.
        const std::size_t same = repeated.At(p, end);
        const char* const stop = same != 0 ? ScanShortDecimal(p + same, end, metres) : nullptr;
        if (stop != nullptr) {
            p = stop;
        } else {
            while (p != end && *p != ',' && !IsXmlSpace(*p)) ++p;
            const std::string_view label(start, static_cast<std::size_t>(p - start));
            if (p == end || *p != ',') return fault(TupleListStatus::NotANumber, start, p);
            const char* const valueStart = ++p;
            while (p != end && !IsXmlSpace(*p)) ++p;
            if (label != lastLabel) {
                std::string_view meaning = label;
                if (form == TupleText::RawShiftJis) {
                    if (!ShiftJisToUtf8(label, decoded))
                        return fault(TupleListStatus::NeedsParser, start, p);
                    meaning = decoded;
                }
                if (form != TupleText::Parsed && !IsPlainText(meaning))
                    return fault(TupleListStatus::NeedsParser, start, p);
                lastLabel = label;
                lastKind = KindOf(meaning);
                repeated.Keep(label);
            }
            if (!ReadDecimal(std::string_view(valueStart, static_cast<std::size_t>(p - valueStart)),
                             metres)) {
                return fault(TupleListStatus::NotANumber, start, p);
            }
        }
        if (heights.size() >= maxTuples) return fault(TupleListStatus::TooMany, start, p);
        if (lastKind == LabelKind::Sea) {
            heights.push_back(kNoHeightKm);
            continue;
        }
        if (lastKind == LabelKind::NoData || metres == kNoDataValue) {
            heights.push_back(lastKind == LabelKind::Water ? kWaterGapKm : kDataGapKm);
            continue;
        }
        if (!(std::fabs(metres) <= kMaxHeightMetres))
            return fault(TupleListStatus::OutOfRange, start, p);
        heights.push_back(HeightOfMetres(metres));
    }
    return TupleListResult{};
}
