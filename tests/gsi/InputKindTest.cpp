#include "InputKind.h"

#include <gtest/gtest.h>

#include <string>

#include "GsiTestFiles.h"

namespace {

TEST(SniffInputKind, TellsKindsByTheirFirstBytes) {
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<Dataset>";
    const std::string mesh = "52395019950401199809010 10  1";
    const struct {
        std::string head;
        InputKind kind;
    } cases[] = {
        {"<?xml version=\"1.0\"?>", InputKind::Xml},
        {"\xEF\xBB\xBF\r\n <Dataset xmlns=", InputKind::Xml},
        {std::string("PK\x03\x04", 4), InputKind::Zip},
        {std::string("PK\x05\x06", 4), InputKind::Zip},
        {mesh, InputKind::Other},
        {"", InputKind::Other},
        {"<html>", InputKind::Other},
        // UTF-16 in both byte orders, with and without a byte order mark.
        {Utf16(declaration, false, true), InputKind::Xml},
        {Utf16(declaration, true, true), InputKind::Xml},
        {Utf16(declaration, false, false), InputKind::Xml},
        {Utf16(declaration, true, false), InputKind::Xml},
        {Utf16("\r\n<Dataset>", true, true), InputKind::Xml},
        // Cut to the sniffed length, a declaration is still whole in UTF-16.
        {Utf16(declaration, true, true).substr(0, kSniffBytes), InputKind::Xml},
        // UTF-16 of something else, and bytes that only begin like it.
        {Utf16(mesh, false, true), InputKind::Other},
        {Utf16("<html>", true, false), InputKind::Other},
        {std::string("\xFF\xFE<\0h\0", 6), InputKind::Other},
        {std::string("<\0", 2), InputKind::Other},
    };
    for (const auto& c : cases) EXPECT_EQ(SniffInputKind(c.head), c.kind) << c.head;
}

}  // namespace
