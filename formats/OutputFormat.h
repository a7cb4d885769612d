#pragma once

#include <optional>
#include <string>
#include <string_view>

// The formats the converter writes. VRML V1.0 ascii is the default; binary glTF and binary
// STL carry the same sampled terrain for today's viewers and for 3D printing; GeoTIFF carries
// the grid itself, every point a pixel, for GIS programs; a 3MF package carries the solid for
// today's slicers (millimetres, one object a part or tile, colours by height); a web page
// carries the glb with a viewer of its own, to be opened by double-click or published.
enum class OutputFormat { Vrml, Glb, Stl, Tif, ThreeMf, Html };

// The format a word names: "wrl", "glb", "stl", "tif", "3mf" or "html", as given (lower case);
// nullopt otherwise.
std::optional<OutputFormat> FormatNamed(std::string_view word);

// The word that names format: its extension without the full stop ("wrl", "glb", "stl",
// "tif", "3mf", "html").
const char* FormatWord(OutputFormat format);

// The format an output file name asks for by its extension, in any case: ".glb" and ".stl"
// their formats, ".wrl" VRML, ".tif" and ".tiff" GeoTIFF, ".3mf" 3MF, ".html" and ".htm" the web
// page; nullopt for any other extension or none.
// Only the final component counts ("maps.glb/a" has no extension), split as SplitPath splits paths.
std::optional<OutputFormat> FormatOfExtension(std::string_view path);

// The format a chosen output name is written in: the one its extension asks for, else
// fallback (the command line's VRML, the save chooser's selected filter).
OutputFormat FormatOfName(std::string_view path, OutputFormat fallback);

// The format of the save chooser's filter at index: "VRMLファイル(*.WRL)", "glTFバイナリ(*.GLB)",
// "STLファイル(*.STL)", "GeoTIFF(*.TIF)", "3MFファイル(*.3MF)", "webページ(*.HTML)", then
// "すべてのファイル", which writes VRML as any unknown index does.
OutputFormat FormatOfFilter(int index);

// The index of the save chooser's filter of format: FormatOfFilter's inverse.
int FilterOfFormat(OutputFormat format);

// The extension a new file of format takes: ".wrl", ".glb", ".stl", ".tif", ".3mf" or ".html".
const char* FormatExtension(OutputFormat format);

// path with the extension of format: a format's extension (".wrl", ".glb", ".stl", ".tif",
// ".tiff", ".3mf", ".html", ".htm" in any case) is
// replaced by format's, and a name without one gets format's appended ("地形" and "地形.v2"
// under glTF become "地形.glb" and "地形.v2.glb"), so the name always says what the file
// holds. Only the final component counts; "/" and "\" both separate folders.
std::string NameWithFormatExtension(std::string_view path, OutputFormat format);
