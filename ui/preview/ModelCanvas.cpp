#include "ModelCanvas.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <wx/dcclient.h>
#include <wx/utils.h>

#include "HomeView.h"
#include "PreparedMesh.h"

namespace {

// How long after the last move the whole model is drawn again.
constexpr int kSettleMilliseconds = 250;

// The view's colours: a pale sky behind the model.
constexpr float kBackground[4] = {0.86f, 0.89f, 0.93f, 1.0f};
// The light that reaches every face whatever the direction: OpenGL's default scene ambient,
// which model viewers keep.
constexpr float kAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};

const wxGLAttributes& CanvasAttributes() {
    static const wxGLAttributes attributes = [] {
        wxGLAttributes a;
        a.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
        return a;
    }();
    return attributes;
}

// "1.1 ...", "4.5 (Compatibility Profile) Mesa 22.3.6": at least 1.1.
bool AnswersWithVersion(const GLubyte* version) {
    if (version == nullptr) return false;
    const char* text = reinterpret_cast<const char*>(version);
    const int major = std::atoi(text);
    const char* dot = std::strchr(text, '.');
    const int minor = dot ? std::atoi(dot + 1) : 0;
    return major > 1 || (major == 1 && minor >= 1);
}

}  // namespace

wxBEGIN_EVENT_TABLE(ModelCanvas, wxGLCanvas)
    EVT_PAINT(ModelCanvas::OnPaint)
    EVT_SIZE(ModelCanvas::OnSize)
    EVT_MOUSE_EVENTS(ModelCanvas::OnMouse)
    EVT_KEY_DOWN(ModelCanvas::OnKeyDown)
    EVT_TIMER(wxID_ANY, ModelCanvas::OnSettled)
    EVT_MOUSE_CAPTURE_LOST(ModelCanvas::OnCaptureLost)
wxEND_EVENT_TABLE()

bool ModelCanvas::OpenGlOffered() {
    const char* off = std::getenv("TARNQUIL_NO_OPENGL");
    if (off != nullptr && *off != '\0' && std::strcmp(off, "0") != 0) return false;
    // Mesa keeps the shaders it compiles in a cache under the user's home folder; the program
    // leaves nothing behind it, and the few fixed-function shaders compile again at no cost.
    // Asked before the first OpenGL call, so that the driver reads it when it starts.
    if (!wxGetEnv("MESA_SHADER_CACHE_DISABLE", nullptr))
        wxSetEnv("MESA_SHADER_CACHE_DISABLE", "true");
    return wxGLCanvas::IsDisplaySupported(CanvasAttributes());
}

