#pragma once

#include <string>

// Lets the platform's own dialogs (GTK's file chooser, its messages, its question before a
// file is replaced) speak the language of the user's locale, as they do in every other
// program: the locale's messages category alone is taken from the environment, so that the
// C library's numbers (LC_NUMERIC) stay as they were and a decimal comma never reaches a file.
// Returns the messages locale now in force ("ja_JP.UTF-8"), empty where the platform has no
// such category (Windows' dialogs follow the system's language by themselves). Call once,
// before any window is built.
std::string UseUserLocaleForMessages();
