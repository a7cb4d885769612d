#pragma once

#include <string>
#include <vector>

// What a run of the converter's command gave: its exit status and what it printed.
struct CommandResult {
    int status;
    std::string out;
    std::string err;
};

// Runs the converter's command in this process with arguments (no program name).
CommandResult Convert(const std::vector<std::string>& arguments);
