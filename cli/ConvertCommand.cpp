#include "ConvertCommand.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "Conversion.h"
#include "HalfWidth.h"
#include "OutputOptions.h"
#include "PathParts.h"
#include "PathSyntax.h"
#include "PrintOptions.h"
#include "SettingDefaults.h"
#include "SettingsText.h"
#include "ShownSettings.h"
#include "Version.h"
#include "Wildcards.h"

namespace {

constexpr const char* kProgram = "tarnquil-convert";
constexpr const char* kVersion = "tarnquil-convert " TARNQUIL_VERSION_TEXT;

// A number as the usage text shows it: the shortest decimal that reads back as it.
std::string Number(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The help text; each {name} stands for a range, {name0} for a default, filled in by
// UsageText from where the options take them.
constexpr const char* kUsage =
    "Usage: tarnquil-convert [options] INPUT...\n"
    "Converts digital-map elevation mesh files and 基盤地図情報 DEM downloads (FG-GML .xml\n"
    "documents and .zip archives of them, all tiles of one INPUT joined) to VRML V1.0, binary\n"
    "glTF or STL terrain models.\n"
    "\n"
    "  -o, --output FILE     output file (only with one INPUT or --merge); default: INPUT's\n"
    "                        file name without its extension, then the format's extension\n"
    "                        (\".wrl\", \".glb\", \".stl\"), in INPUT's folder\n"
    "  --merge               join all INPUTs (DEM documents and archives) into one model,\n"
    "                        named after the first INPUT unless -o is given\n"
    "  --format FORMAT       wrl (VRML V1.0, the default), glb (binary glTF 2.0) or stl\n"
    "                        (binary STL solid); without it the output name's extension\n"
    "                        decides (.glb, .stl, anything else VRML)\n"
    "  --size COLSxROWS      output mesh size; default min(cols,{prop}) x min(rows,{prop});\n"
    "                        each limited to {sizes} and to the grid\n"
    "  --intensity N         light intensity {int} (default {int0}; 0 writes no light)\n"
    "  --azimuth N           light azimuth {az} degrees (default {az0})\n"
    "  --altitude N          light altitude {alt} degrees (default {alt0})\n"
    "  --exaggeration X      height factor {fac} in steps of 0.1 (default {fac0})\n"
    "  --texture NAME        texture image file name, written without its folder\n"
    "  --texcoords           write texture coordinates\n"
    "  --hypsometric         texture coordinate t from height (with --texcoords)\n"
    "  --normals             write normals\n"
    "  --no-sea              leave out triangles whose three corners are all at sea\n"
    "                        (not with STL: a solid keeps every triangle)\n"
    "  --keep-gaps           DEM inputs: leave points without data (rivers and lakes\n"
    "                        without a height, gaps in the survey) at sea level, as holes,\n"
    "                        instead of filling them from the ground around them\n"
    "  --print-size MM       STL only: length of the longer horizontal side (default {mm0})\n"
    "  --base MM             STL only: base thickness below the lowest point (default {base0})\n"
    "  -h, --help            show this help\n"
    "  --version             show the version\n";

std::string UsageText() {
    const auto range = [](const SettingRange& r) {
        return Number(r.lowest) + ".." + Number(r.highest);
    };
    const SettingRange& factor = kExaggerationStepRange;
    const PrintOptions print;
    const std::pair<const char*, std::string> fills[] = {
        {"{prop}", Number(kMaxProposedOutputSize)},
        {"{sizes}", Number(kMinOutputSize) + ".." + Number(kMaxOutputSize)},
        {"{int}", range(kIntensityRange)},
        {"{int0}", Number(kIntensityRange.initial)},
        {"{az}", range(kAzimuthRange)},
        {"{az0}", Number(kAzimuthRange.initial)},
        {"{alt}", range(kAltitudeRange)},
        {"{alt0}", Number(kAltitudeRange.initial)},
        {"{fac}", FormatExaggeration(factor.lowest) + ".." + FormatExaggeration(factor.highest)},
        {"{fac0}", FormatExaggeration(factor.initial)},
        {"{mm0}", Number(print.printSize)},
        {"{base0}", Number(print.base)},
    };
    std::string text = kUsage;
    for (const auto& [name, value] : fills) {
        for (std::size_t at = text.find(name); at != std::string::npos;
             at = text.find(name, at + value.size())) {
            text.replace(at, std::strlen(name), value);
        }
    }
    return text;
}

struct Settings {
    std::optional<std::string> output;
    std::optional<OutputFormat> format;  // as given; see OutputFormatOf
    std::optional<double> printSize;
    std::optional<double> base;
    std::optional<std::string> colsText;  // the size edits as typed; shown once the grid is known
    std::optional<std::string> rowsText;
    ShownSettings shown = InitialShownSettings();  // what the dialog would show for the options
    bool merge = false;
    LoadOptions load;
    bool help = false;
    bool version = false;
    std::vector<std::string> inputs;
};

struct UsageError {
    std::string message;
};

bool IsDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// A whole number within a slider's range, written as plain digits.
int ParseWholeNumber(const std::string& option, const std::string& text,
                     const SettingRange& range) {
    int value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!IsDigits(text) || result.ec != std::errc() || value < range.lowest ||
        value > range.highest) {
        throw UsageError{option + ": expected a whole number from " + std::to_string(range.lowest) +
                         " to " + std::to_string(range.highest) + ", got '" + text + "'"};
    }
    return value;
}

// The slider position 0..100 of a height factor 0.0..10.0 given with at most one decimal
// that is not zero: the dialog can only show multiples of 0.1, so anything finer is refused
// rather than silently rounded.
int ParseExaggeration(const std::string& option, const std::string& text) {
    const SettingRange& range = kExaggerationStepRange;
    const UsageError error{
        option + ": expected a height factor from " + FormatExaggeration(range.lowest) + " to " +
        FormatExaggeration(range.highest) + " in steps of 0.1, got '" + text + "'"};
    const std::string::size_type dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    if (!IsDigits(whole) || (dot != std::string::npos && !IsDigits(fraction))) throw error;
    while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
    if (fraction.size() > 1) throw error;
    const std::string::size_type significant = whole.find_first_not_of('0');
    if (significant != std::string::npos && whole.size() - significant > 2) throw error;
    const int wholeValue =
        significant == std::string::npos ? 0 : std::stoi(whole.substr(significant));
    const int step = wholeValue * 10 + (fraction.empty() ? 0 : fraction[0] - '0');
    if (step < range.lowest || step > range.highest) throw error;
    return step;
}

// A print measure in millimetres: a plain decimal number, read without the locale.
double ParseMillimetres(const std::string& option, const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || text[0] == '-' || result.ec != std::errc() || result.ptr != end ||
        !(value >= kMinPrintMeasure && value <= kMaxPrintMeasure)) {
        throw UsageError{option + ": expected millimetres from " + Number(kMinPrintMeasure) +
                         " to " + Number(kMaxPrintMeasure) + ", got '" + text + "'"};
    }
    return value;
}

