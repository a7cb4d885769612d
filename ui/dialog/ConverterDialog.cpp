#include "ConverterDialog.h"

#include <algorithm>
#include <vector>

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dnd.h>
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
#include "JobProgressWindow.h"
#include "OutputFormat.h"
#include "PathParts.h"
#include "PreviewWindow.h"
#include "Resource.h"
#include "SettingDefaults.h"
#include "SettingsText.h"
#include "ShortenedName.h"
#include "StringTable.h"
#include "SystemMenu.h"

namespace {

// The size edits accept this many characters at most.
constexpr int kMaxTextLength = 64;

FileChooser& PlatformChooser() {
    static PlatformFileChooser chooser;
    return chooser;
}

// What Grid() shows before a load and after a failed one.
const TerrainGrid& NoGrid() {
    static const TerrainGrid none;
    return none;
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

namespace {

// Files and folders dropped on the dialog load as if chosen together in the input chooser; a
// folder of elevation tiles, which the chooser cannot pick, comes this way too. The load runs
// once the drop has been answered: the program the files came from waits for the answer.
class InputDropTarget final : public wxFileDropTarget {
  public:
    explicit InputDropTarget(ConverterDialog& dialog) : m_dialog(dialog) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
        std::vector<std::string> paths;
        for (const wxString& name : names) paths.push_back(name.utf8_string());
        if (paths.empty()) return false;
        ConverterDialog* dialog = &m_dialog;
        dialog->CallAfter([dialog, paths] { dialog->LoadInputs(paths); });
        return true;
    }

  private:
    ConverterDialog& m_dialog;
};

}  // namespace

ConverterDialog::ConverterDialog(wxWindow* parent) : m_hIcon(MainFrameIcon()) {
    // The worker's results come back through the toolkit's queue of this dialog, which the
    // worker may fill from its thread; the dialog stops the worker before it goes.
    Worker::Handlers handlers;
    handlers.loaded = [this](Result<std::shared_ptr<const TerrainGrid>> grid) {
        m_loaded = std::move(grid);
    };
    handlers.written = [this](const Result<WriteReport>& written) { m_written = written; };
    handlers.figured = [this](const ModelRequest& request, const Result<ModelEstimate>& estimate) {
        if (m_preview) m_preview->ShowFigures(request, estimate);
    };
    handlers.viewMade = [this](std::shared_ptr<Worker::ViewModel> model) {
        if (m_preview) m_preview->ShowViewModel(std::move(model));
    };
    m_worker = std::make_unique<Worker>(
        [this](JobThread::Delivery delivery) { CallAfter(std::move(delivery)); },
        std::move(handlers));
    m_session.Observe([this](unsigned changes) { OnSessionChanged(changes); });
    m_built = CreateDialogFromTemplate(this, parent, "IDD_CONVERT_DIALOG");
    if (!m_built) return;
    FindWindow(IDC_OUT_COLS)->Bind(wxEVT_KILL_FOCUS, &ConverterDialog::OnKillFocusOutCols, this);
    FindWindow(IDC_OUT_ROWS)->Bind(wxEVT_KILL_FOCUS, &ConverterDialog::OnKillFocusOutRows, this);
    SetDropTarget(new InputDropTarget(*this));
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
    const ShownSettings& shown = m_session.Shown();
    SetCheck(IDC_WRITE_NORMALS, shown.writeNormals);
    SetControlText(IDC_INPUT_NAME, m_inputName);
    m_inputLabelWidth = FindWindow(IDC_INPUT_NAME)->GetSize().x;
    SetControlText(IDC_TEXTURE_NAME, shown.textureName);
    SetControlText(IDC_OUT_COLS, shown.outColsText);
    static_cast<wxTextCtrl*>(FindWindow(IDC_OUT_COLS))->SetMaxLength(kMaxTextLength);
    SetControlText(IDC_OUT_ROWS, shown.outRowsText);
    static_cast<wxTextCtrl*>(FindWindow(IDC_OUT_ROWS))->SetMaxLength(kMaxTextLength);
    SetControlText(IDC_INTENSITY_VALUE, shown.intensityText);
    SetControlText(IDC_AZIMUTH_VALUE, shown.azimuthText);
    SetControlText(IDC_ALTITUDE_VALUE, shown.altitudeText);
    SetCheck(IDC_WRITE_TEXCOORDS, shown.writeTexCoords);
    SetControlText(IDC_EXAGGERATION_VALUE, shown.exaggerationText);
    SetCheck(IDC_WRITE_SEA, shown.writeSea);
    SetCheck(IDC_HYPSOMETRIC, shown.hypsometric);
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

    ChangeShown([](ShownSettings& shown) {
        shown.exaggerationText = FormatExaggeration(kExaggerationStepRange.initial);
        shown.outColsText.clear();
        shown.outRowsText.clear();
        shown.writeTexCoords = kInitialWriteTexCoords;
        shown.writeSea = kInitialWriteSea;
    });
    SetControlText(IDC_EXAGGERATION_VALUE, m_session.Shown().exaggerationText);
    SetControlText(IDC_OUT_COLS, m_session.Shown().outColsText);
    SetControlText(IDC_OUT_ROWS, m_session.Shown().outRowsText);
    SetCheck(IDC_WRITE_TEXCOORDS, kInitialWriteTexCoords);
    SetCheck(IDC_WRITE_SEA, kInitialWriteSea);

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
    ChangeShown([this](ShownSettings& shown) {
        shown.intensityText = FormatReadout(m_intensitySlider->GetValue());
        shown.azimuthText = FormatReadout(m_azimuthSlider->GetValue());
        shown.altitudeText = FormatReadout(m_altitudeSlider->GetValue());
        shown.exaggerationText = FormatExaggeration(m_exaggerationSlider->GetValue());
    });
    const ShownSettings& shown = m_session.Shown();
    SetControlText(IDC_INTENSITY_VALUE, shown.intensityText);
    SetControlText(IDC_AZIMUTH_VALUE, shown.azimuthText);
    SetControlText(IDC_ALTITUDE_VALUE, shown.altitudeText);
    SetControlText(IDC_EXAGGERATION_VALUE, shown.exaggerationText);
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
    event.Skip();
}

void ConverterDialog::NormaliseSizeEdit(int id, bool isRows) {
    // A size is limited by the grid that is written: the area chosen of it, if any.
    const GridArea area = m_session.AreaCells();
    const int gridSize = isRows ? area.rows : area.cols;
    const std::string text =
        FormatOutputSize(NormaliseOutputSize(ControlText(id), m_session.HasGrid(), gridSize));
    SetControlText(id, text);
    ChangeShown(
        [&](ShownSettings& shown) { (isRows ? shown.outRowsText : shown.outColsText) = text; });
}

void ConverterDialog::OnKillFocusOutCols(wxFocusEvent& event) {
    event.Skip();  // the edit's own handling of the focus change must run too
    NormaliseSizeEdit(IDC_OUT_COLS, false);
}

void ConverterDialog::OnKillFocusOutRows(wxFocusEvent& event) {
    event.Skip();
    NormaliseSizeEdit(IDC_OUT_ROWS, true);
}

void ConverterDialog::OnWriteNormals(wxCommandEvent&) {
    ChangeShown(
        [this](ShownSettings& shown) { shown.writeNormals = IsChecked(IDC_WRITE_NORMALS); });
}

void ConverterDialog::OnWriteSea(wxCommandEvent&) {
    ChangeShown([this](ShownSettings& shown) { shown.writeSea = IsChecked(IDC_WRITE_SEA); });
}

void ConverterDialog::OnWriteTexCoords(wxCommandEvent&) {
    ChangeShown([this](ShownSettings& shown) {
        if (IsUsableTextureName(shown.textureName)) {
            shown.writeTexCoords = IsChecked(IDC_WRITE_TEXCOORDS);
        } else {
            SetCheck(IDC_WRITE_TEXCOORDS, false);
            shown.writeTexCoords = false;
        }
    });
}

void ConverterDialog::OnHypsometric(wxCommandEvent&) {
    ChangeShown([this](ShownSettings& shown) {
        if (IsUsableTextureName(shown.textureName) && shown.writeTexCoords) {
            shown.hypsometric = IsChecked(IDC_HYPSOMETRIC);
        } else {
            SetCheck(IDC_HYPSOMETRIC, false);
            shown.hypsometric = false;
        }
    });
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
    // Several files chosen at once are DEM tiles to join; the label names the first. The load
    // runs on the worker while the windows paint; its progress dialog shows after half a
    // second.
    m_loaded.reset();
    const JobThread::Ticket ticket = m_worker->Load(paths);
    WaitForJob(this, kLoadProgressTexts, ticket, [this] { return m_loaded.has_value(); });
    if (!m_loaded) return;
    Result<std::shared_ptr<const TerrainGrid>> loaded = std::move(*m_loaded);
    m_loaded.reset();
    if (!loaded && loaded.Failure().kind == FaultKind::Cancelled) {
        // A load the user cancelled leaves everything as it was; the figures it stopped are
        // asked for again.
        if (m_preview) m_preview->BringUpToDate();
        return;
    }
    m_inputName.clear();
    if (!loaded || !loaded.Value()->usable) {
        // A failed load leaves no grid, as a file that cannot be opened leaves none. No message
        // box: the empty label says that nothing is loaded, and the reason is at hand where the
        // eye already is.
        SetControlText(IDC_INPUT_NAME, std::string());
        const Fault failure = loaded ? Fault() : loaded.Failure();
        FindWindow(IDC_INPUT_NAME)
            ->SetToolTip(wxString::FromUTF8(loaded ? std::string() : FaultInJapanese(failure)));
        m_session.SetLoadFailure(failure);
        return;
    }
    m_inputName = FileNameAndExtension(paths[0]);
    const int cols = loaded.Value()->cols;
    const int rows = loaded.Value()->rows;
    ShowInputLabel(paths, cols, rows);
    // The sizes proposed for the grid show from the session's observers on.
    const bool first = m_preview == nullptr;
    if (first) {
        // The first grid opens the preview; later ones are shown in it.
        m_preview = new PreviewWindow(m_session, *m_worker);
        m_preview->SetRampChooser([this](wxWindow* parent, std::string& path) {
            FileChooser& chooser = m_fileChooser ? *m_fileChooser : PlatformChooser();
            return chooser.Choose(parent, RampChooserRequest(), path);
        });
    }
    m_session.SetGrid(std::move(loaded.Value()), paths);
    // Beside the dialog, which keeps the keyboard: the user goes on with the settings.
    if (first) m_preview->ShowBeside(this, false);
}

void ConverterDialog::ShowInputLabel(const std::vector<std::string>& paths, int cols, int rows) {
    // The grid's size always shows: a name too long for the label is shortened keeping what
    // tells it apart (a GSI name's mesh code), and a join names its first file and how many
    // others.
    wxControl* label = static_cast<wxControl*>(FindWindow(IDC_INPUT_NAME));
    const std::string others =
        paths.size() > 1 ? " 他 " + std::to_string(paths.size() - 1) + " 件" : std::string();
    const std::string size = " " + std::to_string(cols) + "X" + std::to_string(rows);
    wxClientDC dc(label);
    dc.SetFont(label->GetFont());
    const int room = m_inputLabelWidth - dc.GetTextExtent(wxString::FromUTF8(others + size)).x;
    const std::string name = ShortenedFileName(m_inputName, room, [&dc](std::string_view text) {
        return dc.GetTextExtent(wxString::FromUTF8(text.data(), text.size())).x;
    });
    SetControlText(IDC_INPUT_NAME, name + others + size);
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
        m_session.SetTexturePath(path);
        ChangeShown([&](ShownSettings& shown) {
            shown.textureName = FileNameAndExtension(path);
            shown.writeTexCoords = true;
        });
        SetCheck(IDC_WRITE_TEXCOORDS, true);
        // The image chosen is what the glb shows from now on, as the VRML does.
        m_session.SetColours(Session::GlbColours::Texture);
    }
    SetControlText(IDC_TEXTURE_NAME, m_session.Shown().textureName);
}

