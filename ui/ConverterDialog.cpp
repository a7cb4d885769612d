#include "ConverterDialog.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/msgdlg.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "AboutDialog.h"
#include "AppIcon.h"
#include "Conversion.h"
#include "DialogTemplates.h"
#include "FaultWords.h"
#include "FileChooser.h"
#include "HelpEngine.h"
#include "IconPlacement.h"
#include "LoadProgressWindow.h"
#include "OutputFormat.h"
#include "PathParts.h"
#include "PreviewWindow.h"
#include "Resource.h"
#include "SettingDefaults.h"
#include "SettingsText.h"
#include "StringTable.h"
#include "SystemMenu.h"

namespace {

// The size edits accept this many characters at most.
constexpr int kMaxTextLength = 64;

FileChooser& PlatformChooser() {
    static PlatformFileChooser chooser;
    return chooser;
}

}  // namespace

// The message map. Focus changes of the two size edits do not travel up to the dialog, so
// those two handlers are bound on the edits themselves when the dialog is built; the system
// menu's commands reach OnSysCommand through InstallSystemMenu.
wxBEGIN_EVENT_TABLE(ConverterDialog, wxDialog)
    EVT_PAINT(ConverterDialog::OnPaint)
    EVT_BUTTON(IDC_INPUT, ConverterDialog::OnInput)
    EVT_BUTTON(IDC_EXIT, ConverterDialog::OnExit)
    EVT_CHECKBOX(IDC_WRITE_NORMALS, ConverterDialog::OnWriteNormals)
    EVT_SCROLL(ConverterDialog::OnHScroll)
    EVT_BUTTON(IDC_TEXTURE_SET, ConverterDialog::OnTextureSet)
    EVT_BUTTON(IDC_TEXTURE_CLEAR, ConverterDialog::OnTextureClear)
    EVT_BUTTON(IDC_OUTPUT, ConverterDialog::OnOutput)
    EVT_CHECKBOX(IDC_WRITE_TEXCOORDS, ConverterDialog::OnWriteTexCoords)
    EVT_CHECKBOX(IDC_WRITE_SEA, ConverterDialog::OnWriteSea)
    EVT_CHECKBOX(IDC_HYPSOMETRIC, ConverterDialog::OnHypsometric)
    EVT_CHAR_HOOK(ConverterDialog::PreTranslateMessage)
wxEND_EVENT_TABLE()

ConverterDialog::ConverterDialog(wxWindow* parent) : m_hIcon(MainFrameIcon()) {
    m_built = CreateDialogFromTemplate(this, parent, "IDD_CONVERT_DIALOG");
    if (!m_built) return;
    FindWindow(IDC_OUT_COLS)->Bind(wxEVT_KILL_FOCUS, &ConverterDialog::OnKillFocusOutCols, this);
    FindWindow(IDC_OUT_ROWS)->Bind(wxEVT_KILL_FOCUS, &ConverterDialog::OnKillFocusOutRows, this);
    OnInitDialog();
    Centre();
}

ConverterDialog::~ConverterDialog() {
    // The toolkit moves the focus out of an edit while the base class tears the window down;
    // by then this object is gone, so its focus handlers must be too.
    if (m_built) {
        FindWindow(IDC_OUT_COLS)
            ->Unbind(wxEVT_KILL_FOCUS, &ConverterDialog::OnKillFocusOutCols, this);
        FindWindow(IDC_OUT_ROWS)
            ->Unbind(wxEVT_KILL_FOCUS, &ConverterDialog::OnKillFocusOutRows, this);
    }
    OnDestroy();
}

void ConverterDialog::SetFileChooser(FileChooser* chooser) {
    m_fileChooser = chooser;
}