// An output size edit as typed: an optional sign and digits. The dialog's normalisation
// applies once the grid's size is known.
bool IsSizeText(std::string_view text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    return IsDigits(text);
}

// The format every output is written in: --format, else the extension of -o, else VRML.
OutputFormat OutputFormatOf(const Settings& settings) {
    if (settings.format) return *settings.format;
    return settings.output ? FormatOfName(*settings.output, OutputFormat::Vrml)
                           : OutputFormat::Vrml;
}

void SetFlag(bool Settings::*flag, Settings& settings) {
    settings.*flag = true;
}

// The size edits as typed, "COLSxROWS"; full-width digits, signs and "ｘ", as an input method
// types them, read as ASCII.
void ParseSize(Settings& settings, const std::string& typed) {
    const std::string text = HalfWidthText(typed);
    const std::string::size_type x = text.find_first_of("xX");
    if (x == std::string::npos || !IsSizeText(text.substr(0, x)) ||
        !IsSizeText(text.substr(x + 1))) {
        throw UsageError{"--size: expected COLSxROWS (each " + Number(kMinOutputSize) + ".." +
                         Number(kMaxOutputSize) + "), got '" + typed + "'"};
    }
    settings.colsText = text.substr(0, x);
    settings.rowsText = text.substr(x + 1);
}

// One option of the command line: its names, whether it takes a value, and what it sets.
// option is the name as given (for messages); value is empty for options without one.
struct OptionRule {
    const char* name;
    const char* shortName;  // "" when there is none
    bool takesValue;
    void (*apply)(Settings& settings, const std::string& option, const std::string& value);
};

