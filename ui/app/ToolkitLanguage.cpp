#include "ToolkitLanguage.h"

#include <wx/translation.h>

bool UseJapaneseToolkitTexts() {
    // wxTranslations, unlike wxLocale, never calls setlocale: a decimal comma of the user's
    // locale cannot reach a number this way.
    auto* translations = new wxTranslations;
    translations->SetLanguage(wxLANGUAGE_JAPANESE);
    const bool found = translations->AddStdCatalog();
    wxTranslations::Set(translations);  // takes ownership
    return found;
}
