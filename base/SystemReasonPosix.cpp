#include "SystemReason.h"

// POSIX codes are errno values, which std::system_category already words and maps.

std::string SystemReason(const std::error_code& error) {
    return error.message();
}

std::error_condition PortableCondition(const std::error_code& error) {
    return error.default_error_condition();
}
