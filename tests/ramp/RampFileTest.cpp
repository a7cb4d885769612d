/*
 * Feeds short colour ramp texts held in memory to ParseColourRamp, with no file on disk. One test
 * checks the stops and no-data colour of a text that mixes the accepted spellings; the other two
 * run tables of bad texts and compare the refusal's exact wording. Each result is asserted as read
 * or refused before its ramp or Failure() is used.
 */
#include "RampFile.h"

#include <gtest/gtest.h>

#include <string>

TEST(RampFile, ReadsWhatGdaldemReads) {
    // Separators may be spaces, tabs, commas or colons, also mixed with blanks. A fifth field,
    // such as the 255 after "-10.5 : 1 : 2 : 3", is accepted but leaves no trace in the stop.
    const std::string text =
        "\xEF\xBB\xBF# a comment, then a blank line\r\n"
        "\r\n"
        "3776 255 255 255\r\n"
        "0,0,128,0\n"
        "50%\t200\t150\t100\n"
        "  -10.5 : 1 : 2 : 3 : 255\n"
        "+12 4 5 6\n"
        "nv 0 0 255\n"
        "1e2 7 8 9";  // no line end at the end
    const Result<ColourRamp> ramp = ParseColourRamp(text);
    ASSERT_TRUE(ramp.Ok()) << ramp.Failure().text;
    // The stops are expected in the order of the text, 3776 first, since parsing does not sort
    // them. The nv line is missing here because it fills noData instead of adding a stop.
    const struct {
        double height;
        bool percent;
        Rgb colour;
    } expected[] = {
        {3776.0, false, {255, 255, 255}}, {0.0, false, {0, 128, 0}}, {50.0, true, {200, 150, 100}},
        {-10.5, false, {1, 2, 3}},        {12.0, false, {4, 5, 6}},  {100.0, false, {7, 8, 9}},
    };
    // Must stop the test on a mismatch, as the loop below indexes expected by the ramp's own size.
    ASSERT_EQ(ramp->stops.size(), std::size(expected));
    for (size_t i = 0; i < ramp->stops.size(); ++i) {
        EXPECT_EQ(ramp->stops[i].height, expected[i].height) << i;
        EXPECT_EQ(ramp->stops[i].percent, expected[i].percent) << i;
        EXPECT_EQ(ramp->stops[i].colour, expected[i].colour) << i;
    }
    ASSERT_TRUE(ramp->noData.has_value());
    EXPECT_EQ(*ramp->noData, (Rgb{0, 0, 255}));
}

TEST(RampFile, RefusesBadLinesNamingTheFirst) {
    const struct {
        const char* text;
        const char* message;
        const char* line;
    } cases[] = {
        {"0 0 0 0\n100 white\n",
         "line 2: expected a height and three colour values 0 to 255, "
         "2 fields found",
         "2"},
        {"0 0 0 0\n\n# x\n10 1 2 3 4 5\n",
         "line 4: expected a height and three colour values "
         "0 to 255, 6 fields found",
         "4"},
        {"0 0 256 0\n", "line 1: \"256\" is not a colour value 0 to 255", "1"},
        {"0 0 -1 0\n", "line 1: \"-1\" is not a colour value 0 to 255", "1"},
        {"0 0 1.5 0\n", "line 1: \"1.5\" is not a colour value 0 to 255", "1"},
        {"0 0 0 0 300\n", "line 1: \"300\" is not a colour value 0 to 255", "1"},
        {"0 1 1 1\n12.5.1 1 1 1\n",
         "line 2: \"12.5.1\" is not a height in metres, a percentage or nv", "2"},
        {"0 1 1 1\n1O0 1 1 1\n", "line 2: \"1O0\" is not a height in metres, a percentage or nv",
         "2"},
        {"x% 1 1 1\n", "line 1: \"x%\" is not a height in metres, a percentage or nv", "1"},
        {"inf 1 1 1\n", "line 1: \"inf\" is not a height in metres, a percentage or nv", "1"},
        {"% 1 1 1\n", "line 1: \"%\" is not a height in metres, a percentage or nv", "1"},
        {"", "no colour line (height R G B)", "0"},
        {"# only a comment\nnv 0 0 255\n", "no colour line (height R G B)", "0"},
    };
    for (const auto& c : cases) {
        const Result<ColourRamp> ramp = ParseColourRamp(c.text);
        ASSERT_FALSE(ramp.Ok()) << c.text;
        EXPECT_EQ(ramp.Failure().kind, FaultKind::BadRamp) << c.text;
        EXPECT_EQ(ramp.Failure().text, c.message) << c.text;
        EXPECT_EQ(ramp.Failure().details, std::vector<std::string>{c.line}) << c.text;
    }
}

// The fields a refusal quotes are the file's own bytes: a terminal's escape sequences, bells
// and NUL bytes among them are shown escaped, never sent to the terminal as they are.
TEST(RampFile, RefusalsShowControlBytesEscaped) {
    using namespace std::string_literals;
    const struct {
        // A std::string, because the text with a NUL byte would end early as a plain C string; the
        // s suffix keeps its full length.
        std::string text;
        const char* message;
    } cases[] = {
        {"\x1B]0;owned\x07 1 2 3\n",
         "line 1: \"\\u001B]0;owned\\u0007\" is not a height in metres, a percentage or nv"},
        {"0 1 1 1\n10 \x1B[31m 2 3\n", "line 2: \"\\u001B[31m\" is not a colour value 0 to 255"},
        {"0 1\0 1 1\n"s, "line 1: \"1\\u0000\" is not a colour value 0 to 255"},
        {"\xC2\x9B"
         "2J 1 1 1\n",
         "line 1: \"\\u009B2J\" is not a height in metres, a percentage or nv"},
        {"0 1 1 \xFF\n", "line 1: \"\\xFF\" is not a colour value 0 to 255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Result<ColourRamp> ramp = ParseColourRamp(c.text);
        ASSERT_FALSE(ramp.Ok());
        EXPECT_EQ(ramp.Failure().text, c.message);
    }
}
