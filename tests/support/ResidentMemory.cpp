/*
 * Scans /proc/self/status for one labelled line and turns its kB figure into bytes, giving 0 when
 * the line is absent.
 */
#include "ResidentMemory.h"

#include <fstream>
#include <string>

long TakePeakResident() {
    long peakKb = 0;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) peakKb = std::stol(line.substr(6));
    }
    // Comes after the read, since it lowers the peak to the present resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
    return peakKb * 1024;
}

long Resident() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) * 1024;
    }
    return 0;
}
