#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxDialog;
class wxWindow;

// The dialog templates travel inside the executable, so the program finds them wherever it is
// started from. A template lays out its dialog in dialog units of the dialog's own font
// (9 point "ＭＳ Ｐゴシック"; where a system lacks it, IPA P Gothic, which Linux has as IPAPGothic
// and a Japanese Windows or Wine lists as "IPA Pゴシック": its Japanese texts fit the template's
// controls as they do in "ＭＳ Ｐゴシック", where a default face cuts them off or has no glyphs).

// Loads the embedded templates into the toolkit's resource system. Returns false when a
// template does not parse. Safe to call again; later calls do nothing.
bool LoadDialogTemplates();

// Builds dialog (constructed but not created) from template name (e.g. "IDD_CONVERT_DIALOG")
// over parent, then gives it the client size of the template converted with the dialog's own
// font (the resource loader sizes the dialog before its font is set) and gives each slider and
// check box at least the height its toolkit needs to draw it, keeping its vertical centre.
// Returns false when the template is missing or the dialog could not be created.
bool CreateDialogFromTemplate(wxDialog* dialog, wxWindow* parent, const char* name);

// The client size of template name in dialog units; (0, 0) for an unknown name.
wxSize TemplateClientSize(const char* name);

// The face the templates' dialogs are drawn in: the first of their faces the system lists, or
// empty when it lists none. For windows of Japanese text made without a template (the help's
// pages), whose default face may have no Japanese glyphs either.
wxString DialogFaceName();
