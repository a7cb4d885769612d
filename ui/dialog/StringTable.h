#pragma once

#include <string>

// The program's own string table. Returns the UTF-8 text of string id, or an empty string for a
// number the table does not hold (101, IDS_ABOUTBOX, is the only one).
std::string LoadResourceString(int id);
