#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ColourRamp.h"
#include "Fault.h"
#include "GridArea.h"
#include "ModelRequest.h"
#include "PrintOptions.h"
#include "ShownSettings.h"
#include "TerrainGrid.h"

// What the user has set, held once for both windows: the dialog's settings as it shows them,
// the area, the STL print measures, the bound of the simplification, the texture's path, and
// the grid loaded with the files it came from. The dialog and the preview window each show
// what they need of it and write what the user changes into it; both observe it, so neither
// keeps a copy of the other's settings nor tells the other of a change.
//
// The grid is never changed once loaded: it is shared read-only with the worker, which reads it
// while the windows keep theirs; a new load replaces the pointer and the last holder frees it.
//
// Used from the windows' thread only.
class Session {
  public:
    // What changed, for the observers: a set of these bits.
    enum Change : unsigned {
        kGrid = 1u << 0,   // a load ended: the grid (or its absence), the inputs
        kShown = 1u << 1,  // the dialog's settings shown (read-outs, sizes, texture name, checks)
        kArea = 1u << 2,   // the area to convert
        kPrint = 1u << 3,  // the STL print measures
        kTolerance = 1u << 4,  // the bound of the glb's and STL's simplification
        kTexture = 1u << 5,    // the texture image's path
        kColours = 1u << 6,    // the glb's colours
    };
    // The changes that change what "出力" would write: all of them.
    static constexpr unsigned kModel =
        kGrid | kShown | kArea | kPrint | kTolerance | kTexture | kColours;

    // The colours a glb holds, as the preview offers them: its plain material (the default,
    // what tarnquil-convert writes without --colors or --texture), the height ramp (--colors,
    // or --colors=RAMP with a ramp file), or the texture image the dialog names (offered only
    // while one is set with texture coordinates).
    enum class GlbColours { Plain, Ramp, Texture };

    using Observer = std::function<void(unsigned changes)>;

    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Calls observer after every change from now on, with what changed; returns a number for
    // Forget. Observers are called in the order they came; one that changes the session itself
    // is called again for that change after the others have heard of the first.
    int Observe(Observer observer);
    void Forget(int id);

    // A load ended with grid (read from inputs): the whole grid becomes the area and the sizes
    // are proposed from it (ProposedOutputSize: at most 80 x 80). A load that failed: no grid,
    // no inputs, and why (the settings and the sizes shown stay as they were).
    void SetGrid(std::shared_ptr<const TerrainGrid> grid, std::vector<std::string> inputs);
    void SetLoadFailure(Fault fault);

    // The loaded grid: null before the first load and after a failed one.
    const std::shared_ptr<const TerrainGrid>& Grid() const { return m_grid; }
    bool HasGrid() const { return m_grid && m_grid->usable; }
    const std::vector<std::string>& Inputs() const { return m_inputs; }
    // Why the last load left no grid; kind None after one that worked and before any.
    const Fault& LoadFailure() const { return m_loadFailure; }

    // The dialog's settings as shown. Setting the same again changes nothing.
    const ShownSettings& Shown() const { return m_shown; }
    void SetShown(const ShownSettings& shown);

    // Whether the user chose the output size: the size texts differ from those last proposed
    // (by a load or an area chosen).
    bool SizeChosen() const;

    // The area to convert: absent for the whole grid. Choosing one proposes the sizes from it
    // as a load does from the grid; the whole grid is kept as absent. Without a grid nothing
    // changes.
    const std::optional<GridArea>& Area() const { return m_area; }
    void ChooseArea(const GridArea& area);
    // The area as cells of the grid: the whole grid when none is chosen (empty without a grid).
    GridArea AreaCells() const;

    const PrintOptions& Print() const { return m_print; }
    void SetPrint(const PrintOptions& print);

    // The bound of the glb's and STL's simplification in metres; 0: none.
    double MaxErrorMetres() const { return m_maxErrorMetres; }
    void SetMaxErrorMetres(double metres);

    // Where the texture image is read from (UTF-8), empty for none; the name shown is the
    // dialog's (Shown().textureName).
    const std::string& TexturePath() const { return m_texturePath; }
    void SetTexturePath(const std::string& path);

    // The glb's colours. Texture is taken only while TextureOffered(); it goes back to Plain
    // when the texture is cleared or its coordinates are no longer written. A texture newly
    // set is the glb's colours from then on (the dialog chooses Texture).
    GlbColours Colours() const { return m_colours; }
    void SetColours(GlbColours colours);
    bool TextureOffered() const;

    // The ramp file the Ramp colours take (UTF-8 path) and the ramp read from it; none: the
    // default 段彩.
    const std::string& RampPath() const { return m_rampPath; }
    const std::optional<ColourRamp>& Ramp() const { return m_ramp; }
    void SetRamp(const std::string& path, ColourRamp ramp);
    void ClearRamp();

    // What "出力" would ask the service for now, but the destination and its format: what the
    // user chose and nothing worked out (the service resolves the area and the size).
    ModelRequest Request() const;

  private:
    void Changed(unsigned changes);
    void ProposeSizes(const GridArea& area);
    // Puts the colours back to Plain when they are Texture and no texture is offered any
    // more; returns kColours when it did.
    unsigned KeepColoursOffered();

    std::shared_ptr<const TerrainGrid> m_grid;
    std::vector<std::string> m_inputs;
    Fault m_loadFailure;
    ShownSettings m_shown = InitialShownSettings();
    std::string m_proposedCols;  // the size texts last proposed
    std::string m_proposedRows;
    std::optional<GridArea> m_area;
    PrintOptions m_print;
    double m_maxErrorMetres = 0.0;
    std::string m_texturePath;
    GlbColours m_colours = GlbColours::Plain;
    std::string m_rampPath;
    std::optional<ColourRamp> m_ramp;

    std::vector<std::pair<int, Observer>> m_observers;
    int m_nextObserver = 1;
    unsigned m_pending = 0;  // changes made while the observers were being told of others
    bool m_telling = false;
};
