#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/frame.h>

#include "Conversion.h"
#include "GridArea.h"
#include "NumberField.h"
#include "Session.h"
#include "TerrainGrid.h"
#include "Worker.h"

class ModelCanvas;
class TopView;
class wxBoxSizer;
class wxButton;
class wxPanel;
class wxStaticBitmap;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

// The preview window "プレビュー": the model that "出力" would write, seen in 3D as the settings
// change; the whole loaded grid from above, on which the area to convert is chosen; and the
// figures a user wants before writing (sizes, triangles, each format's file size, the extent
// and heights, the printed size, the DEM products the grid was joined from), with the two
// STL measures and the bound (許容誤差) to which the glb and STL are simplified. It serves the
// conversion dialog from beside it: it shows the session they share and writes what the user
// changes here into it, and while it is shown it hands the worker the figures and the 3D
// view's model to make for every change, and shows them as they come back (the dialog passes
// them on). Until they come the figures say "計算中…" with the last ones greyed, and the 3D
// view keeps the last model.
//
// Points without data (neither a height nor the sea) are drawn grey in both views, and while
// the loaded grid has any, a legend under the 3D view says what the grey is.
//
// Without OpenGL the window shows the top view and the figures, and says in one line that the
// 3D view needs OpenGL.
class PreviewWindow : public wxFrame {
  public:
    // A hidden window; ShowBeside shows it. session and worker outlive it, or LeaveSession is
    // called before they go.
    PreviewWindow(Session& session, Worker& worker);
    ~PreviewWindow() override;

    // Forgets the session and the worker, which are about to go: the window shows what it
    // shows until it is destroyed and asks for nothing more.
    void LeaveSession();

    // Asks the worker for the figures and the model of the session as it is now, when the
    // window is shown (a hidden window is brought up to date when shown again).
    void BringUpToDate();

    // The figures the worker made for request, and the 3D view's model; each is shown when it
    // is of the last request asked for.
    void ShowFigures(const ModelRequest& request, const Result<ModelEstimate>& estimate);
    void ShowViewModel(std::shared_ptr<Worker::ViewModel> model);

    // Shows the window beside owner's window and brings it to the front with the keyboard
    // focus; shown already, it only comes to the front. Without activate, a hidden window is
    // shown beside owner without taking the focus (a shown one is left as it is).
    void ShowBeside(wxWindow* owner, bool activate = true);

    // Asks the user for a ramp file (UTF-8 path) over parent; false when the user cancelled.
    // The dialog gives its chooser; without one the ramp file button does nothing.
    using RampChooser = std::function<bool(wxWindow* parent, std::string& path)>;
    void SetRampChooser(RampChooser chooser) { m_chooseRamp = std::move(chooser); }

    // The glb's colours: 白 (its plain material), 段彩 (the height ramp, the default or a ramp
    // file's), テクスチャ (enabled while the dialog has a texture set with texture coordinates);
    // the ramp file button ("段彩ファイル…") and the default button ("既定"), and the
    // ramp's name ("既定の段彩" or the file's name, or why the file could not be taken).
    wxRadioButton* PlainColoursButton() const { return m_plainColours; }
    wxRadioButton* RampColoursButton() const { return m_rampColours; }
    wxRadioButton* TextureColoursButton() const { return m_textureColours; }
    wxButton* RampFileButton() const { return m_rampFile; }
    wxButton* DefaultRampButton() const { return m_defaultRamp; }
    std::string RampName() const;

    // The 3D view; null when OpenGL is not there or has failed.
    ModelCanvas* Canvas() const { return m_canvas; }

    // The line that says the 3D view needs OpenGL; shown only without it.
    wxStaticText* NoOpenGlLine() const { return m_noOpenGl; }

    // The line under the 3D view that says what the view cannot show as asked (a texture that
    // cannot be read); empty when there is nothing to say.
    std::string ViewNote() const;

    // The legend of the grey of points without data: its row (shown while the loaded grid has
    // such points), its swatch of kWithoutDataColour and its text.
    wxPanel* NoDataLegend() const { return m_legend; }
    wxStaticBitmap* NoDataSwatch() const { return m_legendSwatch; }
    std::string NoDataLegendText() const;

    TopView* Top() const { return m_topView; }
    wxButton* WholeButton() const { return m_whole; }
    // The area's corners as text, typed and shown as tarnquil-convert's --area takes them.
    wxTextCtrl* AreaField() const { return m_areaField; }
    wxTextCtrl* PrintSizeField() const { return m_printSize; }
    wxTextCtrl* BaseField() const { return m_base; }
    wxTextCtrl* TilesField() const { return m_tiles; }
    wxTextCtrl* TileGapField() const { return m_tileGap; }
    // The bound of the simplification in metres, as ToleranceText.h reads it; empty: none.
    wxTextCtrl* ToleranceField() const { return m_tolerance; }

