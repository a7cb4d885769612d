#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <wx/frame.h>
#include <wx/timer.h>

#include "Conversion.h"
#include "GridArea.h"
#include "TerrainGrid.h"
#include "ViewTexture.h"

class ModelCanvas;
class SurfaceCache;
class TopView;
class wxBoxSizer;
class wxButton;
class wxPanel;
class wxStaticText;
class wxTextCtrl;

// The preview window "プレビュー": the model that "出力" would write, seen in 3D as the settings
// change; the whole loaded grid from above, on which the area to convert is chosen; and the
// figures a user wants before writing (sizes, triangles, each format's file size, the extent
// and heights, the printed size), with the two STL measures and the bound (許容誤差) to which
// the glb and STL are simplified. It serves the conversion dialog
// from beside it and is given everything it shows: the dialog passes its grid and its request
// with every change, the service plans the model, and the window keeps only what it shows.
//
// Without OpenGL the window shows the top view and the figures, and says in one line that the
// 3D view needs OpenGL.
class PreviewWindow : public wxFrame {
  public:
    // What the window tells the dialog it serves.
    struct Handlers {
        // The STL print measures were changed in the window's fields.
        std::function<void(const PrintOptions&)> printChosen;
        // The bound of the glb's and STL's simplification (許容誤差) was changed in the
        // window's field: metres, 0 for none.
        std::function<void(double)> toleranceChosen;
        // An area was chosen in the top view, or the whole grid again ("全体", Escape there).
        std::function<void(const GridArea&)> areaChosen;
        // The window put off figures while the settings moved; it asks for the request again
        // (ShowRequest) now that they have stopped.
        std::function<void()> askAgain;
    };

    // A hidden window; ShowBeside shows it.
    explicit PreviewWindow(Handlers handlers);
    ~PreviewWindow() override;

    // A grid was loaded (or a load failed: grid not usable): the top view shows it from now
    // on, with its whole as the area. Without a grid the figures give whyNoGrid, the reason
    // the load failed, in their place.
    void ShowTerrain(const TerrainGrid& grid, const std::string& whyNoGrid = {});

    // The settings shown changed (or a grid was loaded): the service plans the model of
    // request on grid (with the surfaces kept in cache), and the window shows the plan's glb
    // surface, with the texture read from request.texturePath when the options write texture
    // coordinates, and the figures of what each format would write. A change of only the
    // height factor or the light redraws at once (at a coarser level while it goes on, for a
    // large model); figures that take long are then put off until the changes stop.
    void ShowRequest(const std::shared_ptr<const TerrainGrid>& grid, const ModelRequest& request,
                     SurfaceCache* cache);

    // Shows the window beside owner's window and brings it to the front with the keyboard
    // focus; shown already, it only comes to the front. Without activate, a hidden window is
    // shown beside owner without taking the focus (a shown one is left as it is).
    void ShowBeside(wxWindow* owner, bool activate = true);

    // The 3D view; null when OpenGL is not there or has failed.
    ModelCanvas* Canvas() const { return m_canvas; }

    // The line that says the 3D view needs OpenGL; shown only without it.
    wxStaticText* NoOpenGlLine() const { return m_noOpenGl; }

    // The line under the 3D view that says what the view cannot show as asked (a texture that
    // cannot be read); empty when there is nothing to say.
    std::string ViewNote() const;

    TopView* Top() const { return m_topView; }
    wxButton* WholeButton() const { return m_whole; }
    // The area's corners as text, typed and shown as tarnquil-convert's --area takes them.
    wxTextCtrl* AreaField() const { return m_areaField; }
    wxTextCtrl* PrintSizeField() const { return m_printSize; }
    wxTextCtrl* BaseField() const { return m_base; }
    // The bound of the simplification in metres, as ToleranceText.h reads it; empty: none.
    wxTextCtrl* ToleranceField() const { return m_tolerance; }

    // The texts shown: the area's corners and size, and the figures, one line a fact.
    std::string AreaCorners() const;
    std::string AreaSize() const;
    std::vector<std::string> Figures() const;

    // Whether the figures shown are those of the last request (none are put off).
    bool FiguresCurrent() const { return !m_figuresStale; }

  private:
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnOpenGlFailed();
    void OnPrintField(wxCommandEvent& event);
    void OnPrintFieldFocus(wxFocusEvent& event);
    void OnWhole(wxCommandEvent& event);
    void OnFiguresTimer(wxTimerEvent& event);
    void ReadPrintFields();
    void OnToleranceField(wxCommandEvent& event);
    void OnToleranceFieldFocus(wxFocusEvent& event);
    void ReadToleranceField();
    void OnAreaField(wxCommandEvent& event);
    void OnAreaFieldFocus(wxFocusEvent& event);
    void ReadAreaField();
    void ShowAreaText(const GridArea& area);
    void ShowFigures(const ModelPlan& plan);
    void ShowFigureLines(const std::vector<std::string>& lines);
    void ShowModel(const ModelPlan& plan, const std::string& texturePath);
    void ShowTexture(const std::string& texturePath, bool wanted);

    Handlers m_handlers;
    wxPanel* m_viewPanel = nullptr;
    ModelCanvas* m_canvas = nullptr;
    wxStaticText* m_noOpenGl = nullptr;
    wxBoxSizer* m_columns = nullptr;  // the 3D view and the side: a row, or a column when narrow
    wxStaticText* m_viewNote = nullptr;
    TopView* m_topView = nullptr;
    wxStaticText* m_areaCorners = nullptr;
    wxStaticText* m_areaSize = nullptr;
    wxButton* m_whole = nullptr;
    wxTextCtrl* m_areaField = nullptr;
    std::vector<wxStaticText*> m_figures;
    std::string m_whyNoGrid;  // shown in the figures' place while there is no grid
    wxTextCtrl* m_printSize = nullptr;
    wxTextCtrl* m_base = nullptr;
    wxTextCtrl* m_tolerance = nullptr;

    // The loaded grid's size, spacing and bounds, without its heights: what the area's texts
    // are worked out from while it is dragged.
    TerrainGrid m_frame;

    // What the model shown was made of, to tell what a change needs.
    bool m_hasModel = false;
    OutputOptions m_shownOptions;
    GridArea m_shownArea;
    PrintOptions m_print;
    double m_maxError = 0.0;  // the bound shown in m_tolerance, metres; 0: none
    std::string m_texturePath;
    std::unique_ptr<ViewTexture> m_texture;

    // Figures are put off while the settings move when the last ones took longer than this.
    std::chrono::steady_clock::duration m_figuresTime{};
    bool m_figuresStale = false;
    wxTimer m_figuresTimer;

    wxDECLARE_EVENT_TABLE();
};
