// The program's entry point: --version is answered before the toolkit starts, so it needs no
// display; anything else goes to the toolkit's start-up, which constructs the one ConverterApp.
#include <cstdio>
#include <cstring>

#include "ConverterApp.h"
#include "Version.h"

wxIMPLEMENT_APP_NO_MAIN(ConverterApp);

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("tarnquil " TARNQUIL_VERSION_TEXT);
        return 0;
    }
    return wxEntry(argc, argv);
}