    // Whether field (one of the four above) holds a text that was refused: it is shown red
    // and keeps the text for the user to put right, while the value before it stays.
    bool FieldRefused(const wxTextCtrl* field) const;
    // The line under the number fields that says what was refused or brought within limits,
    // one sentence a field; empty when nothing is to be said.
    std::string FieldNote() const;

    // The texts shown: the area's corners and size, and the figures, one line a fact.
    std::string AreaCorners() const;
    std::string AreaSize() const;
    std::vector<std::string> Figures() const;
    // The figures' last line, the DEM products the grid was joined from: shown only then.
    wxStaticText* ProductsLine() const { return m_figures.back(); }
    // The line above the figures: "計算中…" while they are being worked out, else empty.
    std::string FiguresNote() const;

    // Whether the figures shown are those of the session as it is (none are being worked out).
    bool FiguresCurrent() const { return !m_figuresPending; }
    // Whether the 3D view shows the model of the session as it is (none is being made).
    bool ViewCurrent() const { return !m_viewPending; }

  private:
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnOpenGlFailed();
    void OnPrintField(wxCommandEvent& event);
    void OnPrintFieldFocus(wxFocusEvent& event);
    void OnWhole(wxCommandEvent& event);
    void ReadPrintFields();
    void OnToleranceField(wxCommandEvent& event);
    void OnToleranceFieldFocus(wxFocusEvent& event);
    void ReadToleranceField();
    // Shows what field's reading came to: red and said when refused, said when limited.
    void ShowReading(wxTextCtrl* field, const char* label, const FieldReading& reading,
                     const std::string& limits);
    void MarkRefused(wxTextCtrl* field, bool refused);
    void SetFieldNote(const wxTextCtrl* field, const std::string& note);
    void OnAreaField(wxCommandEvent& event);
    void OnAreaFieldFocus(wxFocusEvent& event);
    void ReadAreaField();
    void OnSessionChanged(unsigned changes);
    void ShowColours();
    void OnColours(wxCommandEvent& event);
    void OnRampFile(wxCommandEvent& event);
    void OnDefaultRamp(wxCommandEvent& event);
    void ShowTerrain();
    void ShowAreaText(const GridArea& area);
    void ShowFigureLines(const std::vector<std::string>& lines);
    void FiguresPending();
    void AskForModel(const ModelRequest& request);
    // The light of request with the height factor of the model shown.
    OutputOptions ViewLook(const ModelRequest& request) const;

    Session* m_session;  // null once left
    Worker* m_worker;
    int m_observer = 0;
    wxPanel* m_viewPanel = nullptr;
    ModelCanvas* m_canvas = nullptr;
    wxStaticText* m_noOpenGl = nullptr;
    wxBoxSizer* m_columns = nullptr;  // the 3D view and the side: a row, or a column when narrow
    wxStaticText* m_viewNote = nullptr;
    wxPanel* m_legend = nullptr;
    wxStaticBitmap* m_legendSwatch = nullptr;
    wxStaticText* m_legendText = nullptr;
    wxRadioButton* m_plainColours = nullptr;
    wxRadioButton* m_rampColours = nullptr;
    wxRadioButton* m_textureColours = nullptr;
    wxButton* m_rampFile = nullptr;
    wxButton* m_defaultRamp = nullptr;
    wxStaticText* m_rampName = nullptr;
    RampChooser m_chooseRamp;
    TopView* m_topView = nullptr;
    wxStaticText* m_areaCorners = nullptr;
    wxStaticText* m_areaSize = nullptr;
    wxButton* m_whole = nullptr;
    wxTextCtrl* m_areaField = nullptr;
    wxStaticText* m_figuresNote = nullptr;
    std::vector<wxStaticText*> m_figures;
    wxTextCtrl* m_printSize = nullptr;
    wxTextCtrl* m_base = nullptr;
    wxTextCtrl* m_tiles = nullptr;
    wxTextCtrl* m_tileGap = nullptr;
    wxTextCtrl* m_tolerance = nullptr;
    wxStaticText* m_fieldNote = nullptr;
    std::string m_fieldNoteText;  // as said, before the label wraps it
    std::vector<std::pair<const wxTextCtrl*, std::string>> m_fieldNotes;
    std::vector<const wxTextCtrl*> m_refused;

    // The loaded grid's size, spacing, bounds and products, without its heights: what the
    // area's texts are worked out from while it is dragged, and the figures' products line.
    TerrainGrid m_frame;

    // The figures asked for and not yet shown.
    bool m_figuresPending = false;
    // The model last asked of the worker for the 3D view, and whether it has come; the height
    // factor the view's model was made with (a light moved is shown at once, the factor only
    // with a model of its own).
    bool m_viewAsked = false;
    bool m_viewPending = false;
    ModelRequest m_viewRequest;
    double m_viewExaggeration = 1.0;
    // A load or a new area came: the next model shown is framed.
    bool m_frameNext = true;

    wxDECLARE_EVENT_TABLE();
};
