#include "Wildcards.h"

// The shell has expanded the wildcards already; what is left was quoted, and is a name.
std::vector<std::string> ExpandWildcards(const std::string& input) {
    return {input};
}
