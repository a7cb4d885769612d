#pragma once

#include <memory>
#include <string_view>

#include "FamilyLoad.h"

// The digital-map (数値地図) elevation mesh file family: one file a load.

// "elevation mesh file" for anything but a folder. The format has no signature: it is what no
// family before it in the table claimed, and its reader tells whether it is one.
std::string_view IdentifyMeshFile(const InputHead& head);

// A load of one mesh file, read front to back after its head (ReadElevation), its rows
// reported through the whole of the load's progress. A file whose first line is not a mesh
// file's header (an empty file, a picture, a text) may be anything: its fault is told as
// neither kind ("neither an elevation mesh file nor a DEM document (header rejected)",
// NotAnInput); every other fault is the mesh reader's, naming the file.
std::unique_ptr<FamilyLoad> StartMeshFileLoad(const LoadOptions& options);

// Why a mesh file cannot be one of several inputs.
inline constexpr std::string_view kMeshFileAlone =
    "not a 基盤地図情報 DEM (XML or zip); mesh files load one at a time";