const OptionRule kOptions[] = {
    {"--output", "-o", true,
     [](Settings& s, const std::string& option, const std::string& value) {
         if (value.empty()) throw UsageError{option + ": empty file name"};
         s.output = value;
     }},
    {"--format", "", true,
     [](Settings& s, const std::string&, const std::string& value) {
         s.format = FormatNamed(value);
         if (!s.format) throw UsageError{"--format: expected wrl, glb or stl, got '" + value + "'"};
     }},
    {"--print-size", "", true,
     [](Settings& s, const std::string& option, const std::string& value) {
         s.printSize = ParseMillimetres(option, value);
     }},
    {"--base", "", true,
     [](Settings& s, const std::string& option, const std::string& value) {
         s.base = ParseMillimetres(option, value);
     }},
    {"--size", "", true,
     [](Settings& s, const std::string&, const std::string& value) { ParseSize(s, value); }},
    {"--intensity", "", true,
     [](Settings& s, const std::string& option, const std::string& value) {
         s.shown.intensityText = FormatReadout(ParseWholeNumber(option, value, kIntensityRange));
     }},
    {"--azimuth", "", true,
     [](Settings& s, const std::string& option, const std::string& value) {
         s.shown.azimuthText = FormatReadout(ParseWholeNumber(option, value, kAzimuthRange));
     }},
    {"--altitude", "", true,
     [](Settings& s, const std::string& option, const std::string& value) {
         s.shown.altitudeText = FormatReadout(ParseWholeNumber(option, value, kAltitudeRange));
     }},
    {"--exaggeration", "", true,
     [](Settings& s, const std::string& option, const std::string& value) {
         s.shown.exaggerationText = FormatExaggeration(ParseExaggeration(option, value));
     }},
    {"--texture", "", true,
     [](Settings& s, const std::string& option, const std::string& value) {
         s.shown.textureName = FileNameAndExtension(value);
         if (HasControlCharacter(s.shown.textureName)) {
             throw UsageError{option + ": control characters are not allowed in a name"};
         }
     }},
    {"--texcoords", "", false,
     [](Settings& s, const std::string&, const std::string&) { s.shown.writeTexCoords = true; }},
    {"--hypsometric", "", false,
     [](Settings& s, const std::string&, const std::string&) { s.shown.hypsometric = true; }},
    {"--normals", "", false,
     [](Settings& s, const std::string&, const std::string&) { s.shown.writeNormals = true; }},
    {"--no-sea", "", false,
     [](Settings& s, const std::string&, const std::string&) { s.shown.writeSea = false; }},
    {"--keep-gaps", "", false,
     [](Settings& s, const std::string&, const std::string&) { s.load.keepGaps = true; }},
    {"--merge", "", false,
     [](Settings& s, const std::string&, const std::string&) { SetFlag(&Settings::merge, s); }},
    {"--help", "-h", false,
     [](Settings& s, const std::string&, const std::string&) { SetFlag(&Settings::help, s); }},
    {"--version", "", false,
     [](Settings& s, const std::string&, const std::string&) { SetFlag(&Settings::version, s); }},
};

const OptionRule* FindOption(const std::string& name) {
    for (const OptionRule& rule : kOptions) {
        if (name == rule.name || (rule.shortName[0] != '\0' && name == rule.shortName)) {
            return &rule;
        }
    }
    return nullptr;
}

// The options and inputs of arguments, checked against each other. "--option=value" works as
// well as "--option value"; "--" ends the options; "-" alone is an input.
Settings ParseArguments(const std::vector<std::string>& arguments) {
    Settings settings;
    bool optionsEnded = false;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        std::string argument = arguments[k];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            for (std::string& input : ExpandWildcards(argument))
                settings.inputs.push_back(std::move(input));
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::optional<std::string> attached;
        const std::string::size_type equals = argument.find('=');
        if (argument.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            attached = argument.substr(equals + 1);
            argument.erase(equals);
        }
        const OptionRule* rule = FindOption(argument);
        if (rule == nullptr) throw UsageError{"unknown option '" + argument + "'"};
        std::string value;
        if (rule->takesValue) {
            if (attached) {
                value = *attached;
            } else if (k + 1 < arguments.size()) {
                value = arguments[++k];
            } else {
                throw UsageError{argument + ": missing value"};
            }
        } else if (attached) {
            throw UsageError{argument + ": takes no value"};
        }
        rule->apply(settings, argument, value);
    }
    if (settings.help || settings.version) return settings;
    if (settings.inputs.empty()) throw UsageError{"no INPUT given"};
    if (settings.output && settings.inputs.size() > 1 && !settings.merge) {
        throw UsageError{"-o/--output: only with one INPUT or with --merge"};
    }
    if (OutputFormatOf(settings) != OutputFormat::Stl) {
        if (settings.printSize) throw UsageError{"--print-size: only with STL output"};
        if (settings.base) throw UsageError{"--base: only with STL output"};
    }
    return settings;
}

