#pragma once

#include <string>
#include <system_error>

#include "OutputBuffer.h"
#include "OutputOptions.h"

// What a binary glTF write did.
struct GlbReport {
    bool written = false;
    std::error_code error;  // when not written: why (as TryWriteVrmlFile says it)
    // The texture file that could not be read, so that the model refers to it by its name
    // instead of carrying it; empty when there is none.
    std::string unreadTexture;
};

// Writes terrainGrid as a binary glTF 2.0 file: one scene, one node, one mesh with one
// triangle primitive holding the same vertices (the output grid, in its order) and the same
// triangles as the VRML file of the same options (every triangle with writeSea, else only
// those touching land).
//
// Metres, +Y up, east +X, north -Z, the sheet's centre at the origin, heights times the
// exaggeration. POSITION has its min and max; NORMAL (with writeNormals) is the grid's unit
// normal in the same frame; TEXCOORD_0 (with writeTexCoords) is s and 1 - t, or 1 - the
// height tint with hypsometric, as glTF's images start at the top. Indices are 16-bit when
// every vertex index fits, else 32-bit; with no triangle at all the primitive draws the
// vertices as points. The material is white, metallic 0, roughness 1, single-sided.
//
// With texture coordinates and a usable texture name (the VRML writer's rule), the image
// named is looked for in textureFolder (empty: the current folder) and embedded (PNG and
// JPEG as they are, GIF and BMP as PNG); when it cannot be read the model refers to it by
// its name as a URI and the report names it. With an intensity above 0 a directional light
// (KHR_lights_punctual) hangs on a second node, turned so that it shines along the VRML
// light's direction. The same grid and options always give the same bytes.
//
// Returns written false, having written nothing, when the grid has no vertices or the
// output grid is empty or exceeds what 32-bit indices and sizes can address. Throws
// std::bad_alloc when working memory cannot be had.
GlbReport WriteGlbDocument(OutputBuffer& out, const OutputOptions& options,
                           const std::string& textureFolder);

// As WriteGlbDocument, to path, replacing any file there only once the whole file is written;
// the texture is looked for in path's folder, where the VRML file's reader looks for it too.
// Returns written false, leaving path as it was, when no grid is loaded, when memory cannot
// be had, when path cannot be opened, or when a write fails.
GlbReport WriteGlbFile(const std::string& path, const OutputOptions& options);
