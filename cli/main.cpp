// tarnquil-convert: the command-line front of the converter.
#include <iostream>
#include <string>
#include <vector>

#include "ConvertCommand.h"
#include "Terminal.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return RunConvertCommand(arguments, std::cout, std::cerr, StandardErrorIsTerminal());
}