// The members towards the controls, once: sliders attached, texts and check states copied,
// and the size edits limited to 64 characters.
void ConverterDialog::DoDataExchange() {
    m_exaggerationSlider = static_cast<wxSlider*>(FindWindow(IDC_EXAGGERATION));
    m_altitudeSlider = static_cast<wxSlider*>(FindWindow(IDC_LIGHT_ALTITUDE));
    m_azimuthSlider = static_cast<wxSlider*>(FindWindow(IDC_LIGHT_AZIMUTH));
    m_intensitySlider = static_cast<wxSlider*>(FindWindow(IDC_LIGHT_INTENSITY));
    SetCheck(IDC_WRITE_NORMALS, m_shown.writeNormals);
    SetControlText(IDC_INPUT_NAME, m_inputName);
    m_inputLabelWidth = FindWindow(IDC_INPUT_NAME)->GetSize().x;
    SetControlText(IDC_TEXTURE_NAME, m_shown.textureName);
    SetControlText(IDC_OUT_COLS, m_shown.outColsText);
    static_cast<wxTextCtrl*>(FindWindow(IDC_OUT_COLS))->SetMaxLength(kMaxTextLength);
    SetControlText(IDC_OUT_ROWS, m_shown.outRowsText);
    static_cast<wxTextCtrl*>(FindWindow(IDC_OUT_ROWS))->SetMaxLength(kMaxTextLength);
    SetControlText(IDC_INTENSITY_VALUE, m_shown.intensityText);
    SetControlText(IDC_AZIMUTH_VALUE, m_shown.azimuthText);
    SetControlText(IDC_ALTITUDE_VALUE, m_shown.altitudeText);
    SetCheck(IDC_WRITE_TEXCOORDS, m_shown.writeTexCoords);
    SetControlText(IDC_EXAGGERATION_VALUE, m_shown.exaggerationText);
    SetCheck(IDC_WRITE_SEA, m_shown.writeSea);
    SetCheck(IDC_HYPSOMETRIC, m_shown.hypsometric);
}

void ConverterDialog::OnInitDialog() {
    DoDataExchange();

    InstallSystemMenu(this, LoadResourceString(IDS_ABOUTBOX),
                      [this](unsigned int command, long lParam) { OnSysCommand(command, lParam); },
                      {{IDM_PREVIEW, kPreviewMenuText}});
    SetIcons(MainFrameIcons());

    const auto place = [](wxSlider* slider, const SettingRange& range) {
        slider->SetRange(range.lowest, range.highest);
        slider->SetValue(range.initial);
    };
    place(m_intensitySlider, kIntensityRange);
    place(m_azimuthSlider, kAzimuthRange);
    place(m_altitudeSlider, kAltitudeRange);
    place(m_exaggerationSlider, kExaggerationStepRange);

    m_shown.exaggerationText = FormatExaggeration(kExaggerationStepRange.initial);
    SetControlText(IDC_EXAGGERATION_VALUE, m_shown.exaggerationText);
    m_shown.outColsText.clear();
    SetControlText(IDC_OUT_COLS, m_shown.outColsText);
    m_shown.outRowsText.clear();
    SetControlText(IDC_OUT_ROWS, m_shown.outRowsText);
    SetCheck(IDC_WRITE_TEXCOORDS, kInitialWriteTexCoords);
    m_shown.writeTexCoords = kInitialWriteTexCoords;
    SetCheck(IDC_WRITE_SEA, kInitialWriteSea);
    m_shown.writeSea = kInitialWriteSea;

    // The read-outs show the sliders from the first paint on; filling them now means they
    // never show anything else, whenever that paint comes.
    RefreshReadouts();
    FindWindow(IDC_INPUT)->SetFocus();
}

std::string ConverterDialog::ControlText(int id) const {
    const wxWindow* window = FindWindow(id);
    if (const auto* edit = dynamic_cast<const wxTextCtrl*>(window))
        return edit->GetValue().utf8_string();
    if (const auto* control = dynamic_cast<const wxControl*>(window))
        return control->GetLabelText().utf8_string();
    return std::string();
}

