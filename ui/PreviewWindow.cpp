#include "PreviewWindow.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include <wx/button.h>
#include <wx/display.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "AreaField.h"
#include "BesidePlacement.h"
#include "FaultWords.h"
#include "FigureText.h"
#include "ModelCanvas.h"
#include "ModelessWindow.h"
#include "PrintMeasureText.h"
#include "SettingsText.h"
#include "ToleranceText.h"
#include "TopView.h"

namespace {

const char* const kTitle = "プレビュー";
const char* const kNoOpenGl = "3D 表示には OpenGL が必要です（この環境では使えません）。";

// The window's size when the screen has the room, and the narrowest it is of use at.
constexpr int kWidth = 980;
constexpr int kHeight = 640;
// Narrower than kSideBySide, the top view and the figures go under the 3D view instead of
// beside it, and the window asks for kTallHeight: beside a dialog on a small screen.
constexpr int kMinWidth = 420;
constexpr int kSideBySide = 720;
constexpr int kTallHeight = 960;

// Textures are drawn at most this many texels on a side: what every OpenGL takes.
constexpr int32_t kTextureSide = 1024;

// Figures that take longer than this are not worked out on every step of a moving slider.
constexpr auto kQuickFigures = std::chrono::milliseconds(40);
// How long the settings must rest before figures put off are worked out.
constexpr int kFiguresRestMilliseconds = 300;

constexpr int kFigureLines = 6;

wxString Utf8(const std::string& text) {
    return wxString::FromUTF8(text);
}

bool SameArea(const GridArea& a, const GridArea& b) {
    return a.firstRow == b.firstRow && a.firstCol == b.firstCol && a.rows == b.rows &&
           a.cols == b.cols;
}

// Whether a and b would make the same prepared mesh and the same drawn levels, so that a
// change between them needs no new mesh: only the height factor and the light may differ.
bool SameModel(const OutputOptions& a, const OutputOptions& b) {
    return a.outCols == b.outCols && a.outRows == b.outRows && a.writeSea == b.writeSea &&
           a.hypsometric == b.hypsometric && a.writeNormals == b.writeNormals &&
           a.writeTexCoords == b.writeTexCoords && a.textureName == b.textureName &&
           a.maxErrorMetres == b.maxErrorMetres && a.maxTriangles == b.maxTriangles;
}

bool SameLook(const OutputOptions& a, const OutputOptions& b) {
    return a.exaggeration == b.exaggeration && a.intensity == b.intensity &&
           a.azimuth == b.azimuth && a.altitude == b.altitude;
}

}  // namespace

wxBEGIN_EVENT_TABLE(PreviewWindow, wxFrame)
    EVT_CLOSE(PreviewWindow::OnClose)
    EVT_CHAR_HOOK(PreviewWindow::OnCharHook)
    EVT_TEXT_ENTER(wxID_ANY, PreviewWindow::OnPrintField)
    EVT_BUTTON(wxID_ANY, PreviewWindow::OnWhole)
    EVT_TIMER(wxID_ANY, PreviewWindow::OnFiguresTimer)
    EVT_SIZE(PreviewWindow::OnSize)
wxEND_EVENT_TABLE()

