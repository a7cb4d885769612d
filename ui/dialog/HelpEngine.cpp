#include "HelpEngine.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/module.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

#include "AppIcon.h"
#include "DialogTemplates.h"
#include "ToolWindow.h"

const char* const kHelpFailedMessage = "ﾍﾙﾌﾟの起動に失敗しました。";

namespace {

HelpEngine* installedEngine = nullptr;

// Built on first use and kept while the toolkit lives: the help window outlives the request.
// It must go before the toolkit does, so a module of the toolkit's own shutdown deletes it.
std::unique_ptr<HtmlHelpEngine> builtInEngine;

class HelpEngineModule : public wxModule {
  public:
    bool OnInit() override { return true; }
    void OnExit() override { builtInEngine.reset(); }

  private:
    wxDECLARE_DYNAMIC_CLASS(HelpEngineModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(HelpEngineModule, wxModule);

// The viewer's size when the screen has the room.
constexpr int kViewerWidth = 720;
constexpr int kViewerHeight = 560;

// The controller, building its help window into the viewer (embedded: it then runs no loop of
// its own, where its own frame would grab the input while a modal dialog runs). The help window
// fills the viewer, and the caption and status line follow the page, in the toolkit's words,
// from the first page on.
class ViewerController : public wxHtmlHelpController {
  public:
    explicit ViewerController(wxFrame* viewer)
        : wxHtmlHelpController(wxHF_DEFAULT_STYLE | wxHF_EMBEDDED, viewer), m_viewer(viewer) {}

  protected:
    wxWindow* CreateHelpWindow() override {
        const bool fresh = GetHelpWindow() == nullptr;
        wxWindow* window = wxHtmlHelpController::CreateHelpWindow();
        if (fresh && GetHelpWindow()) {
            GetHelpWindow()->GetHtmlWindow()->SetRelatedFrame(m_viewer, _("Help: %s"));
            GetHelpWindow()->GetHtmlWindow()->SetRelatedStatusBar(0);
            // The pages in the dialogs' face: the toolkit's default one (Tahoma under Wine)
            // shows Japanese as boxes where the system links no Japanese font to it.
            const wxString face = DialogFaceName();
            if (!face.empty()) GetHelpWindow()->GetHtmlWindow()->SetStandardFonts(-1, face);
            m_viewer->SendSizeEvent();
        }
        return window;
    }

  private:
    wxFrame* m_viewer;
};

HelpEngine& CurrentHelpEngine() {
    if (installedEngine) return *installedEngine;
    if (!builtInEngine) builtInEngine = std::make_unique<HtmlHelpEngine>();
    return *builtInEngine;
}

}  // namespace

HtmlHelpEngine::HtmlHelpEngine(std::string bookPath) : m_bookPath(std::move(bookPath)) {}

HtmlHelpEngine::~HtmlHelpEngine() {
    // The viewer's pages belong to the controller: the viewer must go first.
    delete m_viewer;
}

// Builds the viewer and its controller and opens the book; returns whether the book opened.
bool HtmlHelpEngine::OpenBook() {
    // A book is a zip archive: its pages are read through the file system's archive handler.
    static bool archivesReadable = false;
    if (!archivesReadable) {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        archivesReadable = true;
    }
    const wxString book = wxString::FromUTF8(m_bookPath);
    if (!wxFileName::FileExists(book)) return false;

    // The viewer has no owner: an owned window would hand its keys and commands on to the
    // dialog that owns it (Return would move that dialog's focus instead of searching).
    m_viewer = new ToolWindow(_("Help"), wxSize(kViewerWidth, kViewerHeight), kHelpMinWidth);
    m_viewer->SetIcons(MainFrameIcons());
    m_viewer->CreateStatusBar();
    m_viewer->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == m_viewer) m_viewer = nullptr;
        event.Skip();
    });
    m_controller = std::make_unique<ViewerController>(m_viewer);
    m_bookAdded = m_controller->AddBook(wxFileName(book), false);
    return m_bookAdded;
}

bool HtmlHelpEngine::ShowContext(wxWindow* parent, int context) {
    // A book that does not open or lacks the page is reported by the caller's one message, not
    // by the toolkit's log window on top of it.
    wxLogNull quiet;
    if (!m_viewer) {
        // Never built, or destroyed with its help window: the controller starts afresh too.
        m_controller.reset();
        m_bookAdded = false;
        if (!OpenBook()) return false;
    }
    if (!m_bookAdded || !m_controller->Display(context)) return false;

    m_viewer->ShowBeside(parent);
    return true;
}

std::string HtmlHelpEngine::MissingBook() const {
    return wxFileName::FileExists(wxString::FromUTF8(m_bookPath)) ? std::string() : m_bookPath;
}

std::string HelpBookPath() {
    wxFileName path(wxStandardPaths::Get().GetExecutablePath());
    path.SetExt("htb");
    return path.GetFullPath().utf8_string();
}

std::string ApplicationTitle() {
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetName().utf8_string();
}

void SetHelpEngine(HelpEngine* engine) {
    installedEngine = engine;
}

std::string HelpBookMissingMessage(const std::string& bookPath) {
    const wxString book = wxFileName(wxString::FromUTF8(bookPath)).GetFullName();
    const wxString program = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetFullName();
    return (wxString::FromUTF8("ヘルプファイル ") + book + wxString::FromUTF8(" が ") + program +
            wxString::FromUTF8(" と同じフォルダーにありません。\n\nzip ファイルの中から起動したとき"
                               "は、zip ファイルをすべて展開してから、展開したフォルダーの ") +
            program + wxString::FromUTF8(" を起動してください。"))
        .utf8_string();
}

void ShowHelp(wxWindow* parent, int context) {
    HelpEngine& engine = CurrentHelpEngine();
    if (engine.ShowContext(parent, context)) return;
    const std::string missing = engine.MissingBook();
    const std::string message =
        missing.empty() ? std::string(kHelpFailedMessage) : HelpBookMissingMessage(missing);
    wxMessageBox(wxString::FromUTF8(message), wxString::FromUTF8(ApplicationTitle()),
                 wxOK | wxICON_EXCLAMATION, parent);
}