void ConverterDialog::SetControlText(int id, const std::string& text) {
    wxWindow* window = FindWindow(id);
    const wxString value = wxString::FromUTF8(text);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(window)) {
        // ChangeValue: setting a text runs no handler of the dialog.
        if (edit->GetValue() != value) edit->ChangeValue(value);
    } else if (auto* control = dynamic_cast<wxControl*>(window)) {
        // Names are shown whole: a '&' in a file name is not a mnemonic. Setting an unchanged
        // text is skipped, since a paint sets the read-outs and must not cause another paint.
        if (control->GetLabelText() != value) control->SetLabelText(value);
    }
}

bool ConverterDialog::IsChecked(int id) const {
    const auto* box = dynamic_cast<const wxCheckBox*>(FindWindow(id));
    return box && box->GetValue();
}

void ConverterDialog::SetCheck(int id, bool checked) {
    if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(id))) box->SetValue(checked);
}

void ConverterDialog::RefreshReadouts() {
    m_shown.intensityText = FormatReadout(m_intensitySlider->GetValue());
    SetControlText(IDC_INTENSITY_VALUE, m_shown.intensityText);
    m_shown.azimuthText = FormatReadout(m_azimuthSlider->GetValue());
    SetControlText(IDC_AZIMUTH_VALUE, m_shown.azimuthText);
    m_shown.altitudeText = FormatReadout(m_altitudeSlider->GetValue());
    SetControlText(IDC_ALTITUDE_VALUE, m_shown.altitudeText);
    m_shown.exaggerationText = FormatExaggeration(m_exaggerationSlider->GetValue());
    SetControlText(IDC_EXAGGERATION_VALUE, m_shown.exaggerationText);
}

void ConverterDialog::RepaintNow() {
    Refresh(true);
    Update();
    // A toolkit may defer the paint past Update; the read-outs must match the sliders now.
    RefreshReadouts();
}

void ConverterDialog::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (IsIconized()) {
        const wxSize client = GetClientSize();
        const IconOrigin origin =
            CentredIconOrigin(client.x, client.y, m_hIcon.GetWidth(), m_hIcon.GetHeight());
        dc.DrawIcon(m_hIcon, origin.x, origin.y);
        return;
    }
    RefreshReadouts();
}

wxIcon ConverterDialog::OnQueryDragIcon() const {
    return m_hIcon;
}

void ConverterDialog::OnHScroll(wxScrollEvent& event) {
    // Every scroll event, thumb tracking included, so the read-outs follow a dragged thumb. They
    // are set here at once; the paint is only queued: painting now, inside the slider's own
    // handling of its new value, would draw the slider before it has moved its thumb (Home and
    // End left the thumb drawn at its old place until the focus moved).
    RefreshRect(wxRect(0, 0, 1, 1), true);
    RefreshReadouts();
    UpdatePreview();
    event.Skip();
}

void ConverterDialog::NormaliseSizeEdit(int id, std::string& text, bool isRows) {
    text = ControlText(id);
    // A size is limited by the grid that is written: the area chosen of it, if any.
    const int gridSize =
        m_area ? (isRows ? m_area->rows : m_area->cols) : (isRows ? m_grid->rows : m_grid->cols);
    text = FormatOutputSize(NormaliseOutputSize(text, m_grid->usable, gridSize));
    SetControlText(id, text);
}

void ConverterDialog::OnKillFocusOutCols(wxFocusEvent& event) {
    event.Skip();  // the edit's own handling of the focus change must run too
    NormaliseSizeEdit(IDC_OUT_COLS, m_shown.outColsText, false);
    UpdatePreview();
}

void ConverterDialog::OnKillFocusOutRows(wxFocusEvent& event) {
    event.Skip();
    NormaliseSizeEdit(IDC_OUT_ROWS, m_shown.outRowsText, true);
    UpdatePreview();
}

void ConverterDialog::OnWriteNormals(wxCommandEvent&) {
    m_shown.writeNormals = IsChecked(IDC_WRITE_NORMALS);
    UpdatePreview();
}

void ConverterDialog::OnWriteSea(wxCommandEvent&) {
    m_shown.writeSea = IsChecked(IDC_WRITE_SEA);
    UpdatePreview();
}

