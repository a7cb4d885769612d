#include "Session.h"

#include "SettingsText.h"

namespace {

bool SameArea(const std::optional<GridArea>& a, const std::optional<GridArea>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->firstRow == b->firstRow && a->firstCol == b->firstCol && a->rows == b->rows &&
                  a->cols == b->cols);
}

bool SameShown(const ShownSettings& a, const ShownSettings& b) {
    return a.intensityText == b.intensityText && a.azimuthText == b.azimuthText &&
           a.altitudeText == b.altitudeText && a.exaggerationText == b.exaggerationText &&
           a.outColsText == b.outColsText && a.outRowsText == b.outRowsText &&
           a.textureName == b.textureName && a.writeTexCoords == b.writeTexCoords &&
           a.hypsometric == b.hypsometric && a.writeNormals == b.writeNormals &&
           a.writeSea == b.writeSea;
}

}  // namespace

int Session::Observe(Observer observer) {
    const int id = m_nextObserver++;
    m_observers.emplace_back(id, std::move(observer));
    return id;
}

void Session::Forget(int id) {
    for (auto it = m_observers.begin(); it != m_observers.end(); ++it) {
        if (it->first != id) continue;
        // While the observers are being told, the entry is only emptied: the loop that tells
        // them goes by index, and removes it when it is done.
        if (m_telling)
            it->second = nullptr;
        else
            m_observers.erase(it);
        return;
    }
}

void Session::Changed(unsigned changes) {
    m_pending |= changes;
    if (m_telling) return;  // the loop below tells the others of it in turn
    m_telling = true;
    while (m_pending != 0) {
        const unsigned now = m_pending;
        m_pending = 0;
        // By index: an observer may add another while it is told.
        for (std::size_t k = 0; k < m_observers.size(); ++k) {
            if (m_observers[k].second) {
                const Observer observer = m_observers[k].second;
                observer(now);
            }
        }
    }
    m_telling = false;
    for (auto it = m_observers.begin(); it != m_observers.end();) {
        it = it->second ? it + 1 : m_observers.erase(it);
    }
}

void Session::ProposeSizes(const GridArea& area) {
    m_proposedCols = ProposedOutputSize(area.cols);
    m_proposedRows = ProposedOutputSize(area.rows);
    m_shown.outColsText = m_proposedCols;
    m_shown.outRowsText = m_proposedRows;
}

void Session::SetGrid(std::shared_ptr<const TerrainGrid> grid, std::vector<std::string> inputs) {
    m_grid = std::move(grid);
    m_inputs = std::move(inputs);
    m_loadFailure = Fault();
    m_area.reset();
    unsigned changes = kGrid | kArea;
    if (HasGrid()) {
        ProposeSizes(WholeGrid(*m_grid));
        changes |= kShown;
    }
    Changed(changes);
}

void Session::SetLoadFailure(Fault fault) {
    m_grid.reset();
    m_inputs.clear();
    m_loadFailure = std::move(fault);
    m_area.reset();
    Changed(kGrid | kArea);
}

void Session::SetShown(const ShownSettings& shown) {
    if (SameShown(shown, m_shown)) return;
    m_shown = shown;
    Changed(kShown);
}

bool Session::SizeChosen() const {
    return m_shown.outColsText != m_proposedCols || m_shown.outRowsText != m_proposedRows;
}

void Session::ChooseArea(const GridArea& area) {
    if (!HasGrid()) return;
    const bool whole = area.firstRow == 0 && area.firstCol == 0 && area.rows == m_grid->rows &&
                       area.cols == m_grid->cols;
    const std::optional<GridArea> chosen = whole ? std::nullopt : std::optional<GridArea>(area);
    // The sizes are proposed from the area, as a load proposes them from the grid, whether or
    // not the area moved: choosing it is the user's word that those sizes are wanted.
    const ShownSettings before = m_shown;
    ProposeSizes(area);
    unsigned changes = SameShown(before, m_shown) ? 0u : unsigned{kShown};
    if (!SameArea(chosen, m_area)) {
        m_area = chosen;
        changes |= kArea;
    }
    if (changes != 0) Changed(changes);
}

GridArea Session::AreaCells() const {
    if (m_area) return *m_area;
    return HasGrid() ? WholeGrid(*m_grid) : GridArea();
}

void Session::SetPrint(const PrintOptions& print) {
    if (print == m_print) return;
    m_print = print;
    Changed(kPrint);
}

void Session::SetMaxErrorMetres(double metres) {
    if (metres == m_maxErrorMetres) return;
    m_maxErrorMetres = metres;
    Changed(kTolerance);
}

void Session::SetTexturePath(const std::string& path) {
    if (path == m_texturePath) return;
    m_texturePath = path;
    Changed(kTexture);
}

ModelRequest Session::Request() const {
    ModelRequest request;
    request.shown = m_shown;
    request.sizeChosen = SizeChosen();
    request.maxErrorMetres = m_maxErrorMetres;
    request.print = m_print;
    request.inputs = m_inputs;
    request.area = m_area ? AreaChoice::Cells(*m_area) : AreaChoice::Whole();
    request.texturePath = m_texturePath;
    return request;
}
