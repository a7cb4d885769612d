/*
 * Shows the dialog modally during OnInit, which drops InitInstance's false and returns true, so
 * that the toolkit goes on to OnRun for the exit status.
 */
#include "ConverterApp.h"

#include "ConverterDialog.h"
#include "GtkSettings.h"
#include "ToolkitLanguage.h"

bool ConverterApp::OnInit() {
    InitInstance();
    return true;
}

int ConverterApp::OnRun() {
    return 0;
}

bool ConverterApp::InitInstance() {
    DisableRecentFiles();
    UseJapaneseToolkitTexts();
    {
        ConverterDialog dlg;
        if (dlg.IsBuilt()) {
            SetTopWindow(&dlg);
            dlg.ShowModal();
            SetTopWindow(nullptr);
        }
    }
    return false;
}
