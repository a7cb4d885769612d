/*
 * Describes the open and save choosers as FileChooserRequest values, shows them as wxFileDialog
 * windows and turns a path and filter index into an output format. The request functions only fill
 * in data; PlatformFileChooser reads it and builds the dialog, with ChooserWildcard joining the
 * filters into wxWidgets' wildcard string. The position of a filter in its request is its index in
 * the dialog, so the order of the save filters also decides the format. Texts are UTF-8 in
 * std::string and become wxString only at the dialog.
 */
#include "FileChooser.h"

#include <wx/filedlg.h>
#include <wx/string.h>

#include "ChooserFilter.h"
#include "OutputFormat.h"

FileChooserRequest InputChooserRequest() {
    FileChooserRequest request;
    request.title = "数値地図ファイル選択";
    // The first filter, selected when the chooser opens, shows every kind the dialog reads:
    // a folder of GSI downloads holds no mesh file and must not look empty.
    request.filters = {{"標高データ(*.?em; *.xml; *.zip; *.tif; *.png; *.txt)",
                        "*.?em;*.xml;*.zip;*.tif;*.tiff;*.png;*.txt"},
                       {"  数値地図", "*.?em"},
                       {"基盤地図情報DEM(*.xml;*.zip)", "*.xml;*.zip"},
                       {"GeoTIFF(*.tif)", "*.tif;*.tiff"},
                       {"標高タイル(*.png;*.txt;*.zip)", "*.png;*.txt;*.zip"},
                       {" すべてのファイル", "*.*"}};
    // Heeded by PlatformFileChooser::ChooseMany alone; Choose takes one path whatever this says.
    request.multiple = true;
    return request;
}

FileChooserRequest TextureChooserRequest() {
    FileChooserRequest request;
    request.title = "テクスチャファイル選択";
    // "*.JP*" takes in .JPEG as well as .JPG.
    request.filters = {{"GIFファイル(*.GIF)", "*.GIF"},
                       {"BMPファイル(*.BMP)", "*.BMP"},
                       {"JPEGファイル(*.JPG)", "*.JP*"},
                       {"PNGファイル(*.PNG)", "*.PNG"},
                       {"すべてのファイル", "*.*"}};
    return request;
}

FileChooserRequest RampChooserRequest() {
    FileChooserRequest request;
    request.title = "段彩ファイル選択";
    // gdaldem's colour files: text, whatever the extension.
    request.filters = {{"段彩ファイル(*.TXT;*.CLR;*.CPT)", "*.txt;*.clr;*.cpt"},
                       {"すべてのファイル", "*.*"}};
    return request;
}

FileChooserRequest OutputChooserRequest(const std::string& proposedName, const std::string& folder,
                                        OutputFormat format) {
    FileChooserRequest request;
    request.save = true;
    request.title = "VRML(1.0)ファイル保存";
    // In the order FormatOfFilter gives their formats. The patterns are in lower case: the
    // Windows chooser appends the selected pattern's extension, as it is written, to a name
    // typed without one ("地形モデル" under "*.STL" would become 地形モデル.STL).
    request.filters = {{"VRMLファイル(*.WRL)", "*.wrl"}, {"glTFバイナリ(*.GLB)", "*.glb"},
                       {"STLファイル(*.STL)", "*.stl"},  {"GeoTIFF(*.TIF)", "*.tif"},
                       {"3MFファイル(*.3MF)", "*.3mf"},  {"webページ(*.HTML)", "*.html"},
                       {"すべてのファイル", "*.*"}};
    request.initialName = proposedName;
    request.initialFolder = folder;
    // Leaves the name alone for a negative index, for the filter of all files, which stands for no
    // format, and for an empty name, which would otherwise gain an extension with nothing before
    // it. The lambda captures nothing, so it stays valid after this function returns.
    request.nameForFilter = [](const std::string& name, int filter) {
        if (filter < 0 || filter >= kEveryFileFilter || name.empty()) return name;
        return NameWithFormatExtension(name, FormatOfFilter(filter));
    };
    request.initialFilter = FilterOfFormat(format);
    // -1 is no filter's index: it tells that the extension names no known format.
    request.filterForName = [](const std::string& name) {
        const std::optional<OutputFormat> typed = FormatOfExtension(name);
        return typed ? FilterOfFormat(*typed) : -1;
    };
    return request;
}

