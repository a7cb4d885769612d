#pragma once

#include <cstdio>
#include <string>

// Reads the elevation mesh file at path into terrainGrid. Returns -1 when the header was
// accepted and the rows were read, 0 when the file did not open, its header was rejected or
// the vertex block could not be had. sourcePath is emptied first and set to path on success.
// A file that does not open changes nothing else and leaves the cursor alone; a rejected
// header leaves any earlier block, size and spacing in place with loaded 0.
int LoadElevationFile(const std::string& path);
