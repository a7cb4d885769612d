/*
 * Reads a file into one string, in binary mode so that line ends stay unconverted.
 */
#include "TestFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}