void ConverterDialog::OnWriteTexCoords(wxCommandEvent&) {
    if (IsUsableTextureName(m_shown.textureName)) {
        m_shown.writeTexCoords = IsChecked(IDC_WRITE_TEXCOORDS);
    } else {
        SetCheck(IDC_WRITE_TEXCOORDS, false);
        m_shown.writeTexCoords = false;
    }
    UpdatePreview();
}

void ConverterDialog::OnHypsometric(wxCommandEvent&) {
    if (IsUsableTextureName(m_shown.textureName) && m_shown.writeTexCoords) {
        m_shown.hypsometric = IsChecked(IDC_HYPSOMETRIC);
    } else {
        SetCheck(IDC_HYPSOMETRIC, false);
        m_shown.hypsometric = false;
    }
    UpdatePreview();
}

void ConverterDialog::OnInput(wxCommandEvent&) {
    FileChooser& chooser = m_fileChooser ? *m_fileChooser : PlatformChooser();
    std::vector<std::string> paths;
    if (!chooser.ChooseMany(this, InputChooserRequest(), paths)) return;
    LoadInputs(paths);
}

void ConverterDialog::LoadInputs(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    RepaintNow();
    const wxBusyCursor busy;
    // Several files chosen at once are DEM tiles to join; the label names the first. A failed
    // load leaves no grid, as a file that cannot be opened leaves none; a load the user
    // cancelled (its progress dialog shows after half a second) leaves everything as it was.
    Result<TerrainGrid> loaded = [&] {
        LoadProgressWindow progress(this);
        return LoadTerrain(paths, LoadOptions(), &progress);
    }();
    if (!loaded && loaded.Failure().kind == FaultKind::Cancelled) return;
    m_inputName.clear();
    m_grid =
        std::make_shared<const TerrainGrid>(loaded ? std::move(loaded.Value()) : TerrainGrid());
    m_inputs = loaded ? paths : std::vector<std::string>();
    m_area.reset();
    if (!m_grid->usable) {
        // No message box: the empty label says that nothing is loaded, and the reason is at
        // hand where the eye already is.
        SetControlText(IDC_INPUT_NAME, std::string());
        m_loadFailure = loaded ? std::string() : FaultInJapanese(loaded.Failure());
        FindWindow(IDC_INPUT_NAME)->SetToolTip(wxString::FromUTF8(m_loadFailure));
        m_previewStale = true;
        UpdatePreview();
        return;
    }
    m_inputName = FileNameAndExtension(paths[0]);
    m_loadFailure.clear();
    ShowInputLabel(paths);
    ProposeSizes(m_grid->cols, m_grid->rows);

    // The first grid opens the preview; later ones are shown in it.
    if (!m_preview) {
        PreviewWindow::Handlers handlers;
        handlers.printChosen = [this](const PrintOptions& print) {
            m_print = print;
            UpdatePreview();
        };
        handlers.toleranceChosen = [this](double metres) {
            m_maxError = metres;
            UpdatePreview();
        };
        handlers.areaChosen = [this](const GridArea& area) { ChooseArea(area); };
        handlers.askAgain = [this] { UpdatePreview(); };
        m_preview = new PreviewWindow(std::move(handlers));
        m_previewStale = true;
        // Beside the dialog, which keeps the keyboard: the user goes on with the settings.
        m_preview->ShowBeside(this, false);
        UpdatePreview();
        return;
    }
    m_previewStale = true;
    UpdatePreview();
}

