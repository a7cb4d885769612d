#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <wx/glcanvas.h>
#include <wx/image.h>
#include <wx/timer.h>

#include "ModelScene.h"
#include "OrbitCamera.h"
#include "ViewTexture.h"

// The preview's 3D view: the model of the settings shown, drawn with OpenGL as a viewer of the
// written file would show it. It turns when dragged with the left button, comes nearer with
// the wheel, and shifts with the right button or Shift and the left; with the focus, the arrow
// keys turn it, + and - (or Page Up and Page Down) bring it nearer and farther, and Home puts
// the camera back.
//
// It draws with OpenGL 1.1's fixed functions and vertex arrays in whatever context the system
// gives (a 2.1 compatibility context at least on every current driver): Mesa's software
// renderer, Wine's OpenGL and Windows' own 1.1 renderer of remote desktops all draw them, no
// function needs loading, and the fixed lighting is the glb's own (one directional light,
// per vertex, on the colours the worker gives each vertex: the file's plain grey, its ramp or
// its texture).
//
// When OpenGL turns out not to work (no context, or none that answers), the view draws nothing
// more and calls the failure handler it was given, once, from the event loop.
class ModelCanvas : public wxGLCanvas {
  public:
    // Whether OpenGL may be tried at all: false when the environment variable
    // TARNQUIL_NO_OPENGL is set to anything but "" or "0" (to see the window as a machine
    // without OpenGL shows it), or when the display offers no visual that OpenGL draws on.
    static bool OpenGlOffered();

    // A view in parent, empty until ShowModel. Call only when OpenGlOffered().
    ModelCanvas(wxWindow* parent, std::function<void()> onFailure);
    ~ModelCanvas() override;

    // The model to show from now on: mesh, prepared for options; texture (may be null) is laid
    // on it when the options write texture coordinates, else the height tint colours it.
    void ShowModel(PreparedMesh mesh, const OutputOptions& options, const ViewTexture* texture);

    // The model to show from now on: scene, made elsewhere with its drawn levels (the worker
    // makes them beside the windows), and the texture as for ShowModel.
    void ShowScene(ModelScene scene, const ViewTexture* texture);

    // Only the height factor or the light changed since ShowModel: cheaper than ShowModel.
    void ShowSettings(const OutputOptions& options);

    // Something is being moved (a slider, the model): for a while a large model is drawn at a
    // coarser level, and whole again once nothing has moved for a moment.
    void Moving();

    // The camera as it started (the home view), framing the model as it is shown
    // (FramedCamera) once the view is drawn at its size.
    void Home();
    // The same, for a model of another place: the preview frames each new grid and area.
    void Frame() { Home(); }

    // Puts the camera where camera says.
    void SetCamera(const OrbitCamera& camera);

    // Draws the view now and returns what it drew; an invalid image when nothing can be drawn
    // (OpenGL failed, or the window is not on screen). everyPoint draws the whole mesh from
    // every output point whatever the view's size, as a viewer of the file draws it, to compare
    // the detail level with.
    wxImage Picture(bool everyPoint = false);

    // Whether OpenGL failed in this view.
    bool Failed() const { return m_failed; }

    // Whether the last drawing was at the coarser level.
    bool DrewCoarse() const { return m_drewCoarse; }

    // The step of the detail level drawn last (ModelScene::DetailStep); 0 when it drew the
    // coarser level or nothing.
    int32_t DrewStep() const { return m_drewStep; }

    // The detail step and the eye (model frame) of the view as drawn last, for making a new
    // scene's levels ahead (ModelScene::MakeLevels); step 0 before the first drawing.
    struct DrawnView {
        int32_t detailStep = 0;
        std::array<double, 3> eye{};
    };
    const DrawnView& LastView() const { return m_lastView; }

    const OrbitCamera& Camera() const { return m_camera; }
    ModelScene& Scene() { return m_scene; }

  private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnSettled(wxTimerEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    bool MakeCurrent();
    void Draw();
    void Fail();
    void UploadTexture();

    std::function<void()> m_onFailure;
    std::unique_ptr<wxGLContext> m_context;
    bool m_checked = false;  // the context was made and answered
    bool m_failed = false;

    ModelScene m_scene;
    OrbitCamera m_camera = HomeCamera();
    bool m_frameOnDraw = true;  // Home asked: the next drawing frames the model first
    int32_t m_intensity = 0;
    int32_t m_azimuth = 0;
    int32_t m_altitude = 0;

    // The texture waiting to be handed to OpenGL, and the name OpenGL gave it.
    std::unique_ptr<ViewTexture> m_pendingTexture;
    bool m_textureChanged = false;
    unsigned int m_textureName = 0;

    wxTimer m_settle;
    bool m_settingsMoving = false;
    bool m_dragging = false;
    bool m_drewCoarse = false;
    int32_t m_drewStep = 0;
    DrawnView m_lastView;
    bool m_everyPoint = false;  // Picture(true) is drawing
    wxPoint m_lastMouse;

    wxDECLARE_EVENT_TABLE();
};
