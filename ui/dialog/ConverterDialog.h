#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/icon.h>

#include "Conversion.h"
#include "Fault.h"
#include "OutputFormat.h"
#include "OutputOptions.h"
#include "Session.h"
#include "ShownSettings.h"
#include "TerrainGrid.h"
#include "Worker.h"

class FileChooser;
class PreviewWindow;
class wxSlider;

// The program's one working window (template 102): picks the elevation file and a texture,
// shows every conversion setting as its text or flag, and writes the model file. What the
// user sets is held in the session it shares with the preview window; the service's long
// steps (the load, the figures, the 3D view's model, the write) run on its worker, beside
// the windows, which only hand them over and show what comes back.
// Its controls are reachable by their numbers through FindWindow(IDC_...).
class ConverterDialog : public wxDialog {
  public:
    // Builds the dialog from its template (no parent) and runs the one-time initialisation:
    // the initial texts, slider ranges and positions, check states and the About item.
    explicit ConverterDialog(wxWindow* parent = nullptr);
    ~ConverterDialog() override;

    // Whether the template was found and the dialog created.
    bool IsBuilt() const { return m_built; }

    // The file choosers ask chooser from now on; null restores the platform's file dialog.
    void SetFileChooser(FileChooser* chooser);

    // The grid the dialog holds: usable after a successful load, empty before any load and
    // after a failed one.
    const TerrainGrid& Grid() const;

    // What the user has set, shared with the preview window, and the thread that works for
    // both windows.
    Session& CurrentSession() { return m_session; }
    Worker& Work() { return *m_worker; }

    // Loads paths (UTF-8, full paths) as if they had been chosen together in the input chooser:
    // one file, or DEM documents and archives to join. The label, the sizes and the grid show
    // the result as after "入力": the label shows the first file's name (shortened in the middle
    // when it does not fit, "他 N 件" for the others of a join) and the grid's size, and its
    // tooltip lists every file; a failed load empties the label, keeps the sizes and puts the
    // reason, in Japanese, in the label's tooltip. No paths: nothing happens. Files and folders
    // dropped on the dialog are loaded so, a folder of elevation tiles among them.
    void LoadInputs(const std::vector<std::string>& paths);

    // The settings as "出力" hands them to the writer: the numbers read back from the texts
    // the dialog shows, and the four flags.
    OutputOptions BuildOutputOptions() const;

    // What "出力" would ask the conversion service for now, but the destination and its
    // format: the options, the area, the STL print measures and the bound (許容誤差) chosen in
    // the preview, and the inputs. With a bound, the glb and STL are made from every point of
    // the area, as tarnquil-convert --max-error makes them without --size, unless the size
    // edits hold other sizes than those proposed for the area: those then cap the points as
    // --size does.
    ModelRequest CurrentRequest() const;

    // Shows the preview window beside the dialog and brings it to the front (F2, and the
    // system menu's preview item). Before the first successful load there is nothing to show
    // and nothing happens.
    void OpenPreview();

    // The preview window, once the first successful load has made it; null before.
    PreviewWindow* Preview() const { return m_preview; }

    // The part of the grid that "出力" writes, chosen in the preview; absent: the whole grid.
    const std::optional<GridArea>& Area() const { return m_session.Area(); }

    // System commands: 0x0010 to 0x001F open the About box; every other command gets the
    // platform's default handling (the close command closes the dialog).
    void OnSysCommand(unsigned int nID, long lParam);

    // The icon shown while the minimised window is dragged, where the platform asks for one.
    wxIcon OnQueryDragIcon() const;

    // Reads the four sliders into their read-out texts ("%3d", and "%2.1f" of position x 0.1)
    // and shows them; runs whenever the dialog paints while not minimised.
    void RefreshReadouts();

    // The handlers, in the order of the event table.
    void OnPaint(wxPaintEvent& event);
    void OnInput(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnWriteNormals(wxCommandEvent& event);
    void OnHScroll(wxScrollEvent& event);
    void OnKillFocusOutCols(wxFocusEvent& event);
    void OnKillFocusOutRows(wxFocusEvent& event);
    void OnTextureSet(wxCommandEvent& event);
    void OnTextureClear(wxCommandEvent& event);
    void OnOutput(wxCommandEvent& event);
    void OnWriteTexCoords(wxCommandEvent& event);
    void OnWriteSea(wxCommandEvent& event);
    void OnHypsometric(wxCommandEvent& event);
    // Return moves the focus to "出力" instead of pressing a button; F1 asks for help;
    // Escape ends the dialog.
    void PreTranslateMessage(wxKeyEvent& event);
    // Runs once when the dialog ends, whichever way: stops the worker (the job running is
    // cancelled and waited for) and gives the grid back.
    void OnDestroy();

  private:
    void DoDataExchange();
    void OnInitDialog();
    void NormaliseSizeEdit(int id, bool isRows);
    void OnSessionChanged(unsigned changes);
    // Changes what is shown in the session by change.
    template <class Change>
    void ChangeShown(Change change) {
        ShownSettings shown = m_session.Shown();
        change(shown);
        m_session.SetShown(shown);
    }
    void RepaintNow();
    std::string ControlText(int id) const;
    void SetControlText(int id, const std::string& text);
    bool IsChecked(int id) const;
    void SetCheck(int id, bool checked);
    void ShowInputLabel(const std::vector<std::string>& paths, int cols, int rows);
    void ShowWriteFailure(const Fault& fault);
    // Asks, as the save chooser does, whether the file at path may be replaced.
    bool ConfirmReplace(const std::string& path);

    wxSlider* m_exaggerationSlider = nullptr;
    wxSlider* m_altitudeSlider = nullptr;
    wxSlider* m_azimuthSlider = nullptr;
    wxSlider* m_intensitySlider = nullptr;
    // What the user set: the settings shown, the area, the print measures, the bound, the
    // texture's path, the grid and its inputs. Declared before the worker, which goes first.
    Session m_session;
    std::string m_inputName;    // the file name and extension of the first input
    int m_inputLabelWidth = 0;  // the label's width in pixels, as the template sets it
    // The preview window: made by the first successful load, owned by the toolkit, destroyed
    // with the dialog. It observes the session and keeps itself up to date while shown.
    PreviewWindow* m_preview = nullptr;
    // The outcomes of the load and the write waited for, as the worker hands them back.
    std::optional<Result<std::shared_ptr<const TerrainGrid>>> m_loaded;
    std::optional<Result<WriteReport>> m_written;
    std::unique_ptr<Worker> m_worker;
    wxIcon m_hIcon;

    bool m_built = false;
    bool m_destroyed = false;
    FileChooser* m_fileChooser = nullptr;
    // The format of the file saved last in this run, which the save chooser opens on.
    OutputFormat m_savedFormat = OutputFormat::Vrml;

    wxDECLARE_EVENT_TABLE();
};
