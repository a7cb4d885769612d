#pragma once

#include <functional>
#include <memory>
#include <string>

#include <wx/frame.h>

#include "Conversion.h"
#include "TerrainGrid.h"
#include "ViewTexture.h"

class ModelCanvas;
class TopView;
class wxStaticText;
class wxTextCtrl;
class wxPanel;

// The preview window "プレビュー": the model that "出力" would write, seen in 3D as the settings
// change; the whole loaded grid from above; and the numbers a user wants to know before
// writing. It serves the conversion dialog from beside it and is given everything it shows:
// the dialog passes its grid and its settings with every change, and the window keeps only
// what it made of them.
//
// Without OpenGL the window shows the top view and the numbers, and says in one line that the
// 3D view needs OpenGL.
class PreviewWindow : public wxFrame {
  public:
    // What the window tells the dialog it serves.
    struct Handlers {
        // The STL print measures were changed in the window's fields.
        std::function<void(const PrintOptions&)> printChosen;
    };

    // A hidden window; ShowBeside shows it.
    explicit PreviewWindow(Handlers handlers);
    ~PreviewWindow() override;

    // A grid was loaded (or a load failed: grid not usable): the top view shows it from now on.
    void ShowTerrain(const TerrainGrid& grid);

    // The settings shown changed (or a grid was loaded): the model of request on grid is shown,
    // with the texture read from texturePath when request's options write texture
    // coordinates. A change of only the height factor or the light redraws at once (at a
    // coarser level while it goes on, for a large model).
    void ShowRequest(const TerrainGrid& grid, const ModelRequest& request,
                     const std::string& texturePath);

    // Shows the window beside owner's window and brings it to the front with the keyboard
    // focus; shown already, it only comes to the front.
    void ShowBeside(wxWindow* owner);

    // The 3D view; null when OpenGL is not there or has failed.
    ModelCanvas* Canvas() const { return m_canvas; }

    // The line that says the 3D view needs OpenGL; shown only without it.
    wxStaticText* NoOpenGlLine() const { return m_noOpenGl; }

    // The line under the 3D view that says what the view does not show (a texture that cannot
    // be read); empty when there is nothing to say.
    std::string ViewNote() const;

    wxTextCtrl* PrintSizeField() const { return m_printSize; }
    wxTextCtrl* BaseField() const { return m_base; }

    // The top view of the whole grid.
    TopView* Top() const { return m_topView; }

  private:
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnOpenGlFailed();
    void OnPrintField(wxCommandEvent& event);
    void OnPrintFieldFocus(wxFocusEvent& event);
    void ReadPrintFields();
    void ShowTexture(const std::string& texturePath, bool wanted);

    Handlers m_handlers;
    wxPanel* m_viewPanel = nullptr;
    ModelCanvas* m_canvas = nullptr;
    wxStaticText* m_noOpenGl = nullptr;
    wxStaticText* m_viewNote = nullptr;
    TopView* m_topView = nullptr;
    wxTextCtrl* m_printSize = nullptr;
    wxTextCtrl* m_base = nullptr;

    // What the model shown was made of, to tell what a change needs.
    bool m_hasModel = false;
    OutputOptions m_shownOptions;
    PrintOptions m_print;
    std::string m_texturePath;
    std::unique_ptr<ViewTexture> m_texture;

    wxDECLARE_EVENT_TABLE();
};
