/*
 * Looks up program text by number; an unknown number gives an empty string.
 */
#include "StringTable.h"

#include "Resource.h"
#include "Version.h"

std::string LoadResourceString(int id) {
    if (id == IDS_ABOUTBOX) return TARNQUIL_ABOUT_MENU_TEXT;
    return std::string();
}