void ConverterDialog::OnTextureClear(wxCommandEvent&) {
    m_session.SetTexturePath(std::string());
    ChangeShown([](ShownSettings& shown) {
        shown.textureName.clear();
        shown.writeTexCoords = false;
    });
    SetControlText(IDC_TEXTURE_NAME, m_session.Shown().textureName);
    SetCheck(IDC_WRITE_TEXCOORDS, false);
}

const TerrainGrid& ConverterDialog::Grid() const {
    return m_session.Grid() ? *m_session.Grid() : NoGrid();
}

OutputOptions ConverterDialog::BuildOutputOptions() const {
    return OptionsFromShownSettings(m_session.Shown());
}

ModelRequest ConverterDialog::CurrentRequest() const {
    return m_session.Request();
}

void ConverterDialog::OnSessionChanged(unsigned changes) {
    if (!m_built || m_destroyed) return;
    // A load or an area proposes sizes: the edits show them.
    if (changes & Session::kShown) {
        SetControlText(IDC_OUT_COLS, m_session.Shown().outColsText);
        SetControlText(IDC_OUT_ROWS, m_session.Shown().outRowsText);
    }
}

void ConverterDialog::OpenPreview() {
    if (!m_preview) return;
    m_preview->ShowBeside(this);
}

void ConverterDialog::OnOutput(wxCommandEvent&) {
    if (!m_session.HasGrid()) return;
    FileChooser& chooser = m_fileChooser ? *m_fileChooser : PlatformChooser();
    // The chooser opens beside the input, with its name, on the format saved last in this run.
    const PathParts source = SplitPath(m_session.Grid()->sourcePath);
    const FileChooserRequest asked = OutputChooserRequest(
        source.fname + FormatExtension(m_savedFormat), source.drive + source.dir, m_savedFormat);
    std::string path;
    if (!chooser.Choose(this, asked, path)) return;
    // An extension the program knows decides the format; a name without one takes the
    // filter's format and extension; under "すべてのファイル" it is VRML as typed.
    ModelRequest request = CurrentRequest();
    const ChosenOutput chosen = OutputOfChoice(path, chooser.ChosenFilter());
    const OutputFormat format = chosen.format;
    const std::string& destination = chosen.path;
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
    // The file is written on the worker, behind a progress dialog like the load's; a write the
    // user cancelled leaves the destination as it was and says nothing.
    {
        const wxBusyCursor busy;
        m_written.reset();
        const JobThread::Ticket ticket =
            m_worker->Write(m_session.Grid(), std::move(request), format, destination);
        WaitForJob(this, kWriteProgressTexts, ticket, [this] { return m_written.has_value(); });
    }
    if (!m_written) return;
    const Result<WriteReport> written = std::move(*m_written);
    m_written.reset();
    if (written) m_savedFormat = format;
    if (!written && written.Failure().kind != FaultKind::Cancelled)
        ShowWriteFailure(written.Failure());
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
    // The job running is cancelled and waited for: no result comes back once this returns,
    // and nothing the worker holds is freed under it.
    m_worker->Stop();
    // The preview serves this dialog alone and goes with it.
    if (m_preview) {
        m_preview->LeaveSession();
        m_preview->Destroy();
        m_preview = nullptr;
    }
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