void ConverterDialog::ShowInputLabel(const std::vector<std::string>& paths) {
    // The grid's size always shows: a name too long for the label loses its middle, where long
    // GSI names differ least, and a join names its first file and how many others.
    wxControl* label = static_cast<wxControl*>(FindWindow(IDC_INPUT_NAME));
    const std::string others =
        paths.size() > 1 ? " 他 " + std::to_string(paths.size() - 1) + " 件" : std::string();
    const std::string size =
        " " + std::to_string(m_grid->cols) + "X" + std::to_string(m_grid->rows);
    wxClientDC dc(label);
    dc.SetFont(label->GetFont());
    const int room = m_inputLabelWidth - dc.GetTextExtent(wxString::FromUTF8(others + size)).x;
    const wxString name =
        wxControl::Ellipsize(wxString::FromUTF8(m_inputName), dc, wxELLIPSIZE_MIDDLE,
                             std::max(room, 1), wxELLIPSIZE_FLAGS_NONE);
    SetControlText(IDC_INPUT_NAME, name.utf8_string() + others + size);
    std::string every;
    for (const std::string& path : paths) every += (every.empty() ? "" : "\n") + path;
    label->SetToolTip(wxString::FromUTF8(every));
}

bool ConverterDialog::ConfirmReplace(const std::string& path) {
    const std::string question =
        "「" + FileNameAndExtension(path) + "」はすでにあります。置き換えますか?";
    return wxMessageBox(wxString::FromUTF8(question), GetTitle(),
                        wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this) == wxYES;
}

void ConverterDialog::ShowWriteFailure(const Fault& fault) {
    // A save that failed would otherwise look exactly like one that worked.
    wxMessageBox(wxString::FromUTF8(FaultInJapanese(fault)), GetTitle(), wxOK | wxICON_ERROR, this);
}

void ConverterDialog::OnTextureSet(wxCommandEvent&) {
    FileChooser& chooser = m_fileChooser ? *m_fileChooser : PlatformChooser();
    std::string path;
    if (chooser.Choose(this, TextureChooserRequest(), path)) {
        // VRML names the image without its folder; a glb embeds it from where it was chosen.
        m_shown.textureName = FileNameAndExtension(path);
        m_texturePath = path;
        SetCheck(IDC_WRITE_TEXCOORDS, true);
        m_shown.writeTexCoords = true;
    }
    SetControlText(IDC_TEXTURE_NAME, m_shown.textureName);
    UpdatePreview();
}

void ConverterDialog::OnTextureClear(wxCommandEvent&) {
    m_shown.textureName.clear();
    m_texturePath.clear();
    SetControlText(IDC_TEXTURE_NAME, m_shown.textureName);
    SetCheck(IDC_WRITE_TEXCOORDS, false);
    m_shown.writeTexCoords = false;
    m_texturePath.clear();
    UpdatePreview();
}

OutputOptions ConverterDialog::BuildOutputOptions() const {
    return OptionsFromShownSettings(m_shown);
}

ModelRequest ConverterDialog::CurrentRequest() const {
    ModelRequest request;
    request.shown = m_shown;
    // A simplified glb or STL starts from every point of the area, unless the user changed the
    // sizes from what the dialog proposed; the service knows the rule.
    request.sizeChosen =
        m_shown.outColsText != m_proposedCols || m_shown.outRowsText != m_proposedRows;
    request.maxErrorMetres = m_maxError;
    request.print = m_print;
    request.inputs = m_inputs;
    request.area = m_area ? AreaChoice::Cells(*m_area) : AreaChoice::Whole();
    request.texturePath = m_texturePath;
    return request;
}

void ConverterDialog::ProposeSizes(int cols, int rows) {
    m_proposedCols = ProposedOutputSize(cols);
    m_proposedRows = ProposedOutputSize(rows);
    m_shown.outColsText = m_proposedCols;
    SetControlText(IDC_OUT_COLS, m_shown.outColsText);
    m_shown.outRowsText = m_proposedRows;
    SetControlText(IDC_OUT_ROWS, m_shown.outRowsText);
}

void ConverterDialog::ChooseArea(const GridArea& area) {
    if (!m_grid->usable) return;
    const bool whole = area.firstRow == 0 && area.firstCol == 0 && area.rows == m_grid->rows &&
                       area.cols == m_grid->cols;
    m_area = whole ? std::nullopt : std::optional<GridArea>(area);
    // The sizes are proposed from the area as a load proposes them from the grid.
    ProposeSizes(area.cols, area.rows);
    UpdatePreview();
}

