/*
 * Holds the model the 3D view shows and picks how coarsely to draw it. SetMesh comes first: it
 * measures boxes at unexaggerated heights, from which SetExaggeration derives the boxes in use.
 * DetailStep turns a view into a step by those boxes, and Level makes the drawn mesh for that step
 * on demand and keeps it. A new mesh or height factor drops the kept meshes, so a reference from
 * Level must not be held across either.
 */
#include "ModelScene.h"

#include <algorithm>
#include <cmath>
#include <utility>

void ModelScene::SetMesh(PreparedMesh mesh, const OutputOptions& options, bool textured) {
    SetMesh(std::move(mesh), options, textured, std::nullopt);
}

void ModelScene::SetMesh(PreparedMesh mesh, const OutputOptions& options, bool textured,
                         std::optional<ViewPaint> paint) {
    m_mesh = std::make_unique<PreparedMesh>(std::move(mesh));
    m_options = options;
    m_textured = textured;
    m_coarseStep = CoarseStep(*m_mesh, kMovingTriangles);
    if (paint) {
        m_paint = std::move(*paint);
    } else {
        m_paint = ViewPaint();
        m_paint.tint = ViewTint(*m_mesh);
    }
    // The boxes: x and z stay, heights follow the factor (HeightKm keeps their order).
    m_flatBox = ModelBox();
    m_flatRegions.clear();
    if (!m_mesh->Empty()) {
        // Starts inside out, so that the first vertex sets both sides.
        m_flatBox.low = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
        m_flatBox.high = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        const auto widen = [](ModelBox& box, const GridVertex& v) {
            // The boxes take z with its sign turned.
            const double point[3] = {static_cast<double>(v.x), static_cast<double>(v.y),
                                     -static_cast<double>(v.z)};
            for (int a = 0; a < 3; ++a) {
                box.low[a] = std::min(box.low[a], point[a]);
                box.high[a] = std::max(box.high[a], point[a]);
            }
        };
        for (const GridVertex& v : m_mesh->vertices) widen(m_flatBox, v);
        if (!m_mesh->listed) {
            const PreparedMesh& prepared = *m_mesh;
            for (int32_t r0 = 0; r0 + 1 < prepared.outRows; r0 += kRegionPoints) {
                for (int32_t c0 = 0; c0 + 1 < prepared.outCols; c0 += kRegionPoints) {
                    ModelBox region{{HUGE_VAL, HUGE_VAL, HUGE_VAL},
                                    {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}};
                    // The last row and column are taken in and shared with the next square, so no
                    // cell falls between two: 100 rows give 0 to 64 and 64 to 99.
                    const int32_t rowEnd = std::min(r0 + kRegionPoints, prepared.outRows - 1);
                    const int32_t colEnd = std::min(c0 + kRegionPoints, prepared.outCols - 1);
                    for (int32_t r = r0; r <= rowEnd; ++r)
                        for (int32_t c = c0; c <= colEnd; ++c) widen(region, prepared.Vertex(r, c));
                    m_flatRegions.push_back(region);
                }
            }
        }
    }
    SetExaggeration(options.exaggeration);
    // Needed although SetExaggeration can drop them too: it does not when the new mesh already
    // carries the factor, and the old levels show the previous mesh.
    DropLevels();
}

void ModelScene::SetExaggeration(double exaggeration) {
    m_options.exaggeration = exaggeration;
    if (!m_mesh) return;
    // Works on a copy of the flat box, so repeated changes of the factor do not multiply up.
    const auto raise = [exaggeration](ModelBox box) {
        box.low[1] = ClampToFloatRange(box.low[1] * exaggeration);
        box.high[1] = ClampToFloatRange(box.high[1] * exaggeration);
        return box;
    };
    m_box = m_mesh->Empty() ? m_flatBox : raise(m_flatBox);
    m_regions.clear();
    for (const ModelBox& region : m_flatRegions) m_regions.push_back(raise(region));
    // The boxes are set before this return because a mesh just taken over may have the factor
    // already.
    if (m_mesh->exaggeration == exaggeration) return;
    m_mesh->exaggeration = exaggeration;
    DropLevels();
}

void ModelScene::DropLevels() {
    m_coarse.reset();
    for (Detail& detail : m_detail) detail = Detail();
}

int32_t ModelScene::DetailStep(const CameraMatrices& view, int height) const {
    const PreparedMesh& mesh = *m_mesh;
    // Fewer than two rows or columns would also make the divisions below divide by zero.
    if (mesh.listed || mesh.outCols < 2 || mesh.outRows < 2) return 1;
    // A cell's larger side, km (the output grid's spacing differs little from cell to cell).
    const double cellKm = std::max((m_box.high[0] - m_box.low[0]) / (mesh.outCols - 1),
                                   (m_box.high[2] - m_box.low[2]) / (mesh.outRows - 1));
    // The nearest part of the model the view shows: where its cells look largest.
    double pixelsPerKm = 0.0;
    for (const ModelBox& region : m_regions)
        if (BoxInView(view, region))
            pixelsPerKm = std::max(pixelsPerKm, PixelsPerKmNearest(view, height, region));
    const double cellPixels = cellKm * pixelsPerKm;
    const int32_t most = std::max(mesh.outCols, mesh.outRows) - 1;
    // Nothing of it in view, or the whole model within a cell.
    if (!(cellPixels * most > kMaxCellPixels)) return most;
    // Rounded down to stay within the limit: cells of 0.4 pixels give 3.75, so step 3 and 1.2
    // pixels. Larger cells give 0, raised to 1. The check above rules out a division by zero.
    return std::max(static_cast<int32_t>(kMaxCellPixels / cellPixels), 1);
}

bool ModelScene::CoarserWhileMoving(int32_t detailStep) const {
    return m_coarseStep > detailStep;
}

const ViewMesh& ModelScene::Level(bool moving, int32_t detailStep,
                                  const std::array<double, 3>& eye) {
    if (moving && CoarserWhileMoving(detailStep)) {
        if (!m_coarse)
            m_coarse = std::make_unique<ViewMesh>(
                MakeViewMesh(*m_mesh, m_options, m_textured, m_coarseStep, m_paint));
        return *m_coarse;
    }
    detailStep = std::max(detailStep, 1);
    // Brings a level kept in second place to the front, so going back and forth between two steps
    // makes nothing anew.
    if (m_detail[1].view && m_detail[1].view->step == detailStep)
        std::swap(m_detail[0], m_detail[1]);
    if (!m_detail[0].view || m_detail[0].view->step != detailStep) {
        // Made completely before anything is moved, so a std::bad_alloc leaves both kept levels as
        // they were.
        Detail made;
        made.view = std::make_unique<ViewMesh>(
            MakeViewMesh(*m_mesh, m_options, m_textured, detailStep, m_paint));
        m_detail[1] = std::move(m_detail[0]);
        m_detail[0] = std::move(made);
    }
    Detail& detail = m_detail[0];
    // Shading waits for rest and is skipped while the eye is unchanged; a new level has not been
    // seen, so its first use at rest shades it.
    if (!moving && (!detail.seen || detail.eye != eye)) {
        ShadeAsSeenFrom(*detail.view, *m_mesh, eye);
        detail.seen = true;
        detail.eye = eye;
    }
    return *detail.view;
}

void ModelScene::MakeLevels(int32_t detailStep, const std::array<double, 3>& eye) {
    // Where no coarser level applies, this call makes the detail level unshaded and the next one
    // only shades it.
    Level(true, detailStep, eye);
    Level(false, detailStep, eye);
}
