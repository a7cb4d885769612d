#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "OrbitCamera.h"
#include "OutputOptions.h"
#include "PreparedMesh.h"
#include "ViewMesh.h"

// What the 3D view draws and at which level: the prepared mesh of the settings shown, and the
// drawn meshes made from it as they are needed.
//
// A view shows the whole mesh at the level its pixels can show. Where a cell of the output
// grid comes to less than a pixel, llvmpipe spends its time on triangles no pixel shows: the
// two million triangles of a 1000 x 1000 model take it 280 ms a frame in bench_preview_draw,
// whether OpenGL lights them or not and whether they come from buffer objects or from memory
// (what it does per vertex and per triangle is what costs). The detail level draws every
// step-th row and column, the coarsest step at which a drawn cell still spans at most
// kMaxCellPixels where the model the view shows comes nearest the camera; its flat triangles take
// the facets of the file's own triangles under them as the eye sees them (ShadeAsSeenFrom), so that
// the picture keeps the light and dark the file's facets give it. Zoomed in, the step comes down to
// 1: every triangle of the file.
//
// While the user moves a slider or the model, a large model is drawn at a coarser level that
// keeps each frame short; the detail level is drawn once the moving stops.
class ModelScene {
  public:
    // Models of more triangles than this are drawn coarser while something moves.
    static constexpr int64_t kMovingTriangles = 60000;
    // The most pixels a drawn cell spans where the model is nearest the camera. Outlines and
    // ridges then stand within a pixel or so of where the whole mesh puts them, and the
    // 1000 x 1000 model in bench_preview_draw's view is drawn at every third row and column
    // (33 ms a frame); at 1 pixel it would be every second (80 ms).
    static constexpr double kMaxCellPixels = 1.5;

    // Takes mesh, prepared for options, as the model shown from now on; textured says whether
    // it is drawn with the texture (coordinates) or the height tint. Drops the drawn levels.
    void SetMesh(PreparedMesh mesh, const OutputOptions& options, bool textured);
    // The same, the untextured vertices coloured by paint (absent: the height tint ViewTint).
    void SetMesh(PreparedMesh mesh, const OutputOptions& options, bool textured,
                 std::optional<ViewPaint> paint);

    // Only the height factor changed: the same mesh with heights times exaggeration.
    void SetExaggeration(double exaggeration);

    // Whether SetMesh has been given a mesh with triangles to draw.
    bool HasModel() const { return m_mesh && !m_mesh->Empty(); }

    // The box of every output point in the model frame, at the height factor shown: what the
    // camera frames at every level.
    const ModelBox& Box() const { return m_box; }
    // The boxes of squares of the model's points at the height factor shown, which hug its
    // surface closer than Box does (what the camera frames); none for a simplified mesh.
    const std::vector<ModelBox>& Regions() const { return m_regions; }

    // The step of the detail level for view, a view height pixels tall (see above), by the
    // nearest part of the model the view shows: at least 1, and 1 for a simplified mesh; the
    // corners alone when none of the model is in view. Needs HasModel().
    int32_t DetailStep(const CameraMatrices& view, int height) const;

    // The level to draw: while moving and when the model has more than kMovingTriangles
    // triangles, the coarser level within that budget (its triangles with their own facets),
    // unless the detail level at detailStep is as coarse; else the detail level at detailStep
    // (1: every output point), its facets as seen from eye, or while moving as they were seen
    // last. Made on first use after a change (it may throw std::bad_alloc); the last two detail
    // levels are kept. Needs HasModel().
    const ViewMesh& Level(bool moving, int32_t detailStep, const std::array<double, 3>& eye);

    // Makes what Level gives for detailStep and eye, moving or at rest, ahead of drawing: the
    // scene is plain data, so a worker may make them beside the windows before handing the
    // scene over (the detail step and eye of the view drawn last are a good guess;
    // ModelCanvas::LastView). Throws std::bad_alloc as Level does. Needs HasModel().
    void MakeLevels(int32_t detailStep, const std::array<double, 3>& eye);

    // Whether Level(true, detailStep) gives a coarser level than Level(false, detailStep).
    bool CoarserWhileMoving(int32_t detailStep) const;

    const PreparedMesh& Mesh() const { return *m_mesh; }
    const OutputOptions& Options() const { return m_options; }
    bool Textured() const { return m_textured; }
    const ViewPaint& Paint() const { return m_paint; }

  private:
    void DropLevels();

    std::unique_ptr<PreparedMesh> m_mesh;
    OutputOptions m_options;
    bool m_textured = false;
    ViewPaint m_paint;  // how the untextured vertices are coloured
    // The box of the output points with their heights unexaggerated, and the box at the factor;
    // the same of squares of kRegionPoints x kRegionPoints cells (none for a simplified mesh),
    // where DetailStep looks for the nearest part of the model in view.
    static constexpr int32_t kRegionPoints = 64;
    ModelBox m_flatBox;
    ModelBox m_box;
    std::vector<ModelBox> m_flatRegions;
    std::vector<ModelBox> m_regions;
    int32_t m_coarseStep = 1;
    std::unique_ptr<ViewMesh> m_coarse;
    // The detail levels drawn last, the latest first, and where their facets were seen from.
    struct Detail {
        std::unique_ptr<ViewMesh> view;
        bool seen = false;
        std::array<double, 3> eye{};
    };
    Detail m_detail[2];
};
