/*
 * Holds the loaded grid and the choices for converting it, and tells observers what changed. A
 * setter stores its value first and then calls Changed with one bit for each kind of change, so
 * observers read the new state. The colour choice Texture may stand only while TextureOffered
 * holds, so the setters that can end this also call KeepColoursOffered. Request gathers the
 * choices into one ModelRequest.
 */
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
    // Ids count up and are not handed out again, so forgetting an old id cannot remove a newer
    // observer.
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
    // Bits reported by an observer while it is being told gather here and go out in a further
    // round. If one calls SetPrint during a kGrid round, the rest still hear kGrid first, then all
    // hear kPrint. The rounds end once observers stop making changes.
    m_pending |= changes;
    if (m_telling) return;  // the loop below tells the others of it in turn
    m_telling = true;
    while (m_pending != 0) {
        const unsigned now = m_pending;
        m_pending = 0;
        // By index: an observer may add another while it is told.
        for (std::size_t k = 0; k < m_observers.size(); ++k) {
            if (m_observers[k].second) {
                // A copy, because the observer may forget itself or add another, which would empty
                // or move the stored function while it runs.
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
    // The proposals are kept beside the shown texts so that SizeChosen can tell later whether the
    // user has altered them.
    m_proposedCols = ProposedOutputSize(area.cols);
    m_proposedRows = ProposedOutputSize(area.rows);
    m_shown.outColsText = m_proposedCols;
    m_shown.outRowsText = m_proposedRows;
}

void Session::SetGrid(std::shared_ptr<const TerrainGrid> grid, std::vector<std::string> inputs) {
    m_grid = std::move(grid);
    m_inputs = std::move(inputs);
    m_loadFailure = Fault();
    // The area counts rows and columns of the old grid, so it cannot outlive it.
    m_area.reset();
    unsigned changes = kGrid | kArea;
    if (HasGrid()) {
        // Without a grid the size texts stay as they were, and kShown is not reported.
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
    // m_shown must be stored first, since KeepColoursOffered judges by it. Turning off the texture
    // coordinates can thus change the colours too, and both bits go out together.
    Changed(kShown | KeepColoursOffered());
}

bool Session::SizeChosen() const {
    // Compared as text: with "400" proposed, "0400" counts as chosen, while typing "400" again
    // does not.
    return m_shown.outColsText != m_proposedCols || m_shown.outRowsText != m_proposedRows;
}

void Session::ChooseArea(const GridArea& area) {
    if (!HasGrid()) return;
    const bool whole = area.firstRow == 0 && area.firstCol == 0 && area.rows == m_grid->rows &&
                       area.cols == m_grid->cols;
    // The whole grid is stored as no area, so selecting every cell by hand equals never having
    // chosen, and Request asks for Whole.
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
    // One call for both bits, so that no observer sees the new sizes with the old area.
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
    Changed(kTexture | KeepColoursOffered());
}

bool Session::TextureOffered() const {
    return !m_texturePath.empty() && !m_shown.textureName.empty() && m_shown.writeTexCoords;
}

unsigned Session::KeepColoursOffered() {
    // Returns the bit instead of calling Changed, so that the caller can add it to its own. The
    // fall to Plain is lasting: naming a texture again does not bring Texture back.
    if (m_colours != GlbColours::Texture || TextureOffered()) return 0;
    m_colours = GlbColours::Plain;
    return kColours;
}

void Session::SetColours(GlbColours colours) {
    // Refused without a notice; the earlier choice stays.
    if (colours == GlbColours::Texture && !TextureOffered()) return;
    if (colours == m_colours) return;
    m_colours = colours;
    Changed(kColours);
}

void Session::SetRamp(const std::string& path, ColourRamp ramp) {
    const std::optional<ColourRamp> next(std::move(ramp));
    // The stops are compared as well as the path, so a file edited and read again under the same
    // name counts as a change.
    if (path == m_rampPath && SameRamp(next, m_ramp)) return;
    m_rampPath = path;
    m_ramp = next;
    // Only the ramp is replaced; m_colours stays, so a ramp can be set while another colouring is
    // chosen.
    Changed(kColours);
}

void Session::ClearRamp() {
    if (m_rampPath.empty() && !m_ramp) return;
    m_rampPath.clear();
    m_ramp.reset();
    Changed(kColours);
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
    // The glb's colours as the converter's options give them: --colors[=RAMP], --texture, or
    // neither.
    request.heightColours = m_colours == GlbColours::Ramp;
    // A ramp kept while other colours are chosen stays out of the request. With height colours but
    // no ramp set, colourRamp is left as ModelRequest starts it.
    if (request.heightColours && m_ramp) {
        request.colourRamp = m_ramp;
        request.colourRampPath = m_rampPath;  // which the model may not replace
    }
    // Both flags come from the one m_colours, so they are never set together.
    request.glbKeepsTexture = m_colours == GlbColours::Texture;
    return request;
}
