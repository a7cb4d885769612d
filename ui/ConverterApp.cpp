#include "ConverterApp.h"

#include "BusyCursor.h"
#include "ConverterDialog.h"
#include "GtkSettings.h"

bool ConverterApp::OnInit() {
    InitInstance();
    return true;
}

int ConverterApp::OnRun() {
    return 0;
}

bool ConverterApp::InitInstance() {
    InstallBusyCursorHook();
    DisableRecentFiles();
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
