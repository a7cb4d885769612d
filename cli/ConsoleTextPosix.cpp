#include "ConsoleText.h"

#include <iostream>

// Terminals here take the bytes they are given in the locale's encoding, UTF-8 nowadays.
std::ostream& StandardOutput() {
    return std::cout;
}

std::ostream& StandardError() {
    return std::cerr;
}
