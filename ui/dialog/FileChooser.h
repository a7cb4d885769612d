#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "OutputFormat.h"

class wxWindow;
class wxString;

// What one file chooser is asked to show.
struct FileChooserRequest {
    bool save = false;  // a save chooser (asks before replacing a file) or an open chooser
    std::string title;  // UTF-8
    std::vector<std::pair<std::string, std::string>>
        filters;                // description, pattern; first selected
    std::string initialName;    // proposed file name, empty for none
    std::string initialFolder;  // the folder the chooser opens in (UTF-8), empty for the default
    bool multiple = false;      // an open chooser in which several files may be chosen at once
    // A save chooser's name as the filter at index is selected: called with the name in the
    // chooser whenever the user selects another filter, the chooser then shows what it
    // returns. Empty: the name stays as typed.
    std::function<std::string(const std::string& name, int filter)> nameForFilter;
    // The filter selected when the chooser opens.
    int initialFilter = 0;
    // A save chooser's filter for a name typed: called as the user types, the chooser then
    // selects the filter it returns; -1 leaves the filter as it is. Empty: the filter stays.
    std::function<int(const std::string& name)> filterForName;
};

// The save chooser's last filter, "すべてのファイル": the name's extension decides the format.
constexpr int kEveryFileFilter = 6;

// The choosers of the conversion dialog and its preview.
FileChooserRequest InputChooserRequest();
FileChooserRequest TextureChooserRequest();
// The preview's chooser of a height ramp file for the glb's 段彩 (tarnquil-convert --colors=RAMP).
FileChooserRequest RampChooserRequest();
// The save chooser of a model: opens in folder with proposedName under the filter of format
// (the name's extension that format's), and as the user selects another format's filter the
// name takes that format's extension (NameWithFormatExtension); under "すべてのファイル" it
// stays. A name typed with an extension the program knows selects that format's filter.
FileChooserRequest OutputChooserRequest(const std::string& proposedName,
                                        const std::string& folder = std::string(),
                                        OutputFormat format = OutputFormat::Vrml);

// The format and the file a save chooser's answer asks for: a name whose extension the
// program knows is written in that format as it is; one without takes the format of the
// filter selected (filter) and its extension (NameWithFormatExtension); under "すべてのファイル"
// (or any other index) it is VRML, as typed.
struct ChosenOutput {
    OutputFormat format = OutputFormat::Vrml;
    std::string path;
};
ChosenOutput OutputOfChoice(const std::string& path, int filter);

// The point where the dialog asks for a path. Tests install their own to answer without a
// window; the program uses the platform's file dialog.
class FileChooser {
  public:
    virtual ~FileChooser() = default;
    // Shows the chooser over parent. Returns true and sets path (UTF-8, full path) when the user
    // confirmed a file; returns false and leaves path alone when the user cancelled.
    virtual bool Choose(wxWindow* parent, const FileChooserRequest& request, std::string& path) = 0;
    // Shows an open chooser in which several files may be chosen (request.multiple). Returns
    // true and sets paths (UTF-8, full paths, at least one, in the order given) when the user
    // confirmed; returns false and leaves paths alone when the user cancelled. Without an
    // override it asks Choose for one file.
    virtual bool ChooseMany(wxWindow* parent, const FileChooserRequest& request,
                            std::vector<std::string>& paths);
    // The index of the filter that was selected when the last Choose confirmed a file.
    virtual int ChosenFilter() const = 0;
};

// The platform's standard file dialog (wxFileDialog): opens in the request's folder, with no
// default extension of its own; a save chooser renames as its request says when the filter
// changes, where the platform tells of that (GTK).
class PlatformFileChooser : public FileChooser {
  public:
    bool Choose(wxWindow* parent, const FileChooserRequest& request, std::string& path) override;
    bool ChooseMany(wxWindow* parent, const FileChooserRequest& request,
                    std::vector<std::string>& paths) override;
    int ChosenFilter() const override { return m_chosenFilter; }

  private:
    int m_chosenFilter = 0;
};

// A pattern that matches as Windows matches file names, for a toolkit whose own matching is
// case-sensitive: every letter becomes a bracket of both cases ("*.?em" gives "*.?[eE][mM]"),
// and "*.*", which on Windows also matches names without a full stop, becomes "*".
std::string CaseInsensitivePattern(std::string_view pattern);

// The wildcard string of request for wxFileDialog ("description|pattern|..."), with the
// patterns made case-insensitive where the toolkit needs it (GTK).
wxString ChooserWildcard(const FileChooserRequest& request);
