/*
 * Translates between formats, their words, their file extensions and their places in the save
 * chooser. FormatExtension is the base for writing names, and the words are cut from its strings.
 * Reading a name goes through FormatOfExtension, which also takes the longer and shorter
 * spellings. A new format has to be added to both of these, to the list in FormatNamed and to
 * kFilterFormats.
 */
#include "OutputFormat.h"

#include <iterator>
#include <string>

#include "PathParts.h"

namespace {

// Only text is folded, so lower must already be in lower case. Just A to Z change, whatever the
// locale; bytes of UTF-8 names are compared as they are.
bool SameIgnoringCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        char c = text[k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[k]) return false;
    }
    return true;
}

// The save chooser's filters' formats, in the chooser's order; "すべてのファイル" follows them.
constexpr OutputFormat kFilterFormats[] = {OutputFormat::Vrml,    OutputFormat::Glb,
                                           OutputFormat::Stl,     OutputFormat::Tif,
                                           OutputFormat::ThreeMf, OutputFormat::Html};

}  // namespace

std::optional<OutputFormat> FormatNamed(std::string_view word) {
    for (const OutputFormat format : {OutputFormat::Vrml, OutputFormat::Glb, OutputFormat::Stl,
                                      OutputFormat::Tif, OutputFormat::ThreeMf, OutputFormat::Html})
        if (word == FormatWord(format)) return format;
    return std::nullopt;
}

// Points into the string literal just past its full stop (".3mf" gives "3mf"), so the result needs
// no freeing.
const char* FormatWord(OutputFormat format) {
    return FormatExtension(format) + 1;
}

std::optional<OutputFormat> FormatOfExtension(std::string_view path) {
    const std::string extension = SplitPath(path).ext;
    if (SameIgnoringCase(extension, ".wrl")) return OutputFormat::Vrml;
    if (SameIgnoringCase(extension, ".glb")) return OutputFormat::Glb;
    if (SameIgnoringCase(extension, ".stl")) return OutputFormat::Stl;
    if (SameIgnoringCase(extension, ".tif") || SameIgnoringCase(extension, ".tiff"))
        return OutputFormat::Tif;
    if (SameIgnoringCase(extension, ".3mf")) return OutputFormat::ThreeMf;
    if (SameIgnoringCase(extension, ".html") || SameIgnoringCase(extension, ".htm"))
        return OutputFormat::Html;
    return std::nullopt;
}

OutputFormat FormatOfName(std::string_view path, OutputFormat fallback) {
    return FormatOfExtension(path).value_or(fallback);
}

OutputFormat FormatOfFilter(int index) {
    // With six entries, index 6 (the filter for all files) and negative indices fall through to
    // VRML.
    constexpr int count = static_cast<int>(std::size(kFilterFormats));
    return index >= 0 && index < count ? kFilterFormats[index] : OutputFormat::Vrml;
}

int FilterOfFormat(OutputFormat format) {
    for (std::size_t k = 0; k < std::size(kFilterFormats); ++k)
        if (kFilterFormats[k] == format) return static_cast<int>(k);
    return 0;
}

const char* FormatExtension(OutputFormat format) {
    switch (format) {
        case OutputFormat::Glb:
            return ".glb";
        case OutputFormat::Stl:
            return ".stl";
        case OutputFormat::Tif:
            return ".tif";
        case OutputFormat::ThreeMf:
            return ".3mf";
        case OutputFormat::Html:
            return ".html";
        // Leaves the switch for the return below, which also serves a value outside the
        // enumeration.
        case OutputFormat::Vrml:
            break;
    }
    return ".wrl";
}

std::string NameWithFormatExtension(std::string_view path, OutputFormat format) {
    std::string name(path);
    // A recognised extension guarantees a full stop, so rfind cannot miss, and the last one in the
    // path is the extension's own: "a.v2.tiff" is cut to "a.v2".
    if (FormatOfExtension(path)) name.erase(name.rfind('.'));
    return name + FormatExtension(format);
}
