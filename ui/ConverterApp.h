#pragma once

#include <wx/app.h>

// The application: runs the conversion dialog modally as the main window; the program ends
// when the dialog ends, with exit status 0. Nothing is saved, at start-up, at exit or between.
class ConverterApp : public wxApp {
  public:
    // Accepts no command line and starts nothing; the work is in OnRun.
    bool OnInit() override;

    // Runs InitInstance and returns the exit status 0 instead of entering a message loop.
    int OnRun() override;

    // Runs the conversion dialog until it ends, then returns false (the application has no
    // loop of its own). Installs the busy cursor for the terrain model and keeps the
    // toolkit's recently-used list untouched.
    bool InitInstance();
};

wxDECLARE_APP(ConverterApp);
