#include "DialogTemplates.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/fontenum.h>
#include <wx/mstream.h>
#include <wx/slider.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "AppIcon.h"
#include "EmbeddedTemplates.h"
#include "Version.h"

namespace {

std::map<std::string, wxSize> templateSizes;
bool templatesLoaded = false;

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Reads "w,hd" into a size; anything else gives (0, 0).
wxSize ParseDialogUnitSize(const wxString& text) {
    long width = 0;
    long height = 0;
    const wxString values = text.BeforeLast('d');
    if (!text.EndsWith("d") || !values.BeforeFirst(',').ToLong(&width) ||
        !values.AfterFirst(',').ToLong(&height))
        return wxSize(0, 0);
    return wxSize(static_cast<int>(width), static_cast<int>(height));
}

// The face of every dialog: the first of these the system lists. "ＭＳ Ｐゴシック" under its
// Japanese or its English name, else IPA P Gothic under its Linux or its Japanese name (a
// Japanese Windows and Wine list the latter), whose texts fit the templates' controls as those
// of "ＭＳ Ｐゴシック" do.
constexpr char kDialogFaces[] = "ＭＳ Ｐゴシック,MS PGothic,IPAPGothic,IPA Pゴシック";

bool LoadTemplate(std::string text) {
    // The About box shows the version data, which lives in one place for every platform.
    ReplaceAll(text, "@ABOUT_VERSION@", TARNQUIL_ABOUT_VERSION_TEXT);
    ReplaceAll(text, "@ABOUT_COPYRIGHT@", TARNQUIL_ABOUT_COPYRIGHT_TEXT);
    ReplaceAll(text, "@DIALOG_FACES@", kDialogFaces);
    wxMemoryInputStream stream(text.data(), text.size());
    auto document = std::make_unique<wxXmlDocument>();
    if (!document->Load(stream, "UTF-8") || !document->GetRoot()) return false;
    for (wxXmlNode* object = document->GetRoot()->GetChildren(); object;
         object = object->GetNext()) {
        if (object->GetType() != wxXML_ELEMENT_NODE || object->GetName() != "object") continue;
        for (wxXmlNode* param = object->GetChildren(); param; param = param->GetNext()) {
            if (param->GetName() == "size")
                templateSizes[object->GetAttribute("name").utf8_string()] =
                    ParseDialogUnitSize(param->GetNodeContent());
        }
    }
    return wxXmlResource::Get()->LoadDocument(document.release());
}

}  // namespace

bool LoadDialogTemplates() {
    if (templatesLoaded) return true;
    RegisterMainFrameArt();
    wxXmlResource::Get()->InitAllHandlers();
    templatesLoaded = LoadTemplate(kAboutTemplateText) && LoadTemplate(kConvertTemplateText);
    return templatesLoaded;
}

wxString DialogFaceName() {
    const wxArrayString faces = wxSplit(wxString::FromUTF8(kDialogFaces), ',', '\0');
    for (const wxString& face : faces)
        if (wxFontEnumerator::IsValidFacename(face)) return face;
    return wxString();
}

wxSize TemplateClientSize(const char* name) {
    const auto found = templateSizes.find(name);
    return found == templateSizes.end() ? wxSize(0, 0) : found->second;
}

bool CreateDialogFromTemplate(wxDialog* dialog, wxWindow* parent, const char* name) {
    if (!LoadDialogTemplates()) return false;
    if (!wxXmlResource::Get()->LoadDialog(dialog, parent, name)) return false;
    dialog->SetClientSize(dialog->ConvertDialogToPixels(TemplateClientSize(name)));
    // GTK draws nothing of a slider, and complains of a check box, lower than it needs.
    for (wxWindow* child : dialog->GetChildren()) {
        if (!dynamic_cast<wxSlider*>(child) && !dynamic_cast<wxCheckBox*>(child)) continue;
        const wxRect rect = child->GetRect();
        const int needed = child->GetBestSize().GetHeight();
        if (rect.height >= needed) continue;
        child->SetSize(rect.x, rect.y + rect.height / 2 - needed / 2, rect.width, needed);
    }
    return true;
}