ModelCanvas::ModelCanvas(wxWindow* parent, std::function<void()> onFailure)
    : wxGLCanvas(parent, CanvasAttributes(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
      m_onFailure(std::move(onFailure)),
      m_settle(this) {
    // The whole view is drawn on every paint; the toolkit need not clear it first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

ModelCanvas::~ModelCanvas() {
    if (m_textureName != 0 && m_context && !m_failed && IsShownOnScreen()) {
        SetCurrent(*m_context);
        glDeleteTextures(1, &m_textureName);
    }
}

void ModelCanvas::ShowModel(PreparedMesh mesh, const OutputOptions& options,
                            const ViewTexture* texture) {
    const bool textured = texture != nullptr && options.writeTexCoords;
    m_scene.SetMesh(std::move(mesh), options, textured);
    m_pendingTexture = textured ? std::make_unique<ViewTexture>(*texture) : nullptr;
    m_textureChanged = true;
    ShowSettings(options);
}

void ModelCanvas::ShowScene(ModelScene scene, const ViewTexture* texture) {
    const bool textured = texture != nullptr && scene.Textured();
    m_scene = std::move(scene);
    m_pendingTexture = textured ? std::make_unique<ViewTexture>(*texture) : nullptr;
    m_textureChanged = true;
    ShowSettings(m_scene.Options());
}

void ModelCanvas::ShowSettings(const OutputOptions& options) {
    m_scene.SetExaggeration(options.exaggeration);
    m_intensity = options.intensity;
    m_azimuth = options.azimuth;
    m_altitude = options.altitude;
    Refresh(false);
}

void ModelCanvas::Moving() {
    m_settingsMoving = true;
    m_settle.StartOnce(kSettleMilliseconds);
}

void ModelCanvas::OnSettled(wxTimerEvent&) {
    m_settingsMoving = false;
    if (m_drewCoarse) Refresh(false);
}

void ModelCanvas::Home() {
    SetCamera(HomeCamera());
    m_frameOnDraw = true;
}

void ModelCanvas::SetCamera(const OrbitCamera& camera) {
    m_camera = camera;
    m_frameOnDraw = false;
    Refresh(false);
}

void ModelCanvas::Fail() {
    if (m_failed) return;
    m_failed = true;
    // The handler may replace this view; it runs once the paint that found the failure is over.
    if (m_onFailure) CallAfter([this] { m_onFailure(); });
}

bool ModelCanvas::MakeCurrent() {
    if (m_failed || !IsShownOnScreen()) return false;
    if (!m_context) {
        m_context = std::make_unique<wxGLContext>(this);
        if (!m_context->IsOK()) {
            Fail();
            return false;
        }
    }
    if (!SetCurrent(*m_context)) {
        Fail();
        return false;
    }
    if (!m_checked) {
        if (!AnswersWithVersion(glGetString(GL_VERSION))) {
            Fail();
            return false;
        }
        m_checked = true;
    }
    return true;
}

void ModelCanvas::UploadTexture() {
    if (!m_textureChanged) return;
    m_textureChanged = false;
    if (m_textureName != 0) {
        glDeleteTextures(1, &m_textureName);
        m_textureName = 0;
    }
    if (!m_pendingTexture) return;
    glGenTextures(1, &m_textureName);
    glBindTexture(GL_TEXTURE_2D, m_textureName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Repeated beyond 0..1, as a model file's texture is by default.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, m_pendingTexture->width, m_pendingTexture->height, 0,
                 GL_RGB, GL_UNSIGNED_BYTE, m_pendingTexture->rgb.data());
    m_pendingTexture.reset();
}

void ModelCanvas::Draw() {
    const wxSize size = GetClientSize() * GetContentScaleFactor();
    const int width = std::max(size.x, 1);
    const int height = std::max(size.y, 1);
    glViewport(0, 0, width, height);
    glClearColor(kBackground[0], kBackground[1], kBackground[2], kBackground[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    UploadTexture();
    m_drewCoarse = false;
    m_drewStep = 0;
    if (!m_scene.HasModel()) return;

    const bool moving = !m_everyPoint && (m_dragging || m_settingsMoving);
    if (m_frameOnDraw) {
        // Framed at the size the view has now, as the model is shown.
        m_camera = FramedCamera(HomeCamera(), m_scene.Box(), m_scene.Regions(), width, height);
        m_frameOnDraw = false;
    }
    const CameraMatrices camera = CameraView(m_camera, m_scene.Box(), width, height);
    const int32_t detailStep = m_everyPoint ? 1 : m_scene.DetailStep(camera, height);
    const std::array<double, 3> eyePoint = EyeOf(camera);
    const ViewMesh& view = m_scene.Level(moving, detailStep, eyePoint);
    if (!m_everyPoint) m_lastView = DrawnView{detailStep, eyePoint};
    m_drewCoarse = moving && m_scene.CoarserWhileMoving(detailStep);
    m_drewStep = m_drewCoarse ? 0 : detailStep;
    if (view.Empty()) return;

    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(camera.projection.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // The light. A model with an intensity above 0 carries a directional light at that
    // intensity, shining the way the glb's light does (GlbLightDirection: from behind the
    // home view as viewers first show the file); one without is shown as viewers show a model
    // without lights, lit from the eye.
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kAmbient);
    // Both faces are lit, so that the model seen from below is not black.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
    if (m_intensity > 0) {
        const float level = static_cast<float>(m_intensity) * 0.01f;
        const float diffuse[4] = {level, level, level, 1.0f};
        glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glLoadMatrixd(camera.modelView.data());
        // OpenGL's position of a directional light points towards the light.
        const auto travel = GlbLightDirection(m_azimuth, m_altitude);
        const float towards[4] = {static_cast<float>(-travel[0]), static_cast<float>(-travel[1]),
                                  static_cast<float>(-travel[2]), 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, towards);
    } else {
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        const float eye[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, eye);
        glLoadMatrixd(camera.modelView.data());
    }
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glShadeModel(view.flat ? GL_FLAT : GL_SMOOTH);

    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, view.positions.data());
    glNormalPointer(GL_FLOAT, 0, view.normals.data());
    glColorPointer(3, GL_UNSIGNED_BYTE, 0, view.colours.data());
    const bool textured = !view.texCoords.empty() && m_textureName != 0;
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m_textureName);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, view.texCoords.data());
    }
    // The blocks the camera may see: near the model, most are beside the view.
    for (const IndexRun& run : VisibleRuns(view, camera))
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.count), GL_UNSIGNED_INT,
                       view.indices.data() + run.first);
    if (textured) {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void ModelCanvas::OnPaint(wxPaintEvent&) {
    // A paint must validate the window whatever else happens.
    wxPaintDC dc(this);
    if (!MakeCurrent()) return;
    try {
        Draw();
    } catch (const std::bad_alloc&) {
        // Too little memory for this level: the view stays as it was drawn last.
        return;
    }
    SwapBuffers();
}

wxImage ModelCanvas::Picture(bool everyPoint) {
    if (!MakeCurrent()) return wxImage();
    m_everyPoint = everyPoint;
    try {
        Draw();
    } catch (const std::bad_alloc&) {
        m_everyPoint = false;
        return wxImage();
    }
    m_everyPoint = false;
    glFinish();
    const wxSize size = GetClientSize() * GetContentScaleFactor();
    if (size.x < 1 || size.y < 1) return wxImage();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(size.x) * size.y * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    SwapBuffers();
    wxImage image(size.x, size.y, false);
    // OpenGL's rows run from the bottom up.
    const std::size_t stride = static_cast<std::size_t>(size.x) * 3;
    for (int y = 0; y < size.y; ++y)
        std::memcpy(image.GetData() + y * stride, pixels.data() + (size.y - 1 - y) * stride,
                    stride);
    return image;
}

void ModelCanvas::OnSize(wxSizeEvent& event) {
    Refresh(false);
    event.Skip();
}

void ModelCanvas::OnMouse(wxMouseEvent& event) {
    if (event.ButtonDown()) {
        SetFocus();
        m_lastMouse = event.GetPosition();
        if (event.LeftDown() || event.RightDown()) {
            m_dragging = true;
            if (!HasCapture()) CaptureMouse();
        }
        return;
    }
    if (event.ButtonUp()) {
        if (!event.LeftIsDown() && !event.RightIsDown()) {
            m_dragging = false;
            if (HasCapture()) ReleaseMouse();
            if (m_drewCoarse) Refresh(false);
        }
        return;
    }
    if (event.GetWheelRotation() != 0) {
        ZoomBy(m_camera,
               static_cast<double>(event.GetWheelRotation()) / std::max(event.GetWheelDelta(), 1));
        Moving();
        Refresh(false);
        return;
    }
    if (!event.Dragging() || !m_dragging) {
        event.Skip();
        return;
    }
    const wxPoint at = event.GetPosition();
    const double dx = at.x - m_lastMouse.x;
    const double dy = at.y - m_lastMouse.y;
    m_lastMouse = at;
    if (event.RightIsDown() || (event.LeftIsDown() && event.ShiftDown()))
        PanBy(m_camera, dx, dy, GetClientSize().y);
    else
        OrbitBy(m_camera, dx, dy);
    Refresh(false);
}

void ModelCanvas::OnCaptureLost(wxMouseCaptureLostEvent&) {
    m_dragging = false;
    Refresh(false);
}

void ModelCanvas::OnKeyDown(wxKeyEvent& event) {
    constexpr double kStepPixels = 10.0;  // an arrow key turns as a drag of this many pixels
    switch (event.GetKeyCode()) {
        case WXK_HOME:
        case WXK_NUMPAD_HOME:
            Home();
            return;
        case WXK_LEFT:
            OrbitBy(m_camera, -kStepPixels, 0.0);
            break;
        case WXK_RIGHT:
            OrbitBy(m_camera, kStepPixels, 0.0);
            break;
        case WXK_UP:
            OrbitBy(m_camera, 0.0, kStepPixels);
            break;
        case WXK_DOWN:
            OrbitBy(m_camera, 0.0, -kStepPixels);
            break;
        case '+':
        case WXK_NUMPAD_ADD:
        case WXK_PAGEUP:
            ZoomBy(m_camera, 1.0);
            break;
        case '-':
        case WXK_NUMPAD_SUBTRACT:
        case WXK_PAGEDOWN:
            ZoomBy(m_camera, -1.0);
            break;
        default:
            event.Skip();
            return;
    }
    Moving();
    Refresh(false);
}
