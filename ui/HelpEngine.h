#pragma once

#include <memory>
#include <string>

class wxWindow;
class wxFrame;
class wxHtmlHelpController;

// The program's help: a book beside the executable, named after it with the extension ".htb".
// The seam lets tests see which context was asked for without opening a help window.
class HelpEngine {
  public:
    virtual ~HelpEngine() = default;
    // Shows the help page of context (0x20000 plus a template number). Returns false when the
    // help could not be shown (no book, no such page).
    virtual bool ShowContext(wxWindow* parent, int context) = 0;
};

// Path of the help book: the executable's path with its extension replaced by ".htb".
std::string HelpBookPath();

// A wxHtmlHelp book, by default the one beside the executable, shown in a viewer window of its
// own. The book is opened on the first request; a book that is missing or does not open makes
// every request fail.
//
// The viewer is modeless: it has no owner, takes its own input even while a modal dialog runs
// (see ModelessWindow.h), and its keys never reach the dialog that asked. It opens beside the
// asking window (HelpPlacement.h); a later request shows the page in the same viewer and raises
// it. Closing it (close box, Escape) hides it until the next request.
class HtmlHelpEngine : public HelpEngine {
  public:
    explicit HtmlHelpEngine(std::string bookPath = HelpBookPath());
    ~HtmlHelpEngine() override;
    bool ShowContext(wxWindow* parent, int context) override;

    // The viewer window once a request has built it, shown or hidden; null before that.
    wxFrame* Viewer() const { return m_viewer; }

  private:
    bool OpenBook();

    std::string m_bookPath;
    wxFrame* m_viewer = nullptr;  // owned by the toolkit; null once it is destroyed
    std::unique_ptr<wxHtmlHelpController> m_controller;
    bool m_bookAdded = false;
};

// The title of the program's message boxes: the executable's file name without extension.
std::string ApplicationTitle();

// The engine that ShowHelp uses. null restores the built-in HtmlHelpEngine. engine must outlive
// its installation.
void SetHelpEngine(HelpEngine* engine);

// Asks the engine for context; when it fails, tells the user in a message box over parent
// ("ﾍﾙﾌﾟの起動に失敗しました。", titled with ApplicationTitle()).
void ShowHelp(wxWindow* parent, int context);

// The text of that message box.
extern const char* const kHelpFailedMessage;