void ConverterDialog::UpdatePreview() {
    if (!m_preview || !m_preview->IsShown()) return;
    if (m_previewStale) {
        m_preview->ShowTerrain(*m_grid, m_loadFailure);
        m_previewStale = false;
    }
    // The preview shows the texture from where it was chosen, as the glb written embeds it.
    m_preview->ShowRequest(m_grid, CurrentRequest(), &m_surfaces);
}

void ConverterDialog::OpenPreview() {
    if (!m_preview) return;
    m_preview->ShowBeside(this);
    UpdatePreview();
}

void ConverterDialog::OnOutput(wxCommandEvent&) {
    if (!m_grid->usable) return;
    FileChooser& chooser = m_fileChooser ? *m_fileChooser : PlatformChooser();
    // The chooser opens beside the input, with its name and the first filter's extension.
    const PathParts source = SplitPath(m_grid->sourcePath);
    FileChooserRequest asked = OutputChooserRequest(
        source.fname + FormatExtension(FormatOfFilter(0)), source.drive + source.dir);
    std::string path;
    if (!chooser.Choose(this, asked, path)) return;
    // A format's filter decides the format, and the name takes its extension where the chooser
    // did not already give it; under "すべてのファイル" the name's extension decides.
    ModelRequest request = CurrentRequest();
    OutputFormat format = OutputFormat::Vrml;
    std::string destination;
    const int filter = chooser.ChosenFilter();
    if (filter >= 0 && filter < kEveryFileFilter) {
        format = FormatOfFilter(filter);
        destination = asked.nameForFilter(path, filter);
    } else {
        format = FormatOfName(path, OutputFormat::Vrml);
        destination = path;
    }
    // The chooser asked before replacing the name it returned; a name that took its extension
    // only now is asked about here, so that no file is ever replaced unasked.
    if (destination != path && wxFileExists(wxString::FromUTF8(destination)) &&
        !ConfirmReplace(destination)) {
        return;
    }
    RepaintNow();
    // The texture is read from where it was chosen, and a glb without it is not the model the
    // user asked for.
    request.textureRequired = true;
    Result<WriteReport> written = [&]() -> Result<WriteReport> {
        const wxBusyCursor busy;
        try {
            const Result<ModelPlan> plan = PlanModel(m_grid, request, format, &m_surfaces);
            if (!plan) return plan.Failure();
            return WriteModel(plan.Value(), format, destination);
        } catch (const std::bad_alloc&) {
            return MakeFault(FaultKind::NotEnoughMemory, "cannot write: not enough memory",
                             destination);
        }
    }();
    if (!written) ShowWriteFailure(written.Failure());
}

void ConverterDialog::OnExit(wxCommandEvent&) {
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Destroy();
}

void ConverterDialog::OnDestroy() {
    if (m_destroyed) return;
    m_destroyed = true;
    // The preview serves this dialog alone and goes with it.
    if (m_preview) {
        m_preview->Destroy();
        m_preview = nullptr;
    }
    m_grid = std::make_shared<const TerrainGrid>();
}

void ConverterDialog::PreTranslateMessage(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        // Return never presses a button: it takes the focus to "出力", so an edited size is
        // normalised, and goes no further.
        FindWindow(IDC_OUTPUT)->SetFocus();
        return;
    }
    if (key == WXK_F1 && event.GetModifiers() == wxMOD_NONE) {
        ShowHelp(this, kHelpContextBase + IDD_CONVERT_DIALOG);
        return;
    }
    if (key == WXK_F2 && event.GetModifiers() == wxMOD_NONE) {
        OpenPreview();
        return;
    }
    if (key == WXK_ESCAPE) {
        Close();
        return;
    }
    event.Skip();
}

void ConverterDialog::OnSysCommand(unsigned int nID, long lParam) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        AboutDialog dlgAbout(this);
        if (dlgAbout.IsBuilt()) dlgAbout.ShowModal();
        return;
    }
    if ((nID & 0xFFF0) == IDM_PREVIEW) {
        OpenPreview();
        return;
    }
    DefaultSystemCommand(this, nID, lParam);
}
