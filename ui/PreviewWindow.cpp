#include "PreviewWindow.h"

#include <new>
#include <utility>

#include <wx/display.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "FaultWords.h"
#include "ModelCanvas.h"
#include "ModelessWindow.h"
#include "PrepareMesh.h"
#include "PrintMeasureText.h"
#include "SettingsText.h"
#include "TopView.h"

namespace {

const char* const kTitle = "プレビュー";
const char* const kNoOpenGl = "3D 表示には OpenGL が必要です（この環境では使えません）。";

// The window's size when the screen has the room, and the narrowest it is of use at.
constexpr int kWidth = 1000;
constexpr int kHeight = 620;

// Textures are drawn at most this many texels on a side: what every OpenGL takes.
constexpr int32_t kTextureSide = 1024;

wxString Utf8(const std::string& text) {
    return wxString::FromUTF8(text);
}

// Whether a and b would make the same prepared mesh and the same drawn levels, so that a
// change between them needs no new mesh: only the height factor and the light may differ.
bool SameModel(const OutputOptions& a, const OutputOptions& b) {
    return a.outCols == b.outCols && a.outRows == b.outRows && a.writeSea == b.writeSea &&
           a.hypsometric == b.hypsometric && a.writeNormals == b.writeNormals &&
           a.writeTexCoords == b.writeTexCoords && a.textureName == b.textureName;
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
wxEND_EVENT_TABLE()

PreviewWindow::PreviewWindow(Handlers handlers)
    : wxFrame(nullptr, wxID_ANY, Utf8(kTitle), wxDefaultPosition, wxSize(kWidth, kHeight)),
      m_handlers(std::move(handlers)) {
    KeepOutsideModalRuns(this);
    auto* root = new wxPanel(this);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);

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

    // The top view and, under it, the numbers and the print fields.
    auto* side = new wxBoxSizer(wxVERTICAL);
    m_topView = new TopView(root);
    side->Add(m_topView, 1, wxEXPAND | wxBOTTOM, 6);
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

void PreviewWindow::ShowBeside(wxWindow* owner) {
    if (!IsShown()) {
        if (owner) {
            wxWindow* top = wxGetTopLevelParent(owner);
            const wxRect ownerRect = top->GetScreenRect();
            const int display = wxDisplay::GetFromWindow(top);
            const wxRect area =
                wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display))
                    .GetClientArea();
            const wxSize size = GetSize();
            int x = ownerRect.GetRight() + 8;
            if (x + size.x > area.GetRight()) x = std::max(area.x, area.GetRight() - size.x);
            SetPosition(wxPoint(x, std::max(area.y, ownerRect.y)));
        }
        Show();
    }
    if (IsIconized()) Iconize(false);
    Raise();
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

void PreviewWindow::ShowTerrain(const TerrainGrid& grid) {
    m_topView->ShowGrid(grid);
    m_hasModel = false;  // the next request makes the model anew
    if (!grid.usable && m_canvas) m_canvas->ShowModel(PreparedMesh(), OutputOptions(), nullptr);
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

void PreviewWindow::ShowRequest(const TerrainGrid& grid, const ModelRequest& request,
                                const std::string& texturePath) {
    const OutputOptions& options = request.options;
    m_print = request.print;
    m_printSize->ChangeValue(Utf8(FormatPrintMeasure(m_print.printSize)));
    m_base->ChangeValue(Utf8(FormatPrintMeasure(m_print.base)));
    if (!m_canvas) return;
    const bool remake = !m_hasModel || !SameModel(options, m_shownOptions) ||
                        (options.writeTexCoords && texturePath != m_texturePath);
    if (remake) {
        const bool textured = options.writeTexCoords && IsUsableTextureName(options.textureName) &&
                              !texturePath.empty();
        ShowTexture(texturePath, textured);
        PreparedMesh mesh;
        try {
            if (grid.usable) mesh = PrepareMesh(grid, options);
        } catch (const std::bad_alloc&) {
            mesh = PreparedMesh();  // nothing drawn rather than no program
        }
        m_canvas->ShowModel(std::move(mesh), options, textured ? m_texture.get() : nullptr);
        m_hasModel = true;
    } else if (!SameLook(options, m_shownOptions)) {
        m_canvas->Moving();
        m_canvas->ShowSettings(options);
    }
    m_shownOptions = options;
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