PreviewWindow::PreviewWindow(Handlers handlers)
    : wxFrame(nullptr, wxID_ANY, Utf8(kTitle), wxDefaultPosition, wxSize(kWidth, kHeight)),
      m_handlers(std::move(handlers)),
      m_figuresTimer(this) {
    KeepOutsideModalRuns(this);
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
        if (m_handlers.areaChosen) m_handlers.areaChosen(area);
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
    for (int k = 0; k < kFigureLines; ++k) {
        m_figures.push_back(new wxStaticText(root, wxID_ANY, wxString()));
        side->Add(m_figures.back(), 0, wxBOTTOM | wxEXPAND, 2);
    }
    auto* print = new wxFlexGridSizer(3, 4, 6);
    const auto addField = [&](const char* label, wxTextCtrl*& field) {
        print->Add(new wxStaticText(root, wxID_ANY, Utf8(label)), 0, wxALIGN_CENTER_VERTICAL);
        field = new wxTextCtrl(root, wxID_ANY, wxString(), wxDefaultPosition, wxSize(80, -1),
                               wxTE_PROCESS_ENTER | wxTE_RIGHT);
        field->Bind(wxEVT_KILL_FOCUS, &PreviewWindow::OnPrintFieldFocus, this);
        print->Add(field, 0, wxALIGN_CENTER_VERTICAL);
        print->Add(new wxStaticText(root, wxID_ANY, "mm"), 0, wxALIGN_CENTER_VERTICAL);
    };
    addField("STL 印刷サイズ（長い辺）", m_printSize);
    addField("STL 台の厚さ", m_base);
    // The glb's and STL's bound, as tarnquil-convert's --max-error takes it; empty: none.
    print->Add(new wxStaticText(root, wxID_ANY, Utf8("許容誤差 (m)")), 0, wxALIGN_CENTER_VERTICAL);
    m_tolerance = new wxTextCtrl(root, wxID_ANY, wxString(), wxDefaultPosition, wxSize(80, -1),
                                 wxTE_PROCESS_ENTER | wxTE_RIGHT);
    m_tolerance->Bind(wxEVT_TEXT_ENTER, &PreviewWindow::OnToleranceField, this);
    m_tolerance->Bind(wxEVT_KILL_FOCUS, &PreviewWindow::OnToleranceFieldFocus, this);
    print->Add(m_tolerance, 0, wxALIGN_CENTER_VERTICAL);
    print->AddSpacer(0);
    side->Add(print, 0, wxTOP, 6);
    columns->Add(side, 0, wxEXPAND | wxALL, 6);

    root->SetSizer(columns);
    m_printSize->ChangeValue(Utf8(FormatPrintMeasure(m_print.printSize)));
    m_base->ChangeValue(Utf8(FormatPrintMeasure(m_print.base)));
}

PreviewWindow::~PreviewWindow() {
    // The fields' focus handlers must not run once this object is gone.
    m_printSize->Unbind(wxEVT_KILL_FOCUS, &PreviewWindow::OnPrintFieldFocus, this);
    m_base->Unbind(wxEVT_KILL_FOCUS, &PreviewWindow::OnPrintFieldFocus, this);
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
            BesidePlacement place = PlaceBeside(owned, kWidth, kHeight, room, kMinWidth);
            if (place.window.width < kSideBySide)
                place = PlaceBeside(owned, place.window.width, kTallHeight, room, kMinWidth);
            if (place.owner.x != ownerRect.x) top->Move(place.owner.x, place.owner.y);
            SetSize(place.window.x, place.window.y, place.window.width, place.window.height);
        }
        if (!activate) {
            // Opened by a load: the keyboard stays where the user works, in the dialog.
            ShowWithoutActivating();
            return;
        }
        Show();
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
    const int orientation = GetClientSize().x < kSideBySide ? wxVERTICAL : wxHORIZONTAL;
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

