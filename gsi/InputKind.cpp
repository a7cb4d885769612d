/*
 * Compares the leading bytes with fixed signatures; substr clamps, so a short or empty head simply
 * fails to match.
 */
#include "InputKind.h"

InputKind SniffInputKind(std::string_view head) {
    if (head.substr(0, 4) == std::string_view("PK\x03\x04", 4) ||
        head.substr(0, 4) == std::string_view("PK\x05\x06", 4)) {
        return InputKind::Zip;
    }
    // The mark is dropped before the blanks, as its bytes would stop the loop below.
    if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
    while (!head.empty() && (head.front() == ' ' || head.front() == '\t' || head.front() == '\r' ||
                             head.front() == '\n')) {
        head.remove_prefix(1);
    }
    if (head.substr(0, 5) == "<?xml" || head.substr(0, 8) == "<Dataset") return InputKind::Xml;
    return InputKind::Other;
}
