// The program's entry point: the toolkit's start-up constructs the one ConverterApp.
#include "ConverterApp.h"

wxIMPLEMENT_APP(ConverterApp);