// The options as the dialog would hand them to the writer: the size edits as it shows them
// for the loaded grid, read back with everything else it shows.
OutputOptions DialogOptions(const Settings& settings, const TerrainGrid& grid) {
    ShownSettings shown = settings.shown;
    shown.outColsText =
        settings.colsText
            ? FormatOutputSize(NormaliseOutputSize(*settings.colsText, grid.usable, grid.cols))
            : ProposedOutputSize(grid.cols);
    shown.outRowsText =
        settings.rowsText
            ? FormatOutputSize(NormaliseOutputSize(*settings.rowsText, grid.usable, grid.rows))
            : ProposedOutputSize(grid.rows);
    return OptionsFromShownSettings(shown);
}

// "tarnquil-convert: " and the fault, after the file at fault (or fallback) when there is one.
void PrintFault(std::ostream& err, const Fault& fault, const std::string& fallback = {}) {
    const std::string& path = fault.path.empty() ? fallback : fault.path;
    err << kProgram << ": " << (path.empty() ? "" : path + ": ") << fault.text << "\n";
}

// Converts inputs into one model at output; returns whether its file was written.
bool ConvertInputs(const Settings& settings, const std::vector<std::string>& inputs,
                   const std::string& output, std::ostream& err) {
    const Result<TerrainGrid> grid = LoadTerrain(inputs, settings.load);
    if (!grid) {
        PrintFault(err, grid.Failure());
        return false;
    }
    ModelRequest request;
    request.path = output;
    request.format = OutputFormatOf(settings);
    request.options = DialogOptions(settings, grid.Value());
    if (settings.printSize) request.print.printSize = *settings.printSize;
    if (settings.base) request.print.base = *settings.base;
    request.inputs = inputs;
    const Result<WriteReport> report = WriteModel(grid.Value(), request);
    if (!report) {
        PrintFault(err, report.Failure(), inputs[0]);
        return false;
    }
    if (!report->unreadTexture.empty()) {
        err << kProgram << ": " << output << ": texture " << report->unreadTexture
            << " could not be read; the model refers to it by name\n";
    }
    err << kProgram << ": wrote " << output << " (" << report->outCols << "x" << report->outRows
        << ") from " << inputs[0];
    if (inputs.size() > 1) err << " and " << inputs.size() - 1 << " more";
    err << "\n";
    return true;
}

}  // namespace

std::string DefaultOutputPath(const std::string& input, OutputFormat format) {
    const std::string::size_type nameStart = FileNameStart(input);
    const std::string::size_type dot = input.rfind('.');
    const std::string::size_type nameEnd =
        dot != std::string::npos && dot >= nameStart ? dot : input.size();
    return input.substr(0, nameEnd) + FormatExtension(format);
}

int RunConvertCommand(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err) {
    Settings settings;
    try {
        settings = ParseArguments(arguments);
    } catch (const UsageError& error) {
        err << kProgram << ": " << error.message << "\n"
            << "Try '" << kProgram << " --help'.\n";
        return 2;
    }
    if (settings.help) {
        out << UsageText();
        return 0;
    }
    if (settings.version) {
        out << kVersion << "\n";
        return 0;
    }
    const OutputFormat format = OutputFormatOf(settings);
    if (format == OutputFormat::Stl && !settings.shown.writeSea) {
        err << kProgram << ": --no-sea does not apply to STL: a solid keeps every triangle\n";
    }
    bool allWritten = true;
    if (settings.merge) {
        const std::string output =
            settings.output ? *settings.output : DefaultOutputPath(settings.inputs[0], format);
        allWritten = ConvertInputs(settings, settings.inputs, output, err);
    }
    for (std::size_t k = 0; !settings.merge && k < settings.inputs.size(); ++k) {
        const std::string& input = settings.inputs[k];
        const std::string output =
            settings.output ? *settings.output : DefaultOutputPath(input, format);
        if (!ConvertInputs(settings, {input}, output, err)) allWritten = false;
    }
    return allWritten ? 0 : 1;
}
