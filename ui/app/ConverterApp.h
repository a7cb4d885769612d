#pragma once

#include <wx/app.h>

// The application: runs the conversion dialog modally as the main window; the program ends
// when the dialog ends, with exit status 0. Nothing is saved, at start-up, at exit or between.
class ConverterApp : public wxApp {
  public:
    // Runs InitInstance. Always returns true: the toolkit would report a start-up that returns
    // false as a failure (a non-zero exit status).
    bool OnInit() override;

    // The dialog has already run and ended inside OnInit: there is no message loop to run.
    // Returns the exit status 0.
    int OnRun() override;

    // Runs the conversion dialog until it ends, then returns false (the application has no
    // loop of its own). Installs the busy cursor for the terrain model, keeps the toolkit's
    // recently-used list untouched and has the toolkit speak Japanese. Files named on the
    // command line (tarnquil FILE..., as a desktop opens files with the program) are loaded as
    // if chosen together in the input chooser, once the dialog is on screen; a relative name is
    // taken from the working folder.
    bool InitInstance();
};

wxDECLARE_APP(ConverterApp);
