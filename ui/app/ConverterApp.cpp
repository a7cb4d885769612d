/*
 * Runs the whole program as one modal dialog from within OnInit; the locale and toolkit texts are
 * set before the dialog is built.
 */
#include "ConverterApp.h"

#include <string>
#include <vector>

#include <wx/filename.h>

#include "ConverterDialog.h"
#include "GtkSettings.h"
#include "MessageLocale.h"
#include "ToolkitLanguage.h"

bool ConverterApp::OnInit() {
    // The false from InitInstance is dropped, because returning it here would tell wxWidgets that
    // startup failed.
    InitInstance();
    return true;
}

// The dialog has already closed, so no main loop is started.
int ConverterApp::OnRun() {
    return 0;
}

bool ConverterApp::InitInstance() {
    DisableRecentFiles();
    UseUserLocaleForMessages();
    UseJapaneseToolkitTexts();
    std::vector<std::string> inputs;
    for (int k = 1; k < argc; ++k) {
        wxFileName name(argv[k]);
        name.MakeAbsolute();
        inputs.push_back(name.GetFullPath().utf8_string());
    }
    {
        ConverterDialog dlg;
        if (dlg.IsBuilt()) {
            SetTopWindow(&dlg);
            // Loaded from inside the dialog's run: the window is shown first, the wait cursor
            // over it.
            if (!inputs.empty()) dlg.CallAfter([&dlg, inputs] { dlg.LoadInputs(inputs); });
            dlg.ShowModal();
            SetTopWindow(nullptr);
        }
    }
    return false;
}
