#include "PreviewWindow.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "AppIcon.h"
#include "AreaField.h"
#include "BesidePlacement.h"
#include "Conversion.h"
#include "FaultWords.h"
#include "FigureText.h"
#include "HelpEngine.h"
#include "MaxErrorLimits.h"
#include "ModelCanvas.h"
#include "ModelessWindow.h"
#include "PathParts.h"
#include "PrintMeasureText.h"
#include "PrintOptions.h"
#include "Resource.h"
#include "SettingsText.h"
#include "ToleranceText.h"
#include "TopView.h"
#include "WithoutDataColour.h"

namespace {

const char* const kTitle = "プレビュー";
const char* const kNoOpenGl = "3D 表示には OpenGL が必要です（この環境では使えません）。";

// The window's size when the screen has the room, and the narrowest it is of use at, in
// pixels at 100 % (DIPs): a display at 150 % gets half as many again.
constexpr int kWidth = 980;
constexpr int kHeight = 640;
// Narrower than kSideBySide, the top view and the figures go under the 3D view instead of
// beside it, and the window asks for kTallHeight: beside a dialog on a small screen.
constexpr int kMinWidth = 420;
constexpr int kSideBySide = 720;
constexpr int kTallHeight = 960;

constexpr int kFigureLines = 10;

// The legend of points without data, beside a swatch of their grey.
const char* const kNoDataLegend = "データなし（標高のない点。出力では海と同じ標高 -1 m）";
constexpr int kSwatchSide = 14;

// A square of kWithoutDataColour with a darker edge, as the legend's swatch.
wxBitmap NoDataSwatchBitmap() {
    wxBitmap bitmap(kSwatchSide, kSwatchSide, 24);
    wxMemoryDC dc(bitmap);
    const wxColour grey(kWithoutDataColour.r, kWithoutDataColour.g, kWithoutDataColour.b);
    dc.SetPen(wxPen(wxColour(64, 64, 64)));
    dc.SetBrush(wxBrush(grey));
    dc.DrawRectangle(0, 0, kSwatchSide, kSwatchSide);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
// A field whose text was refused.
const wxColour kRefusedColour(255, 205, 205);

// Said above the last figures, greyed, while the next ones are worked out.
const char* const kFiguresPending = "計算中…";

wxString Utf8(const std::string& text) {
    return wxString::FromUTF8(text);
}

bool SameArea(const GridArea& a, const GridArea& b) {
    return a.firstRow == b.firstRow && a.firstCol == b.firstCol && a.rows == b.rows &&
           a.cols == b.cols;
}

bool SameArea(const AreaChoice& a, const AreaChoice& b) {
    return a.kind == b.kind && SameArea(a.cells, b.cells) && a.corners == b.corners &&
           a.meshCode == b.meshCode;
}

// Whether a and b would make the same drawn model, so that a change between them needs no new
// one from the worker: only the light may differ.
bool SameModel(const ModelRequest& a, const ModelRequest& b) {
    const ShownSettings& x = a.shown;
    const ShownSettings& y = b.shown;
    return x.exaggerationText == y.exaggerationText && x.outColsText == y.outColsText &&
           x.outRowsText == y.outRowsText && x.textureName == y.textureName &&
           x.writeTexCoords == y.writeTexCoords && x.hypsometric == y.hypsometric &&
           x.writeNormals == y.writeNormals && x.writeSea == y.writeSea &&
           a.sizeChosen == b.sizeChosen && a.maxErrorMetres == b.maxErrorMetres &&
           a.maxTriangles == b.maxTriangles && a.heightColours == b.heightColours &&
           SameRamp(a.colourRamp, b.colourRamp) && a.glbKeepsTexture == b.glbKeepsTexture &&
           SameArea(a.area, b.area) && (!x.writeTexCoords || a.texturePath == b.texturePath);
}

bool SameLight(const ShownSettings& a, const ShownSettings& b) {
    return a.intensityText == b.intensityText && a.azimuthText == b.azimuthText &&
           a.altitudeText == b.altitudeText;
}

}  // namespace

wxBEGIN_EVENT_TABLE(PreviewWindow, wxFrame)
    EVT_CLOSE(PreviewWindow::OnClose)
    EVT_CHAR_HOOK(PreviewWindow::OnCharHook)
    EVT_TEXT_ENTER(wxID_ANY, PreviewWindow::OnPrintField)
    EVT_BUTTON(wxID_ANY, PreviewWindow::OnWhole)
    EVT_SIZE(PreviewWindow::OnSize)
wxEND_EVENT_TABLE()

PreviewWindow::PreviewWindow(Session& session, Worker& worker)
    : wxFrame(nullptr, wxID_ANY, Utf8(kTitle), wxDefaultPosition,
              wxWindow::FromDIP(wxSize(kWidth, kHeight), nullptr)),
      m_session(&session),
      m_worker(&worker) {
    KeepOutsideModalRuns(this);
    SetIcons(MainFrameIcons());
    auto* root = new wxPanel(this);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    m_columns = columns;

    // The 3D view, or the line that says why there is none.
    m_viewPanel = new wxPanel(root);
    auto* view = new wxBoxSizer(wxVERTICAL);
    if (ModelCanvas::OpenGlOffered()) {
        m_canvas = new ModelCanvas(m_viewPanel, [this] { OnOpenGlFailed(); });
        view->Add(m_canvas, 1, wxEXPAND);
    }
    m_noOpenGl = new wxStaticText(m_viewPanel, wxID_ANY, Utf8(kNoOpenGl));
    view->Add(m_noOpenGl, 0, wxALL, 8);
    view->Show(m_noOpenGl, m_canvas == nullptr);
    view->AddStretchSpacer(m_canvas == nullptr ? 1 : 0);
    // The legend of the grey both views draw points without data in.
    m_legend = new wxPanel(m_viewPanel);
    auto* legend = new wxBoxSizer(wxHORIZONTAL);
    m_legendSwatch = new wxStaticBitmap(m_legend, wxID_ANY, NoDataSwatchBitmap());
    legend->Add(m_legendSwatch, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_legendText = new wxStaticText(m_legend, wxID_ANY, Utf8(kNoDataLegend));
    legend->Add(m_legendText, 0, wxALIGN_CENTER_VERTICAL);
    m_legend->SetSizer(legend);
    view->Add(m_legend, 0, wxLEFT | wxRIGHT | wxTOP, 4);
    view->Show(m_legend, false);
    // The glb's colours, under the view that shows them.
    auto* colours = new wxBoxSizer(wxHORIZONTAL);
    colours->Add(new wxStaticText(m_viewPanel, wxID_ANY, Utf8("glb の色")), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    m_plainColours = new wxRadioButton(m_viewPanel, wxID_ANY, Utf8("白"), wxDefaultPosition,
                                       wxDefaultSize, wxRB_GROUP);
    m_rampColours = new wxRadioButton(m_viewPanel, wxID_ANY, Utf8("段彩"));
    m_textureColours = new wxRadioButton(m_viewPanel, wxID_ANY, Utf8("テクスチャ"));
    for (wxRadioButton* button : {m_plainColours, m_rampColours, m_textureColours}) {
        button->Bind(wxEVT_RADIOBUTTON, &PreviewWindow::OnColours, this);
        colours->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    }
    m_rampFile = new wxButton(m_viewPanel, wxID_ANY, Utf8("段彩ファイル…"));
    m_rampFile->Bind(wxEVT_BUTTON, &PreviewWindow::OnRampFile, this);
    colours->Add(m_rampFile, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    m_defaultRamp = new wxButton(m_viewPanel, wxID_ANY, Utf8("既定"));
    m_defaultRamp->Bind(wxEVT_BUTTON, &PreviewWindow::OnDefaultRamp, this);
    colours->Add(m_defaultRamp, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    m_rampName = new wxStaticText(m_viewPanel, wxID_ANY, wxString(), wxDefaultPosition,
                                  wxDefaultSize, wxST_ELLIPSIZE_MIDDLE);
    colours->Add(m_rampName, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    view->Add(colours, 0, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, 4);
    m_viewNote = new wxStaticText(m_viewPanel, wxID_ANY, wxString());
    view->Add(m_viewNote, 0, wxALL | wxEXPAND, 4);
    m_viewPanel->SetSizer(view);
    columns->Add(m_viewPanel, 1, wxEXPAND | wxALL, 6);

    // The top view with the area's texts, then the figures and the print fields.
    auto* side = new wxBoxSizer(wxVERTICAL);
    TopView::Handlers topHandlers;
    topHandlers.areaChanging = [this](const GridArea& area) { ShowAreaText(area); };
    topHandlers.areaChosen = [this](const GridArea& area) {
        ShowAreaText(area);
        if (m_session) m_session->ChooseArea(area);
    };
    m_topView = new TopView(root, std::move(topHandlers));
    side->Add(m_topView, 1, wxEXPAND);
    m_areaCorners = new wxStaticText(root, wxID_ANY, wxString());
    side->Add(m_areaCorners, 0, wxTOP | wxEXPAND, 4);
    auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
    m_areaSize = new wxStaticText(root, wxID_ANY, wxString());
    sizeRow->Add(m_areaSize, 1, wxALIGN_CENTER_VERTICAL);
    m_whole = new wxButton(root, wxID_ANY, Utf8("全体"));
    sizeRow->Add(m_whole, 0, wxLEFT, 6);
    side->Add(sizeRow, 0, wxTOP | wxEXPAND, 2);
    // The area typed by its corners, as tarnquil-convert's --area takes them.
    auto* fieldRow = new wxBoxSizer(wxHORIZONTAL);
    fieldRow->Add(new wxStaticText(root, wxID_ANY, Utf8("範囲（度）")), 0,
                  wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_areaField = new wxTextCtrl(root, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxTE_PROCESS_ENTER);
    m_areaField->Bind(wxEVT_TEXT_ENTER, &PreviewWindow::OnAreaField, this);
    m_areaField->Bind(wxEVT_KILL_FOCUS, &PreviewWindow::OnAreaFieldFocus, this);
    fieldRow->Add(m_areaField, 1, wxALIGN_CENTER_VERTICAL);
    side->Add(fieldRow, 0, wxTOP | wxEXPAND, 4);
    side->Add(new wxStaticLine(root), 0, wxTOP | wxBOTTOM | wxEXPAND, 6);
    m_figuresNote = new wxStaticText(root, wxID_ANY, wxString());
    side->Add(m_figuresNote, 0, wxBOTTOM | wxEXPAND, 2);
    for (int k = 0; k < kFigureLines; ++k) {
        m_figures.push_back(new wxStaticText(root, wxID_ANY, wxString()));
        side->Add(m_figures.back(), 0, wxBOTTOM | wxEXPAND, 2);
    }
    m_figures.back()->Hide();  // the products' line, until it has something to say
    // Two groups a row: the print measures, then the solid's tiles and the clearance between
    // them (tarnquil-convert's --tiles and --tile-gap) beside them, then the bound.
    auto* print = new wxFlexGridSizer(6, 4, 6);
    const auto addField = [&](const char* label, wxTextCtrl*& field, int width, const char* unit) {
        print->Add(new wxStaticText(root, wxID_ANY, Utf8(label)), 0, wxALIGN_CENTER_VERTICAL);
        field = new wxTextCtrl(root, wxID_ANY, wxString(), wxDefaultPosition,
                               FromDIP(wxSize(width, -1)), wxTE_PROCESS_ENTER | wxTE_RIGHT);
        field->Bind(wxEVT_KILL_FOCUS, &PreviewWindow::OnPrintFieldFocus, this);
        print->Add(field, 0, wxALIGN_CENTER_VERTICAL);
        print->Add(new wxStaticText(root, wxID_ANY, unit), 0, wxALIGN_CENTER_VERTICAL);
    };
    addField("STL 印刷サイズ（長い辺）", m_printSize, 80, "mm");
    addField("タイル", m_tiles, 48, "");
    addField("STL 台の厚さ", m_base, 80, "mm");
    addField("すき間", m_tileGap, 48, "mm");
    m_tiles->SetToolTip(Utf8("STL のタイル: 列 × 行（tarnquil-convert --tiles）"));
    m_tileGap->SetToolTip(Utf8("タイルのすき間（tarnquil-convert --tile-gap）"));
    // The glb's and STL's bound, as tarnquil-convert's --max-error takes it; empty: none.
    print->Add(new wxStaticText(root, wxID_ANY, Utf8("許容誤差 (m)")), 0, wxALIGN_CENTER_VERTICAL);
    m_tolerance = new wxTextCtrl(root, wxID_ANY, wxString(), wxDefaultPosition,
                                 FromDIP(wxSize(80, -1)), wxTE_PROCESS_ENTER | wxTE_RIGHT);
    m_tolerance->Bind(wxEVT_TEXT_ENTER, &PreviewWindow::OnToleranceField, this);
    m_tolerance->Bind(wxEVT_KILL_FOCUS, &PreviewWindow::OnToleranceFieldFocus, this);
    print->Add(m_tolerance, 0, wxALIGN_CENTER_VERTICAL);
    for (int k = 0; k < 4; ++k) print->AddSpacer(0);
    side->Add(print, 0, wxTOP, 6);
    m_fieldNote = new wxStaticText(root, wxID_ANY, wxString());
    side->Add(m_fieldNote, 0, wxTOP | wxEXPAND, 4);
    columns->Add(side, 0, wxEXPAND | wxALL, 6);

    root->SetSizer(columns);
    // The toolkit sized the window before it had its contents (KeepOutsideModalRuns realizes
    // it), and a window shown at that size gets no other size event: without this its panel
    // kept no size and every control stood in its top left corner.
    SendSizeEvent();
    m_observer = m_session->Observe([this](unsigned changes) { OnSessionChanged(changes); });
    // What the session holds already: the grid and the area, the fields.
    OnSessionChanged(Session::kGrid | Session::kArea | Session::kPrint | Session::kTolerance |
                     Session::kColours);
}

PreviewWindow::~PreviewWindow() {
    LeaveSession();
    // The fields' focus handlers must not run once this object is gone.
    m_printSize->Unbind(wxEVT_KILL_FOCUS, &PreviewWindow::OnPrintFieldFocus, this);
    m_base->Unbind(wxEVT_KILL_FOCUS, &PreviewWindow::OnPrintFieldFocus, this);
    m_tiles->Unbind(wxEVT_KILL_FOCUS, &PreviewWindow::OnPrintFieldFocus, this);
    m_tileGap->Unbind(wxEVT_KILL_FOCUS, &PreviewWindow::OnPrintFieldFocus, this);
    m_areaField->Unbind(wxEVT_KILL_FOCUS, &PreviewWindow::OnAreaFieldFocus, this);
    m_tolerance->Unbind(wxEVT_KILL_FOCUS, &PreviewWindow::OnToleranceFieldFocus, this);
}

void PreviewWindow::OnClose(wxCloseEvent& event) {
    if (event.CanVeto())
        Hide();  // kept, with its place, camera and contents, for the next request
    else
        event.Skip();
}

void PreviewWindow::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
        Close();
        return;
    }
    if (event.GetKeyCode() == WXK_F1 && event.GetModifiers() == wxMOD_NONE) {
        // The help at this window's page, beside the dialog and this window both.
        ShowHelp(this, kHelpContextBase + IDD_PREVIEW);
        return;
    }
    event.Skip();
}

void PreviewWindow::ShowBeside(wxWindow* owner, bool activate) {
    auto* top = owner ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(owner)) : nullptr;
    // As the help window: the window manager keeps it in front of the dialog it serves.
    if (top) ServeBeside(this, top);
    if (!IsShown()) {
        if (top) {
            // As the help window: beside the dialog, narrowed to the room there rather than
            // over it, the dialog stepping aside when only that makes room.
            const wxRect ownerRect = top->GetScreenRect();
            const int display = wxDisplay::GetFromWindow(top);
            const wxRect area =
                wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display))
                    .GetClientArea();
            const ScreenRect owned{ownerRect.x, ownerRect.y, ownerRect.width, ownerRect.height};
            const ScreenRect room{area.x, area.y, area.width, area.height};
            // Side by side (the 3D view beside the top view and the figures) wherever the
            // screen has the room for it, the dialog stepping aside when only that makes it;
            // else narrower and taller, the 3D view above the rest.
            const BesidePlacement place =
                PlaceBesideWideFirst(owned, FromDIP(kWidth), FromDIP(kHeight), FromDIP(kSideBySide),
                                     FromDIP(kTallHeight), room, FromDIP(kMinWidth));
            if (place.owner.x != ownerRect.x) top->Move(place.owner.x, place.owner.y);
            SetSize(place.window.x, place.window.y, place.window.width, place.window.height);
        }
        if (!activate) {
            // Opened by a load: the keyboard stays where the user works, in the dialog.
            ShowWithoutActivating();
            BringUpToDate();
            return;
        }
        Show();
        BringUpToDate();
    }
    if (IsIconized()) Iconize(false);
    Raise();
}

void PreviewWindow::OnSize(wxSizeEvent& event) {
    // The toolkit sizes the window as soon as it is realized, which KeepOutsideModalRuns does
    // before the window has its contents.
    if (!m_columns) {
        event.Skip();
        return;
    }
    const int orientation = GetClientSize().x < FromDIP(kSideBySide) ? wxVERTICAL : wxHORIZONTAL;
    if (m_columns->GetOrientation() != orientation) m_columns->SetOrientation(orientation);
    event.Skip();  // the frame then lays its panel out
}

void PreviewWindow::OnOpenGlFailed() {
    // The view is replaced by the line that says why: the window goes on without it.
    if (m_canvas) {
        m_canvas->Destroy();
        m_canvas = nullptr;
    }
    wxSizer* view = m_viewPanel->GetSizer();
    view->Show(m_noOpenGl, true);
    view->GetItem(static_cast<size_t>(1))->SetProportion(1);
    m_viewPanel->Layout();
}

std::string PreviewWindow::ViewNote() const {
    return m_viewNote->GetLabel().utf8_string();
}

std::string PreviewWindow::NoDataLegendText() const {
    return m_legendText->GetLabel().utf8_string();
}

std::string PreviewWindow::AreaCorners() const {
    return m_areaCorners->GetLabel().utf8_string();
}

std::string PreviewWindow::AreaSize() const {
    return m_areaSize->GetLabel().utf8_string();
}

std::vector<std::string> PreviewWindow::Figures() const {
    std::vector<std::string> lines;
    for (const wxStaticText* line : m_figures) lines.push_back(line->GetLabel().utf8_string());
    return lines;
}

std::string PreviewWindow::FiguresNote() const {
    return m_figuresNote->GetLabel().utf8_string();
}

void PreviewWindow::LeaveSession() {
    if (m_session) m_session->Forget(m_observer);
    m_session = nullptr;
    m_worker = nullptr;
}

void PreviewWindow::OnSessionChanged(unsigned changes) {
    if (!m_session) return;
    if (changes & Session::kGrid) ShowTerrain();
    if (changes & (Session::kGrid | Session::kArea)) m_frameNext = true;
    if (changes & (Session::kGrid | Session::kArea)) {
        if (m_session->HasGrid()) {
            m_topView->ShowArea(m_session->AreaCells());
            ShowAreaText(m_session->AreaCells());
        }
    }
    if (changes & Session::kPrint) {
        const PrintOptions& print = m_session->Print();
        m_printSize->ChangeValue(Utf8(FormatPrintMeasure(print.printSize)));
        m_base->ChangeValue(Utf8(FormatPrintMeasure(print.base)));
        m_tiles->ChangeValue(Utf8(FormatTiles(print.tileCols, print.tileRows)));
        m_tileGap->ChangeValue(Utf8(FormatPrintMeasure(print.tileGap)));
    }
    if (changes & Session::kTolerance)
        m_tolerance->ChangeValue(Utf8(FormatTolerance(m_session->MaxErrorMetres())));
    if (changes & (Session::kColours | Session::kShown | Session::kTexture)) ShowColours();
    if (changes & Session::kModel) BringUpToDate();
}

void PreviewWindow::ShowColours() {
    const Session::GlbColours colours = m_session->Colours();
    m_plainColours->SetValue(colours == Session::GlbColours::Plain);
    m_rampColours->SetValue(colours == Session::GlbColours::Ramp);
    m_textureColours->SetValue(colours == Session::GlbColours::Texture);
    m_textureColours->Enable(m_session->TextureOffered());
    m_defaultRamp->Enable(!m_session->RampPath().empty());
    const std::string& ramp = m_session->RampPath();
    m_rampName->SetLabel(Utf8(ramp.empty() ? "既定の段彩" : FileNameAndExtension(ramp)));
    m_rampName->SetToolTip(Utf8(ramp));
}

void PreviewWindow::OnColours(wxCommandEvent& event) {
    if (!m_session) return;
    if (event.GetEventObject() == m_rampColours)
        m_session->SetColours(Session::GlbColours::Ramp);
    else if (event.GetEventObject() == m_textureColours)
        m_session->SetColours(Session::GlbColours::Texture);
    else
        m_session->SetColours(Session::GlbColours::Plain);
    ShowColours();  // a choice refused shows the one kept
}

void PreviewWindow::OnRampFile(wxCommandEvent&) {
    if (!m_session || !m_chooseRamp) return;
    std::string path;
    if (!m_chooseRamp(this, path)) return;
    Result<ColourRamp> ramp = LoadColourRamp(path);
    if (!ramp) {
        // The ramp kept stays; the name's place says why this one was not taken.
        ShowColours();
        m_rampName->SetLabel(Utf8(FaultInJapanese(ramp.Failure())));
        m_rampName->SetToolTip(Utf8(path));
        return;
    }
    // A ramp chosen is the glb's colours from now on.
    m_session->SetRamp(path, std::move(ramp.Value()));
    m_session->SetColours(Session::GlbColours::Ramp);
}

void PreviewWindow::OnDefaultRamp(wxCommandEvent&) {
    if (!m_session) return;
    m_session->ClearRamp();
}

std::string PreviewWindow::RampName() const {
    return m_rampName->GetLabel().utf8_string();
}

void PreviewWindow::ShowTerrain() {
    m_frame = TerrainGrid();
    const TerrainGrid* grid = m_session->HasGrid() ? m_session->Grid().get() : nullptr;
    if (grid) {
        m_frame.cols = grid->cols;
        m_frame.rows = grid->rows;
        m_frame.cellSizeX = grid->cellSizeX;
        m_frame.cellSizeY = grid->cellSizeY;
        m_frame.bounds = grid->bounds;
        m_frame.products = grid->products;
    }
    m_topView->ShowGrid(grid ? *grid : m_frame);  // the frame holds no heights: an empty view
    // The top view shows the whole grid: its grey, if any, is told of at once.
    const bool legend = grid != nullptr && grid->AnyWithoutData();
    if (m_legend->IsShown() != legend) {
        m_viewPanel->GetSizer()->Show(m_legend, legend);
        m_viewPanel->Layout();
    }
    m_viewAsked = false;  // the next request makes the model anew
    ShowAreaText(WholeGrid(m_frame));
}

void PreviewWindow::ShowAreaText(const GridArea& area) {
    if (m_frame.cols < 1 || m_frame.rows < 1) {
        m_areaCorners->SetLabel(wxString());
        m_areaSize->SetLabel(wxString());
        m_areaField->ChangeValue(wxString());
        return;
    }
    const GeoBounds bounds = BoundsOfArea(m_frame, area);
    m_areaCorners->SetLabel(Utf8(AreaCornersText(bounds)));
    m_areaSize->SetLabel(Utf8(AreaSizeText(area, m_frame.cellSizeX, m_frame.cellSizeY)));
    m_areaField->ChangeValue(Utf8(AreaFieldText(bounds)));
}

void PreviewWindow::BringUpToDate() {
    if (!m_session || !IsShown()) return;
    if (!m_session->HasGrid()) {
        // Nothing could be written: the figures' place says why there is no grid instead.
        m_figuresPending = false;
        m_viewPending = false;
        const Fault& failure = m_session->LoadFailure();
        ShowFigureLines({failure.kind == FaultKind::None
                             ? std::string("標高データが読み込まれていません")
                             : FaultInJapanese(failure)});
        if (m_canvas && m_viewAsked) m_canvas->ShowModel(PreparedMesh(), OutputOptions(), nullptr);
        m_viewAsked = false;
        return;
    }
    const ModelRequest request = m_session->Request();
    m_worker->Figure(m_session->Grid(), request);
    FiguresPending();
    if (m_canvas) AskForModel(request);
}

void PreviewWindow::AskForModel(const ModelRequest& request) {
    if (!m_viewAsked || !SameModel(request, m_viewRequest)) {
        if (m_viewAsked && request.shown.exaggerationText != m_viewRequest.shown.exaggerationText)
            m_canvas->Moving();
        const ModelCanvas::DrawnView& drawn = m_canvas->LastView();
        m_worker->View(m_session->Grid(), request, drawn.detailStep, drawn.eye);
        m_viewAsked = true;
        m_viewPending = true;
        m_viewRequest = request;
        return;
    }
    if (!SameLight(request.shown, m_viewRequest.shown)) {
        // The light is drawn at once, on the model shown (with its own height factor).
        m_canvas->Moving();
        m_canvas->ShowSettings(ViewLook(request));
        m_viewRequest.shown = request.shown;
    }
}

void PreviewWindow::ShowViewModel(std::shared_ptr<Worker::ViewModel> model) {
    if (!m_session || !m_canvas || !model) return;
    if (!m_viewAsked || !SameModel(model->request, m_viewRequest)) return;  // overtaken
    m_viewPending = false;
    if (model->textureFault.kind != FaultKind::None)
        m_viewNote->SetLabel(
            Utf8(FaultInJapanese(model->textureFault) + "。段彩で表示しています。"));
    else
        m_viewNote->SetLabel(wxString());
    if (model->scene) {
        m_viewExaggeration = model->scene->Options().exaggeration;
        m_canvas->ShowScene(std::move(*model->scene), model->texture.get());
        // A new grid or area is framed; a change of the look keeps the camera the user chose.
        if (m_frameNext && m_canvas->Scene().HasModel()) {
            m_canvas->Frame();
            m_frameNext = false;
        }
    } else {
        m_canvas->ShowModel(PreparedMesh(), OutputOptions(), nullptr);
    }
    // The light may have moved on while the model was made.
    m_canvas->ShowSettings(ViewLook(m_viewRequest));
}

OutputOptions PreviewWindow::ViewLook(const ModelRequest& request) const {
    OutputOptions look = OptionsFromShownSettings(request.shown);
    look.exaggeration = m_viewExaggeration;
    return look;
}

void PreviewWindow::FiguresPending() {
    m_figuresPending = true;
    m_figuresNote->SetLabel(Utf8(kFiguresPending));
    for (wxStaticText* line : m_figures) line->Disable();
}

void PreviewWindow::ShowFigureLines(const std::vector<std::string>& lines) {
    m_figuresNote->SetLabel(wxString());
    // A line without text takes no room: the 3D view keeps it when the window is narrow and
    // the figures stand under it.
    bool moved = false;
    for (std::size_t k = 0; k < m_figures.size(); ++k) {
        const wxString text = k < lines.size() ? Utf8(lines[k]) : wxString();
        if (m_figures[k]->GetLabel() != text) m_figures[k]->SetLabel(text);
        m_figures[k]->Enable();
        if (m_figures[k]->IsShown() == text.empty()) {
            m_figures[k]->Show(!text.empty());
            moved = true;
        }
    }
    if (moved) m_figures[0]->GetParent()->Layout();
}

void PreviewWindow::ShowFigures(const ModelRequest& request,
                                const Result<ModelEstimate>& estimate) {
    if (!m_session) return;
    // Stopped by a load: the figures of what comes next are asked for once it has ended.
    if (!estimate && estimate.Failure().kind == FaultKind::Cancelled) return;
    m_figuresPending = false;
    if (!estimate) {
        ShowFigureLines({FaultInJapanese(estimate.Failure())});
        return;
    }
    const EstimateLines lines = DescribeEstimate(estimate.Value(), request.print);
    // The solid's parts and footprint follow its file's size on the STL line.
    const std::string stl = lines.solid.empty() ? lines.stl : lines.stl + "　" + lines.solid;
    // The share without data follows the heights it is left out of, when there is any; last,
    // what the grid was made of: the products joined, for a grid of DEM products.
    std::vector<std::string> shown = {lines.size,     lines.vrml, lines.glb,   stl,
                                      lines.packages, lines.tif,  lines.extent};
    if (!lines.noData.empty()) shown.push_back(lines.noData);
    shown.push_back(lines.print);
    shown.resize(kFigureLines - 1);
    shown.push_back(ProductsText(m_frame.products, m_frame.PointCount()));
    ShowFigureLines(shown);
    // Each tile's file, exactly, where the pointer rests on the STL line.
    std::string tiles;
    for (const std::string& tile : lines.tiles) tiles += (tiles.empty() ? "" : "\n") + tile;
    if (tiles.empty()) {
        m_figures[3]->UnsetToolTip();
    } else {
        m_figures[3]->SetToolTip(Utf8(tiles));
    }
}

void PreviewWindow::OnWhole(wxCommandEvent&) {
    if (m_frame.cols < 1 || !m_session) return;
    const GridArea whole = WholeGrid(m_frame);
    m_topView->ShowArea(whole);
    ShowAreaText(whole);
    m_session->ChooseArea(whole);
}

void PreviewWindow::ReadAreaField() {
    if (m_frame.cols < 1 || m_frame.rows < 1) return;
    const std::string text = m_areaField->GetValue().utf8_string();
    if (text == AreaFieldText(BoundsOfArea(m_frame, m_topView->Area()))) return;  // unchanged
    const Result<GridArea> area = AreaOfField(m_frame, text);
    MarkRefused(m_areaField, !area);
    if (!area) {
        // Said where the size was; the field keeps what was typed, red, to be put right.
        m_areaSize->SetLabel(Utf8(area.Failure().text));
        return;
    }
    m_topView->ShowArea(area.Value());
    ShowAreaText(area.Value());
    if (m_session) m_session->ChooseArea(area.Value());
}

void PreviewWindow::OnAreaField(wxCommandEvent&) {
    ReadAreaField();
}

void PreviewWindow::OnAreaFieldFocus(wxFocusEvent& event) {
    event.Skip();
    ReadAreaField();
}

bool PreviewWindow::FieldRefused(const wxTextCtrl* field) const {
    return std::find(m_refused.begin(), m_refused.end(), field) != m_refused.end();
}

std::string PreviewWindow::FieldNote() const {
    return m_fieldNoteText;
}

void PreviewWindow::MarkRefused(wxTextCtrl* field, bool refused) {
    const auto at = std::find(m_refused.begin(), m_refused.end(), field);
    if (refused == (at != m_refused.end())) return;
    if (refused)
        m_refused.push_back(field);
    else
        m_refused.erase(at);
    field->SetBackgroundColour(refused ? kRefusedColour : wxNullColour);
    field->Refresh();
}

void PreviewWindow::SetFieldNote(const wxTextCtrl* field, const std::string& note) {
    m_fieldNotes.erase(std::remove_if(m_fieldNotes.begin(), m_fieldNotes.end(),
                                      [field](const auto& entry) { return entry.first == field; }),
                       m_fieldNotes.end());
    if (!note.empty()) m_fieldNotes.emplace_back(field, note);
    std::string text;
    for (const auto& entry : m_fieldNotes) text += (text.empty() ? "" : "\n") + entry.second;
    if (text != m_fieldNoteText) {
        m_fieldNoteText = text;
        m_fieldNote->SetLabel(Utf8(text));
        m_fieldNote->Wrap(std::max(m_fieldNote->GetParent()->GetClientSize().x / 3, 200));
        Layout();
    }
}

void PreviewWindow::ShowReading(wxTextCtrl* field, const char* label, const FieldReading& reading,
                                const std::string& limits) {
    const bool refused = reading.kind != FieldReading::Kind::Number;
    MarkRefused(field, refused);
    if (refused) {
        SetFieldNote(field, std::string(label) + "：「" + field->GetValue().utf8_string() +
                                "」は数として読めません（小数点は「.」）");
    } else if (reading.limited) {
        SetFieldNote(field, std::string(label) + "は " + limits + " です。" +
                                field->GetValue().utf8_string() + " でなく " +
                                FormatPrintMeasure(reading.value) + " にしました");
    } else {
        SetFieldNote(field, std::string());
    }
}

void PreviewWindow::ReadPrintFields() {
    if (!m_session) return;
    PrintOptions print = m_session->Print();
    const std::string limits =
        FormatPrintMeasure(kMinPrintMeasure) + "〜" + FormatPrintMeasure(kMaxPrintMeasure) + " mm";
    const struct {
        wxTextCtrl* field;
        const char* label;
        double& value;
        FieldReading reading;
        std::string limits;
    } fields[] = {
        {m_printSize, "STL 印刷サイズ", print.printSize,
         ReadPrintMeasure(m_printSize->GetValue().utf8_string()), limits},
        {m_base, "STL 台の厚さ", print.base, ReadPrintMeasure(m_base->GetValue().utf8_string()),
         limits},
        {m_tileGap, "すき間", print.tileGap, ReadTileGap(m_tileGap->GetValue().utf8_string()),
         "0〜" + FormatPrintMeasure(kMaxTileGap) + " mm"},
    };
    for (const auto& f : fields) {
        ShowReading(f.field, f.label, f.reading, f.limits);
        if (f.reading.kind != FieldReading::Kind::Number) continue;  // the measure stays
        f.value = f.reading.value;
        f.field->ChangeValue(Utf8(FormatPrintMeasure(f.reading.value)));
    }
    // The tiles as the other fields: a text that is not two whole numbers stays red and is said
    // while the tiles before it stay; a count beyond the limits is brought within them and said.
    const std::string typed = m_tiles->GetValue().utf8_string();
    const TilesReading tiles = ReadTiles(typed);
    MarkRefused(m_tiles, !tiles.read);
    if (!tiles.read) {
        SetFieldNote(m_tiles, "タイル：「" + typed + "」は「列 × 行」として読めません（例 2 × 3）");
    } else {
        print.tileCols = tiles.cols;
        print.tileRows = tiles.rows;
        const std::string shown = FormatTiles(tiles.cols, tiles.rows);
        SetFieldNote(m_tiles, tiles.limited
                                  ? "タイルの列と行は 1〜" + std::to_string(kMaxTilesAcross) +
                                        " です。" + typed + " でなく " + shown + " にしました"
                                  : std::string());
        m_tiles->ChangeValue(Utf8(shown));
    }
    m_session->SetPrint(print);
}

void PreviewWindow::OnPrintField(wxCommandEvent&) {
    ReadPrintFields();
}

void PreviewWindow::OnPrintFieldFocus(wxFocusEvent& event) {
    event.Skip();  // the field's own handling of the focus change must run too
    ReadPrintFields();
}

void PreviewWindow::ReadToleranceField() {
    if (!m_session) return;
    const FieldReading reading = ReadTolerance(m_tolerance->GetValue().utf8_string());
    ShowReading(
        m_tolerance, "許容誤差", reading,
        FormatTolerance(kMinMaxErrorMetres) + "〜" + FormatTolerance(kMaxMaxErrorMetres) + " m");
    // A text that is not a number stays to be put right; the bound stays as it was.
    if (reading.kind != FieldReading::Kind::Number) return;
    m_tolerance->ChangeValue(Utf8(FormatTolerance(reading.value)));
    m_session->SetMaxErrorMetres(reading.value);
}

void PreviewWindow::OnToleranceField(wxCommandEvent&) {
    ReadToleranceField();
}

void PreviewWindow::OnToleranceFieldFocus(wxFocusEvent& event) {
    event.Skip();  // the field's own handling of the focus change must run too
    ReadToleranceField();
}