// An extension that names a format wins over the filter: "a.stl" chosen under the VRML filter is
// still STL, its path untouched. Otherwise a format's filter decides and the path gets that
// format's extension. With neither, the output is VRML under the name exactly as typed.
ChosenOutput OutputOfChoice(const std::string& path, int filter) {
    if (const std::optional<OutputFormat> typed = FormatOfExtension(path)) return {*typed, path};
    if (filter >= 0 && filter < kEveryFileFilter) {
        const OutputFormat format = FormatOfFilter(filter);
        return {format, NameWithFormatExtension(path, format)};
    }
    return {OutputFormat::Vrml, path};
}

// Turns each ASCII letter into a bracket pair, so "*.stl" becomes "*.[Ss][Tt][Ll]"; other bytes,
// such as the semicolons between patterns, pass through. "*.*" becomes "*" because a glob would
// demand a dot and hide names without one.
std::string CaseInsensitivePattern(std::string_view pattern) {
    if (pattern == "*.*") return "*";
    std::string result;
    // A letter grows to four characters, so this is the most the result can need.
    result.reserve(pattern.size() * 4);
    for (const char c : pattern) {
        const bool upper = c >= 'A' && c <= 'Z';
        const bool lower = c >= 'a' && c <= 'z';
        if (upper || lower) {
            const char other = static_cast<char>(upper ? c - 'A' + 'a' : c - 'a' + 'A');
            result += '[';
            result += lower ? other : c;  // upper case first, then lower
            result += lower ? c : other;
            result += ']';
        } else {
            result += c;
        }
    }
    return result;
}

// Gives "description|pattern|description|pattern" in the request's order. Neither part may contain
// '|', which would shift the pairs after it.
wxString ChooserWildcard(const FileChooserRequest& request) {
    wxString wildcard;
    for (const auto& [description, pattern] : request.filters) {
        if (!wildcard.empty()) wildcard += '|';
#ifdef __WXGTK__
        // GTK matches patterns with regard to case, so "*.tif" alone would hide "A.TIF".
        const std::string shownPattern = CaseInsensitivePattern(pattern);
#else
        const std::string& shownPattern = pattern;
#endif
        wildcard += wxString::FromUTF8(description) + '|' + wxString::FromUTF8(shownPattern);
    }
    return wildcard;
}

// Falls back on Choose for a single path; paths keeps its old content when that fails.
bool FileChooser::ChooseMany(wxWindow* parent, const FileChooserRequest& request,
                             std::vector<std::string>& paths) {
    std::string path;
    if (!Choose(parent, request, path)) return false;
    paths = {path};
    return true;
}

// Always an open dialog: the request's save flag, initial filter and name functions play no part,
// and m_chosenFilter keeps its earlier value. On cancel, paths is left as it was.
bool PlatformFileChooser::ChooseMany(wxWindow* parent, const FileChooserRequest& request,
                                     std::vector<std::string>& paths) {
    wxFileDialog dialog(parent, wxString::FromUTF8(request.title),
                        wxString::FromUTF8(request.initialFolder),
                        wxString::FromUTF8(request.initialName), ChooserWildcard(request),
                        request.multiple ? wxFD_OPEN | wxFD_MULTIPLE : wxFD_OPEN);
    dialog.SetFilterIndex(0);
    if (dialog.ShowModal() != wxID_OK) return false;
    wxArrayString chosen;
    dialog.GetPaths(chosen);
    if (chosen.empty()) return false;
    paths.clear();
    for (const wxString& one : chosen) paths.push_back(one.utf8_string());
    return true;
}

bool PlatformFileChooser::Choose(wxWindow* parent, const FileChooserRequest& request,
                                 std::string& path) {
    // No wxFD_FILE_MUST_EXIST: the open choosers accept any name typed, and the commands cope
    // with a file that does not open.
    const long style = request.save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : wxFD_OPEN;
    wxFileDialog dialog(parent, wxString::FromUTF8(request.title),
                        wxString::FromUTF8(request.initialFolder),
                        wxString::FromUTF8(request.initialName), ChooserWildcard(request), style);
    dialog.SetFilterIndex(request.initialFilter);
    // Needs a name: an unnamed temporary would be destroyed before ShowModal runs.
    const FilterFollower follower(dialog, request.nameForFilter, request.filterForName);
    if (dialog.ShowModal() != wxID_OK) return false;
    path = dialog.GetPath().utf8_string();
    // Stored only after OK, together with path, so a cancelled dialog changes neither.
    m_chosenFilter = dialog.GetFilterIndex();
    return true;
}
