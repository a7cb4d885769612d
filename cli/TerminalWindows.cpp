#include "Terminal.h"

#include <io.h>
#include <windows.h>

#include <cstdio>

bool StandardErrorIsTerminal() {
    // _isatty is true for any character device (NUL too); only a console has a mode.
    DWORD mode = 0;
    return _isatty(_fileno(stderr)) != 0 && GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode);
}
