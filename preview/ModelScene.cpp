/*
 * Keeps one prepared mesh and builds view meshes from it on first request, one at full detail and
 * one coarser for movement. A new mesh or a changed exaggeration drops both, so a reference got
 * from Level must not be kept past either.
 */
#include "ModelScene.h"

#include <utility>

void ModelScene::SetMesh(PreparedMesh mesh, const OutputOptions& options, bool textured) {
    m_mesh = std::make_unique<PreparedMesh>(std::move(mesh));
    m_options = options;
    m_textured = textured;
    m_coarseStep = CoarseStep(*m_mesh, kMovingTriangles);
    m_whole.reset();
    m_coarse.reset();
}

void ModelScene::SetExaggeration(double exaggeration) {
    m_options.exaggeration = exaggeration;
    // An equal value keeps the levels already built. The options take the value even before a mesh
    // is set, but SetMesh replaces them.
    if (!m_mesh || m_mesh->exaggeration == exaggeration) return;
    m_mesh->exaggeration = exaggeration;
    m_whole.reset();
    m_coarse.reset();
}

bool ModelScene::CoarserWhileMoving() const {
    return m_coarseStep > 1;
}

const ViewMesh& ModelScene::Level(bool moving) {
    if (moving && CoarserWhileMoving()) {
        if (!m_coarse)
            m_coarse = std::make_unique<ViewMesh>(
                MakeViewMesh(*m_mesh, m_options, m_textured, m_coarseStep));
        return *m_coarse;
    }
    if (!m_whole)
        m_whole = std::make_unique<ViewMesh>(MakeViewMesh(*m_mesh, m_options, m_textured, 1));
    return *m_whole;
}
