#pragma once

#include <string>
#include <vector>

#include "Conversion.h"
#include "GlbWriter.h"
#include "PreparedMesh.h"

// Files and folders for the conversion service's tests.

// A fresh, empty folder for one test in the test temporary directory (its earlier content,
// if any, removed).
std::string FreshFolder(const std::string& name);

// The names in folder, sorted; "." and ".." left out.
std::vector<std::string> FilesIn(const std::string& folder);

// Writes bytes as the whole content of path; fails the test when it cannot.
void PutFile(const std::string& path, const std::string& bytes);

// A request to write format at path with options; print and texture path at their defaults.
ModelRequest Request(const std::string& path, OutputFormat format, const OutputOptions& options);

// The bytes the format's encoder makes of mesh for request (a model format, not tif), in memory
// (image: the glb's embedded texture, if any).
std::string Encoded(const PreparedMesh& mesh, const ModelRequest& request,
                    const GlbImage* image = nullptr);

// The name a model of format is given in the tests: "model" and the format's extension.
std::string ModelName(OutputFormat format);
