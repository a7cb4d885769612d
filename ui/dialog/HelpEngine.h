#pragma once

#include <memory>
#include <string>

class wxWindow;
class wxHtmlHelpController;
class ToolWindow;

// The program's help: a book beside the executable, named after it with the extension ".htb".
// The seam lets tests see which context was asked for without opening a help window.
class HelpEngine {
  public:
    virtual ~HelpEngine() = default;
    // Shows the help page of context (0x20000 plus a template number). Returns false when the
    // help could not be shown (no book, no such page).
    virtual bool ShowContext(wxWindow* parent, int context) = 0;
    // The path of the book when it is missing altogether, else empty: a program started from
    // inside its zip runs without the files beside it, and its user is told so apart from a
    // book that does not open.
    virtual std::string MissingBook() const { return {}; }
};

// The narrowest the help viewer opens at: its contents beside a page whose lines all fit.
constexpr int kHelpMinWidth = 640;

// Path of the help book: the executable's path with its extension replaced by ".htb".
std::string HelpBookPath();

// A wxHtmlHelp book, by default the one beside the executable, shown in a viewer window of its
// own. The book is opened on the first request; a book that is missing or does not open makes
// every request fail.
//
// The viewer is a tool window (ToolWindow.h): it takes its own input even while the dialog that
// asked runs modally, its keys never reach that dialog, and it opens beside it, at least
// kHelpMinWidth pixels wide. A later request shows the page in the same viewer and brings it to
// the front. Closing it (close box, Escape) hides it until the next request.
class HtmlHelpEngine : public HelpEngine {
  public:
    explicit HtmlHelpEngine(std::string bookPath = HelpBookPath());
    ~HtmlHelpEngine() override;
    bool ShowContext(wxWindow* parent, int context) override;
    std::string MissingBook() const override;

    // The viewer window once a request has built it, shown or hidden; null before that.
    ToolWindow* Viewer() const { return m_viewer; }

  private:
    bool OpenBook();

    std::string m_bookPath;
    ToolWindow* m_viewer = nullptr;  // owned by the toolkit; null once it is destroyed
    std::unique_ptr<wxHtmlHelpController> m_controller;
    bool m_bookAdded = false;
};

// The title of the program's message boxes: the executable's file name without extension.
std::string ApplicationTitle();

// The engine that ShowHelp uses. null restores the built-in HtmlHelpEngine. engine must outlive
// its installation.
void SetHelpEngine(HelpEngine* engine);

// Asks the engine for context; when it fails, tells the user in a message box over parent,
// titled with ApplicationTitle(): HelpBookMissingMessage when the book is missing, else
// "ﾍﾙﾌﾟの起動に失敗しました。".
void ShowHelp(wxWindow* parent, int context);

// The text of that message box when the book does not open or lacks the page.
extern const char* const kHelpFailedMessage;

// The text of that message box when the book at bookPath is missing: that the help file is not
// beside the program, and that a program started inside its zip must be extracted with it.
std::string HelpBookMissingMessage(const std::string& bookPath);
