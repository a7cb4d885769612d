/*
 * Converts UTF-8 strings to a null-terminated wide argv, program path first, and runs it through
 * wxExecute.
 */
#include "ConverterProgram.h"

#include <wx/string.h>
#include <wx/utils.h>

int RunConverterProgram(const std::vector<std::string>& arguments) {
    std::vector<wxString> texts{wxString::FromUTF8(TARNQUIL_CONVERT_PROGRAM)};
    for (const std::string& argument : arguments) texts.push_back(wxString::FromUTF8(argument));
    // Borrows from texts, so texts must be complete first: a later push_back could reallocate and
    // leave these pointers dangling.
    std::vector<const wchar_t*> argv;
    for (const wxString& text : texts) argv.push_back(text.wc_str());
    argv.push_back(nullptr);
    return static_cast<int>(wxExecute(argv.data(), wxEXEC_SYNC | wxEXEC_NOEVENTS));
}
