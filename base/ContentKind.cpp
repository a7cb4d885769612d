#include "ContentKind.h"

#include <string>

#include "XmlSpace.h"

namespace {

bool StartsXml(std::string_view text) {
    while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
    return text.substr(0, 5) == "<?xml" || text.substr(0, 8) == "<Dataset";
}

// The ASCII characters at the start of UTF-16 text (high byte first when bigEndian), up to
// the first character that is not ASCII: the markup that tells XML is all ASCII.
std::string AsciiOfUtf16(std::string_view bytes, bool bigEndian) {
    std::string ascii;
    for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
        const char high = bigEndian ? bytes[k] : bytes[k + 1];
        const char low = bigEndian ? bytes[k + 1] : bytes[k];
        if (high != 0 || (low & 0x80) != 0) break;
        ascii += low;
    }
    return ascii;
}

}  // namespace

ContentKind ContentKindOf(std::string_view head) {
    head = head.substr(0, kContentKindBytes);
    if (head.substr(0, 4) == std::string_view("PK\x03\x04", 4) ||
        head.substr(0, 4) == std::string_view("PK\x05\x06", 4)) {
        return ContentKind::Zip;
    }
    // The byte order, then 42 in it; 43 for the large form.
    if (head.substr(0, 4) == std::string_view("II*\0", 4) ||
        head.substr(0, 4) == std::string_view("MM\0*", 4) ||
        head.substr(0, 4) == std::string_view("II+\0", 4) ||
        head.substr(0, 4) == std::string_view("MM\0+", 4)) {
        return ContentKind::Tiff;
    }
    if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF") {
        return StartsXml(AsciiOfUtf16(head.substr(2), head[0] == '\xFE')) ? ContentKind::Xml
                                                                          : ContentKind::Other;
    }
    // Without a byte order mark, UTF-16 XML starts with "<" and a zero byte on one side.
    if (head.substr(0, 2) == std::string_view("<\0", 2) ||
        head.substr(0, 2) == std::string_view("\0<", 2)) {
        return StartsXml(AsciiOfUtf16(head, head[0] == '\0')) ? ContentKind::Xml
                                                              : ContentKind::Other;
    }
    if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
    return StartsXml(head) ? ContentKind::Xml : ContentKind::Other;
}
