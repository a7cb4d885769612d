/*
 * Gathers the status and the text of both streams into one result.
 */
#include "CommandRun.h"

#include <sstream>

#include "ConvertCommand.h"

CommandResult Convert(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    const int status = RunConvertCommand(arguments, out, err);
    return {status, out.str(), err.str()};
}
