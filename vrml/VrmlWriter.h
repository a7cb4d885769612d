#pragma once

#include <string>

#include "OutputBuffer.h"
#include "OutputOptions.h"
#include "PreparedMesh.h"

// Encodes mesh as a VRML V1.0 ascii document into out: the header, a DirectionalLight when
// intensity is not 0, and one Separator with a white Material, a Texture2 when the texture
// name is longer than 4 bytes in code page 932, the Coordinate3 points, TextureCoordinate2
// and Normal when options ask for them, and the IndexedFaceSet (every triangle with
// writeSea, else only those the mesh keeps). Lines end in "\n" alone. The mesh must have been
// prepared for the same options. Throws std::bad_alloc when the lists' working memory cannot
// be had; what was written by then is to be thrown away.
void WriteVrmlDocument(OutputBuffer& out, const PreparedMesh& mesh, const OutputOptions& options);

// The texture name as a VRML string body: its bytes as given, with " and \ escaped.
std::string EscapeVrmlString(const std::string& text);
