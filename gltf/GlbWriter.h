#pragma once

#include <string>

#include "Fault.h"
#include "OutputBuffer.h"
#include "OutputOptions.h"
#include "PreparedMesh.h"

// A texture image as the binary glTF carries it: the file's bytes (PNG or JPEG) and their
// media type.
struct GlbImage {
    std::string bytes;
    std::string mimeType;  // "image/png" or "image/jpeg"
    // The height colour ramp (RampImage.h) rather than the user's texture: laid along the
    // height tint, embedded whatever the texture name, sampled clamped to its edges.
    bool heightRamp = false;
};

// Encodes mesh as a binary glTF 2.0 file into out: one scene, whose first node holds one mesh
// with one triangle primitive of the same vertices (the output grid, in its order) and the
// same triangles as the VRML file of the same options (every triangle with writeSea, else
// only those the mesh keeps).
//
// Metres, +Y up, east +X, north -Z, the sheet's centre at the origin, heights times the
// exaggeration (the model frame turned half a circle about the vertical, in metres, limited to
// the finite float range). POSITION has its min and max; NORMAL (with writeNormals) is the
// unit normal in the same frame; TEXCOORD_0 (with writeTexCoords) is s and 1 - t, or 1 - the
// height tint with hypsometric, as glTF's images start at the top. Indices are 16-bit when
// every vertex index fits, else 32-bit; with no triangle at all the primitive draws the
// vertices as points. The material is rough (roughness 1), not metallic and single-sided,
// of a mid grey (0.25 linear) without a texture and of the texture's own colours with one.
//
// One camera, on the last node, shows the model from the home view (HomeView.h) as the preview
// first does: from the south (+Z), looking down at the middle of POSITION's bounds.
//
// With texture coordinates and a usable texture name (the VRML writer's rule), image is
// embedded as the base colour texture; without an image (null) the model refers to the
// texture by its name as a URI. A height ramp image (heightRamp) is embedded whenever it is
// given, with a sampler that clamps both ways and filters linearly without mipmaps, so that
// the lowest and highest points show the ramp's end texels; the options must then ask for
// texture coordinates from height (writeTexCoords and hypsometric).
//
// A listed (simplified) mesh is written the same way, its vertices and triangles as listed.
// With an intensity above 0 a directional light (KHR_lights_punctual) of pi lux at intensity
// 100 hangs on the second node, shining along LightDirection taken in glTF's frame as it is:
// the light keeps its direction relative to the viewer's first camera (from +Z), as the VRML's
// does, which turns it half a circle about the vertical relative to the terrain. The same
// mesh, options and image always give the same bytes.
//
// Refused, having written nothing: a mesh without points (CannotWrite, "cannot write: the model
// has no points") and a file beyond what 32-bit indices and sizes can address (TooLarge,
// "cannot write: the model is too large for a glb file"). A write that fails (out.Failed())
// ends early. Throws std::bad_alloc when working memory cannot be had. The mesh must have been
// prepared for the same options.
Fault WriteGlbDocument(OutputBuffer& out, const PreparedMesh& mesh, const OutputOptions& options,
                       const GlbImage* image);

// The size in bytes of the file WriteGlbDocument writes for the same arguments, found without
// encoding the vertices (the JSON chunk is made, the binary chunk counted), or WriteGlbDocument's
// refusal. Throws std::bad_alloc as WriteGlbDocument does.
Result<uint64_t> GlbDocumentBytes(const PreparedMesh& mesh, const OutputOptions& options,
                                  const GlbImage* image);

// Whether a glb of options needs an image: texture coordinates with a usable texture name.
bool GlbWantsImage(const OutputOptions& options);
