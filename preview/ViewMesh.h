#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ColourRamp.h"
#include "OrbitCamera.h"
#include "OutputOptions.h"
#include "PreparedMesh.h"

// The model as the preview's 3D view draws it: flat arrays that OpenGL's vertex arrays take as
// they are, made from the prepared mesh that every writer encodes, so that the view shows the
// vertices, heights and triangles of the file that would be written.
//
// A model file without normals is shaded by viewers facet by facet (the glTF rule; Coin3D and
// Blender do the same), with the file's normals smoothly. Flat shading takes a triangle's
// colour from one of its corners (OpenGL's last); so that each triangle has a corner of its
// own, every output point is drawn twice, its first copy carrying the normal of the first
// triangle of the cell that it is the north-west corner of, the second that of the second
// triangle of the cell it is the south-east corner of.
// A run of a view's indices: a block of its triangles, or blocks one after the other.
struct IndexRun {
    std::size_t first = 0;  // the run's first index
    std::size_t count = 0;  // indices, three a triangle
};

// A block of a view's triangles: the indices of a square of up to 64 x 64 drawn cells (a
// simplified mesh's view is one block), and the box of the points it draws.
struct ViewBlock {
    std::size_t firstIndex = 0;
    std::size_t indexCount = 0;
    ModelBox box;
};

struct ViewMesh {
    std::vector<float> positions;   // x, y, z of each vertex in the model frame, km, exaggerated
    std::vector<float> normals;     // the unit normal of each vertex
    std::vector<uint8_t> colours;   // r, g, b of each vertex: its height tint, white if textured,
                                    // kWithoutDataColour where it has no data
    std::vector<float> texCoords;   // s, t of each vertex as the file has them; empty untextured
    std::vector<uint32_t> indices;  // three a triangle, in the file's winding, block by block
    std::vector<ViewBlock> blocks;  // every index in one block, in the order of the indices
    bool flat = true;       // each triangle shaded with its last corner's normal, as one facet
    int32_t step = 1;       // every step-th output row and column drawn (and the last)
    int32_t drawnCols = 0;  // output points drawn across and down (fewer at a coarser level)
    int32_t drawnRows = 0;
    ModelBox box;  // the drawn vertices' bounds

    int64_t VertexCount() const { return static_cast<int64_t>(positions.size() / 3); }
    int64_t TriangleCount() const { return static_cast<int64_t>(indices.size() / 3); }
    bool Empty() const { return indices.empty(); }
};

// What colours the vertices of a view drawn without a texture: the height tint of a resolved
// ramp by height (ViewTint), one colour for every vertex (a plain glb's material), or the
// texels of a glb's height ramp image along the height tint t as the file lays it (texel k,
// counted from the image's bottom, from t = k / texels; t below 0 and from 1 on take the end
// texels, as the file's clamped sampler shows them; no texels: plain).
struct ViewPaint {
    enum class Kind { HeightTint, Plain, RampTexels };
    Kind kind = Kind::HeightTint;
    ColourRamp tint;           // HeightTint
    Rgb plain{255, 255, 255};  // Plain
    std::vector<Rgb> texels;   // RampTexels, the lowest first
};

// Makes the view of mesh with options (exaggeration as mesh has it): every step-th output
// row and column and always the last (step 1: all of them), the triangles the file keeps
// (at a coarser level: those of the coarser cells with a corner on land when the sea is left
// out), flat unless options.writeNormals, with texture coordinates when textured (s and t
// as the file writes them, t from the height tint when options.hypsometric), else colours
// of tint (ViewTint); points without data (PreparedMesh::WithoutData) in kWithoutDataColour
// either way (under a texture, that grey darkens it). A mesh of fewer than two rows or columns
// gives a view without triangles. step below 1 counts as 1. A simplified (listed) mesh is drawn
// whole, whatever step: its triangles as the file keeps them, flat ones with three vertices of
// their own each. Throws std::bad_alloc when the arrays cannot be had.
ViewMesh MakeViewMesh(const PreparedMesh& mesh, const OutputOptions& options, bool textured,
                      int32_t step, const ColourRamp& tint);

// The same coloured by paint instead of tint.
ViewMesh MakeViewMesh(const PreparedMesh& mesh, const OutputOptions& options, bool textured,
                      int32_t step, const ViewPaint& paint);

// The same with the tint ViewTint(mesh) gives.
ViewMesh MakeViewMesh(const PreparedMesh& mesh, const OutputOptions& options, bool textured,
                      int32_t step);

// Gives each flat triangle of view, a coarser level of mesh (step above 1), the normal of one
// of the file's triangles under it, as seen from eye (a point in the model frame): one picked
// by a hash of the drawn triangle's place (the same at every call), each as often as the eye
// sees of it (its area across the line of sight; none of a facet that turns its other side to
// the eye). Where a drawn triangle comes to a pixel or two, the picture then has the light and
// dark of the file's facets as the whole mesh drawn into the same pixels has, where the
// drawn triangles' own facets smooth them away: a rough slope lit from the side the eye does
// not see looks brighter drawn coarser, as its facets facing the eye are in the shadow. A
// triangle under which no facet faces the eye keeps its own normal. Does nothing to a smooth
// view, a view of every point, or a simplified mesh's.
void ShadeAsSeenFrom(ViewMesh& view, const PreparedMesh& mesh, const std::array<double, 3>& eye);

// The height tint of mesh's view: the default layer tints over the land's height range of
// every output point (or every point a simplified mesh keeps), so that each level colours a
// height alike.
ColourRamp ViewTint(const PreparedMesh& mesh);

// The runs of view's indices whose blocks camera may see (BoxInView), neighbouring blocks
// joined: what a drawing needs to draw of it.
std::vector<IndexRun> VisibleRuns(const ViewMesh& view, const CameraMatrices& camera);

// The smallest step at which mesh is drawn with at most maxTriangles triangles: 1 when the
// whole mesh has no more; when no step does, the one that draws only the corners; 1 for a
// simplified mesh, which has no coarser level.
int32_t CoarseStep(const PreparedMesh& mesh, int64_t maxTriangles);
