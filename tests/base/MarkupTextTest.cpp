#include "MarkupText.h"

#include <gtest/gtest.h>

namespace {

// Whatever a name holds, it stays text of the document it is put into.
TEST(MarkupText, EscapesWhatMarkupReadsAndLeavesOutControls) {
    const struct {
        std::string text;
        const char* escaped;
    } cases[] = {
        {"a<b>&\"c\"", "a&lt;b&gt;&amp;&quot;c&quot;"},
        {"it's", "it&apos;s"},
        {"&amp;", "&amp;amp;"},
        {"地形 1", "地形 1"},
        {"tab\tline\ncr\r", "tab\tline\ncr\r"},
        {std::string("nul\0bel\aesc\x1b", 12), "nulbelesc"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MarkupEscaped(c.text), c.escaped) << c.text;
}

}  // namespace
