#include "HelpEngine.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/log.h>
#include <wx/module.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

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

HelpEngine& CurrentHelpEngine() {
    if (installedEngine) return *installedEngine;
    if (!builtInEngine) builtInEngine = std::make_unique<HtmlHelpEngine>();
    return *builtInEngine;
}

}  // namespace

HtmlHelpEngine::HtmlHelpEngine(std::string bookPath) : m_bookPath(std::move(bookPath)) {}
HtmlHelpEngine::~HtmlHelpEngine() = default;

bool HtmlHelpEngine::ShowContext(wxWindow* parent, int context) {
    // A book that does not open or lacks the page is reported by the caller's one message, not
    // by the toolkit's log window on top of it.
    wxLogNull quiet;
    if (!m_controller) {
        // A book is a zip archive: its pages are read through the file system's archive handler.
        static bool archivesReadable = false;
        if (!archivesReadable) {
            wxFileSystem::AddHandler(new wxArchiveFSHandler);
            archivesReadable = true;
        }
        const wxString book = wxString::FromUTF8(m_bookPath);
        if (!wxFileName::FileExists(book)) return false;
        m_controller = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE, parent);
        m_bookAdded = m_controller->AddBook(wxFileName(book), false);
    }
    if (!m_bookAdded) return false;
    return m_controller->Display(context);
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

void ShowHelp(wxWindow* parent, int context) {
    if (CurrentHelpEngine().ShowContext(parent, context)) return;
    wxMessageBox(wxString::FromUTF8(kHelpFailedMessage), wxString::FromUTF8(ApplicationTitle()),
                 wxOK | wxICON_EXCLAMATION, parent);
}
