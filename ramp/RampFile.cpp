/*
 * Turns the text of a colour ramp file into a ColourRamp, or into a fault at the first line it
 * cannot take. ReadColourRampFile fetches the bytes and puts the path on any fault;
 * ParseColourRamp walks the lines, splits each with Fields and converts the parts with ReadNumber
 * and ReadColourValue. The stops come out in file order and may still be percentages, so
 * ResolveColourRamp must run before they colour a height.
 */
#include "RampFile.h"

#include <charconv>
#include <cmath>
#include <string>

#include "PrintableText.h"
#include "RegularFile.h"

namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ':';
}

// The fields of a line, split at runs of separators.
std::vector<std::string_view> Fields(std::string_view line) {
    // The fields are views into the line and live only as long as its text. None is ever empty,
    // which the callers rely on when they look at a first or last character.
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSeparator(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !IsSeparator(line[i])) ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// A decimal number as a whole field; from_chars takes no '+', so one is skipped here.
bool ReadNumber(std::string_view field, double& value) {
    if (!field.empty() && field[0] == '+') field.remove_prefix(1);
    const char* end = field.data() + field.size();
    const auto [next, error] = std::from_chars(field.data(), end, value);
    // The whole field must be used up, so "12m" fails. The finite test is needed because
    // from_chars also reads "inf" and "nan".
    return error == std::errc() && next == end && std::isfinite(value);
}

bool ReadColourValue(std::string_view field, uint8_t& value) {
    // Read as an int so that 256 is refused rather than wrapped to 0. The value stays untouched on
    // failure.
    int number = 0;
    const char* end = field.data() + field.size();
    const auto [next, error] = std::from_chars(field.data(), end, number);
    if (error != std::errc() || next != end || number < 0 || number > 255) return false;
    value = static_cast<uint8_t>(number);
    return true;
}

Fault LineFault(size_t line, const std::string& what) {
    const std::string number = std::to_string(line);
    return MakeFault(FaultKind::BadRamp, "line " + number + ": " + what, {}, {number});
}

// A field as a refusal shows it: the file's bytes may hold anything, a terminal's control
// sequences too, so it is shown escaped.
std::string Quoted(std::string_view field) {
    return "\"" + PrintableText(field) + "\"";
}

}  // namespace

Result<ColourRamp> ParseColourRamp(std::string_view text) {
    // Left in place, the mark would stick to the first field and spoil its height.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    ColourRamp ramp;
    size_t lineNumber = 0;
    while (!text.empty()) {
        // Counted before any line is skipped, so the number in a fault matches the file's own
        // lines.
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without LF has to be handled apart: npos + 1 wraps to 0, which would remove
        // nothing and loop for ever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> fields = Fields(line);
        // Blanks may stand before the '#'. A remark after the colour values is not skipped; its
        // words count as fields.
        if (fields.empty() || fields[0][0] == '#') continue;
        if (fields.size() != 4 && fields.size() != 5) {
            return LineFault(lineNumber, "expected a height and three colour values 0 to 255, " +
                                             std::to_string(fields.size()) + " fields found");
        }
        Rgb colour;
        uint8_t* values[3] = {&colour.r, &colour.g, &colour.b};
        for (size_t k = 1; k < fields.size(); ++k) {
            uint8_t alpha = 0;
            // Fields 1 to 3 fill r, g and b. A fourth goes into alpha and is dropped, but is still
            // checked, so "10 1 2 3 300" is refused.
            if (!ReadColourValue(fields[k], k < 4 ? *values[k - 1] : alpha)) {
                return LineFault(lineNumber, Quoted(fields[k]) + " is not a colour value 0 to 255");
            }
        }
        std::string_view height = fields[0];
        if (height == "nv" || height == "NV" || height == "nV" || height == "Nv") {
            // A later nv line replaces an earlier one.
            ramp.noData = colour;
            continue;
        }
        RampStop stop;
        stop.colour = colour;
        stop.percent = height.back() == '%';
        // "50%" is read as 50 with percent set. A lone "%" leaves an empty field, which ReadNumber
        // refuses.
        if (stop.percent) height.remove_suffix(1);
        if (!ReadNumber(height, stop.height)) {
            return LineFault(lineNumber, Quoted(fields[0]) + " is not a height in metres, a " +
                                             "percentage or nv");
        }
        ramp.stops.push_back(stop);
    }
    // nv lines add no stop, so a file with nothing else fails here too.
    if (ramp.stops.empty()) {
        return MakeFault(FaultKind::BadRamp, "no colour line (height R G B)", {}, {"0"});
    }
    return ramp;
}

Result<ColourRamp> ReadColourRampFile(const std::string& path) {
    constexpr uint64_t kMaxBytes = 1 << 20;
    Result<std::string> text = ReadRegularFile(path, kMaxBytes);
    if (!text) {
        Fault fault = text.Failure();
        if (fault.kind == FaultKind::TooLarge) fault.text = "a colour ramp file is at most 1 MiB";
        fault.path = path;
        return fault;
    }
    Result<ColourRamp> ramp = ParseColourRamp(text.Value());
    if (!ramp) ramp.Failure().path = path;
    return ramp;
}