void PreviewWindow::ShowTerrain(const TerrainGrid& grid, const std::string& whyNoGrid) {
    m_whyNoGrid = whyNoGrid.empty() ? "標高データが読み込まれていません" : whyNoGrid;
    m_frame = TerrainGrid();
    if (grid.usable) {
        m_frame.cols = grid.cols;
        m_frame.rows = grid.rows;
        m_frame.cellSizeX = grid.cellSizeX;
        m_frame.cellSizeY = grid.cellSizeY;
        m_frame.bounds = grid.bounds;
    }
    m_topView->ShowGrid(grid);
    m_hasModel = false;  // the next request makes the model anew
    ShowAreaText(WholeGrid(m_frame));
    if (!grid.usable) {
        for (wxStaticText* line : m_figures) line->SetLabel(wxString());
        if (m_canvas) m_canvas->ShowModel(PreparedMesh(), OutputOptions(), nullptr);
    }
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

void PreviewWindow::ShowTexture(const std::string& texturePath, bool wanted) {
    if (!wanted) {
        m_viewNote->SetLabel(wxString());
        return;
    }
    if (texturePath == m_texturePath && m_texture) return;
    m_texturePath = texturePath;
    m_texture.reset();
    Result<ViewTexture> texture = ReadViewTexture(texturePath, kTextureSide);
    if (texture) {
        m_texture = std::make_unique<ViewTexture>(std::move(texture.Value()));
        m_viewNote->SetLabel(wxString());
    } else {
        m_viewNote->SetLabel(Utf8(FaultInJapanese(texture.Failure()) + "。段彩で表示しています。"));
    }
}

void PreviewWindow::ShowModel(const ModelPlan& plan, const std::string& texturePath) {
    const OutputOptions& options = plan.options;
    const bool remake = !m_hasModel || !SameModel(options, m_shownOptions) ||
                        !SameArea(plan.area, m_shownArea) ||
                        (options.writeTexCoords && texturePath != m_texturePath);
    if (remake) {
        const bool textured = options.writeTexCoords && IsUsableTextureName(options.textureName) &&
                              !texturePath.empty();
        ShowTexture(texturePath, textured);
        // The glb's surface, as the file holds it: uniform, or simplified with a bound or a
        // budget. A copy shares the plan's arrays.
        PreparedMesh mesh = plan.glb.mesh ? *plan.glb.mesh : PreparedMesh();
        m_canvas->ShowModel(std::move(mesh), options, textured ? m_texture.get() : nullptr);
        m_hasModel = true;
    } else if (!SameLook(options, m_shownOptions)) {
        m_canvas->Moving();
        m_canvas->ShowSettings(options);
    }
}

void PreviewWindow::ShowFigureLines(const std::vector<std::string>& lines) {
    for (int k = 0; k < kFigureLines; ++k) {
        const wxString text =
            Utf8(static_cast<std::size_t>(k) < lines.size() ? lines[static_cast<size_t>(k)]
                                                            : std::string());
        if (m_figures[static_cast<size_t>(k)]->GetLabel() != text)
            m_figures[static_cast<size_t>(k)]->SetLabel(text);
    }
}

void PreviewWindow::ShowFigures(const ModelPlan& plan) {
    m_figuresStale = false;
    const ModelEstimate estimate = EstimateModel(plan);
    const EstimateLines lines = DescribeEstimate(estimate, plan.print);
    ShowFigureLines({lines.size, lines.vrml, lines.glb, lines.stl, lines.extent, lines.print});
}

void PreviewWindow::ShowRequest(const std::shared_ptr<const TerrainGrid>& grid,
                                const ModelRequest& request, SurfaceCache* cache) {
    m_print = request.print;
    m_printSize->ChangeValue(Utf8(FormatPrintMeasure(m_print.printSize)));
    m_base->ChangeValue(Utf8(FormatPrintMeasure(m_print.base)));
    m_maxError = request.maxErrorMetres;
    m_tolerance->ChangeValue(Utf8(FormatTolerance(m_maxError)));
    if (!grid || !grid->usable) {
        // Nothing could be written: the figures' place says why there is no grid instead.
        m_figuresStale = false;
        ShowFigureLines({m_whyNoGrid});
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    Result<ModelPlan> plan = [&]() -> Result<ModelPlan> {
        try {
            return PlanModel(grid, request, FormatSet::All(), cache);
        } catch (const std::bad_alloc&) {
            return MakeFault(FaultKind::NotEnoughMemory, "not enough memory");
        }
    }();
    if (!plan) {
        m_figuresStale = false;
        ShowFigureLines({FaultInJapanese(plan.Failure())});
        return;
    }
    const OutputOptions& options = plan->options;
    m_topView->ShowArea(plan->area);
    ShowAreaText(plan->area);

    // Only the look moved (a slider being dragged): figures that take long wait until it rests.
    const bool onlyLook =
        m_hasModel && SameModel(options, m_shownOptions) && SameArea(plan->area, m_shownArea);
    if (onlyLook && m_figuresTime > kQuickFigures) {
        m_figuresStale = true;
        m_figuresTimer.StartOnce(kFiguresRestMilliseconds);
    } else {
        try {
            ShowFigures(plan.Value());
        } catch (const std::bad_alloc&) {
            ShowFigureLines({FaultInJapanese(MakeFault(FaultKind::NotEnoughMemory, ""))});
        }
        m_figuresTime = std::chrono::steady_clock::now() - start;
    }
    if (m_canvas) ShowModel(plan.Value(), request.texturePath);
    m_hasModel = true;
    m_shownOptions = options;
    m_shownArea = plan->area;
}

void PreviewWindow::OnFiguresTimer(wxTimerEvent&) {
    if (m_figuresStale && m_handlers.askAgain) {
        m_figuresTime = {};  // worked out whatever they cost: the settings rest
        m_handlers.askAgain();
    }
}

void PreviewWindow::OnWhole(wxCommandEvent&) {
    if (m_frame.cols < 1) return;
    const GridArea whole = WholeGrid(m_frame);
    m_topView->ShowArea(whole);
    ShowAreaText(whole);
    if (m_handlers.areaChosen) m_handlers.areaChosen(whole);
}

void PreviewWindow::ReadAreaField() {
    if (m_frame.cols < 1 || m_frame.rows < 1) return;
    const std::string text = m_areaField->GetValue().utf8_string();
    if (text == AreaFieldText(BoundsOfArea(m_frame, m_topView->Area()))) return;  // unchanged
    const Result<GridArea> area = AreaOfField(m_frame, text);
    if (!area) {
        // Said where the size was; the field keeps what was typed, to be put right.
        m_areaSize->SetLabel(Utf8(area.Failure().text));
        return;
    }
    m_topView->ShowArea(area.Value());
    ShowAreaText(area.Value());
    if (m_handlers.areaChosen) m_handlers.areaChosen(area.Value());
}

void PreviewWindow::OnAreaField(wxCommandEvent&) {
    ReadAreaField();
}

void PreviewWindow::OnAreaFieldFocus(wxFocusEvent& event) {
    event.Skip();
    ReadAreaField();
}

void PreviewWindow::ReadPrintFields() {
    PrintOptions print = m_print;
    print.printSize = ReadPrintMeasure(m_printSize->GetValue().utf8_string(), m_print.printSize);
    print.base = ReadPrintMeasure(m_base->GetValue().utf8_string(), m_print.base);
    m_printSize->ChangeValue(Utf8(FormatPrintMeasure(print.printSize)));
    m_base->ChangeValue(Utf8(FormatPrintMeasure(print.base)));
    if (print.printSize == m_print.printSize && print.base == m_print.base) return;
    m_print = print;
    if (m_handlers.printChosen) m_handlers.printChosen(print);
}

void PreviewWindow::OnPrintField(wxCommandEvent&) {
    ReadPrintFields();
}

void PreviewWindow::OnPrintFieldFocus(wxFocusEvent& event) {
    event.Skip();  // the field's own handling of the focus change must run too
    ReadPrintFields();
}

void PreviewWindow::ReadToleranceField() {
    const double metres = ReadTolerance(m_tolerance->GetValue().utf8_string(), m_maxError);
    // A text without a number is refused: the bound kept is shown again.
    m_tolerance->ChangeValue(Utf8(FormatTolerance(metres)));
    if (metres == m_maxError) return;
    m_maxError = metres;
    if (m_handlers.toleranceChosen) m_handlers.toleranceChosen(metres);
}

void PreviewWindow::OnToleranceField(wxCommandEvent&) {
    ReadToleranceField();
}

void PreviewWindow::OnToleranceFieldFocus(wxFocusEvent& event) {
    event.Skip();  // the field's own handling of the focus change must run too
    ReadToleranceField();
}
