// tarnquil-convert: the command-line front of the converter.
#include <string>
#include <vector>

#include "ConsoleText.h"
#include "ConvertCommand.h"
#include "Terminal.h"

// Hands the arguments after the program name to the command, so argc must be at least 1, and
// returns its status.
int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return RunConvertCommand(arguments, StandardOutput(), StandardError(),
                             StandardErrorIsTerminal());
}
