#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "OutputFormat.h"

// tarnquil-convert: converts elevation mesh files to model files (VRML, glTF, STL) through the same
// steps the dialog takes (load, surface normals, the dialog's text rules for every setting, the
// same writer), so both write the same file for the same settings.

// Runs the command with the arguments that follow the program name. Usage, the version and
// --info's facts go to out; one line per written file and every error message go to err, and
// with showProgress each load's progress too (TermProgress). Returns the exit status: 0 when
// every file was written (or, with --info, every input estimated), 1 when an input could not
// be converted (the others are still tried), 2 for a usage error (nothing is converted).
int RunConvertCommand(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err, bool showProgress = false);

// The output path proposed for an input path: its folder, its file name without the
// extension (from the last full stop of the final component on), then the format's extension.
// "maps/a.b.mem" gives "maps/a.b.wrl"; "a" gives "a.wrl", or "a.stl" for STL; a folder
// named with separators after it is named by its own name ("tiles/dem_png/" gives
// "tiles/dem_png.wrl").
std::string DefaultOutputPath(const std::string& input, OutputFormat format = OutputFormat::Vrml);
