#pragma once

#include <cstdint>
#include <memory>

#include "OutputOptions.h"
#include "PreparedMesh.h"
#include "ViewMesh.h"

// What the 3D view draws and at which level: the prepared mesh of the settings shown, and the
// drawn mesh made from it once for each level as it is needed. While the user moves a slider
// or the model, a large model is drawn at a coarser level that keeps each frame short; the
// whole is drawn once the moving stops.
class ModelScene {
  public:
    // Models of more triangles than this are drawn coarser while something moves.
    static constexpr int64_t kMovingTriangles = 60000;

    // Takes mesh, prepared for options, as the model shown from now on; textured says whether
    // it is drawn with the texture (coordinates) or the height tint. Drops the drawn levels.
    void SetMesh(PreparedMesh mesh, const OutputOptions& options, bool textured);

    // Only the height factor changed: the same mesh with heights times exaggeration.
    void SetExaggeration(double exaggeration);

    // Whether SetMesh has been given a mesh with triangles to draw.
    bool HasModel() const { return m_mesh && !m_mesh->Empty(); }

    // The level to draw: the whole mesh, or while moving and when the whole has more than
    // kMovingTriangles triangles, the coarser level within that budget. Made on first use
    // after a change (it may throw std::bad_alloc). Needs HasModel().
    const ViewMesh& Level(bool moving);

    // Whether Level(true) gives a coarser level than Level(false).
    bool CoarserWhileMoving() const;

    const PreparedMesh& Mesh() const { return *m_mesh; }
    const OutputOptions& Options() const { return m_options; }
    bool Textured() const { return m_textured; }

  private:
    std::unique_ptr<PreparedMesh> m_mesh;
    OutputOptions m_options;
    bool m_textured = false;
    int32_t m_coarseStep = 1;
    std::unique_ptr<ViewMesh> m_whole;
    std::unique_ptr<ViewMesh> m_coarse;
};
