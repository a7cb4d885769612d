#include "SettingsText.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

TEST(SettingsText, LeadingDecimalGivesNearestDouble) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1.0", 1.0}, {" 0.3", 0.3}, {"10.0", 10.0}, {"2.5x", 2.5}, {"-1.5", -1.5},
        {"+.5", 0.5}, {"7.", 7.0},   {".", 0.0},     {"", 0.0},     {"abc", 0.0},
        {"1,5", 1.0}, {"1e3", 1.0},  {" -0.0", 0.0}, {"0.1", 0.1},  {"12.34.5", 12.34},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeadingDecimal(c.text), c.value) << "'" << c.text << "'";
    }
    // Read back from the read-out, a slider position of 3 is 0.3 itself, not 3 * 0.1.
    EXPECT_EQ(LeadingDecimal(FormatExaggeration(3)), 0.3);
    EXPECT_NE(3 * 0.1, 0.3);
}

TEST(SettingsText, LeadingDecimalStaysFiniteForHugeNumbers) {
    const std::string huge(400, '9');
    for (const std::string& text : {huge, "-" + huge, huge + ".5"}) {
        const double value = LeadingDecimal(text);
        EXPECT_TRUE(std::isfinite(value)) << text.substr(0, 5);
        EXPECT_EQ(std::fabs(value), DBL_MAX) << text.substr(0, 5);
        EXPECT_EQ(value < 0, text[0] == '-');
    }
}

TEST(SettingsText, ReadingIgnoresTheCLocale) {
    // A locale with a decimal comma must not change what is read or written. Build one in a
    // private folder when the system has none installed.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr &&
        std::setlocale(LC_ALL, "German_Germany.1252") == nullptr) {  // Windows' name for it
        const std::string folder = ::testing::TempDir() + "locales-" + std::to_string(::getpid());
        const std::string command = "mkdir -p '" + folder + "' && localedef -i de_DE -f UTF-8 '" +
                                    folder + "/de_DE.UTF-8' 2>/dev/null";
        // putenv keeps the very string, so it must outlive the test.
        static std::string setting;
        setting = "LOCPATH=" + folder;
        if (std::system(command.c_str()) == 0) putenv(setting.data());
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr &&
            std::setlocale(LC_ALL, "German_Germany.1252") == nullptr) {  // Windows' name for it
            GTEST_SKIP() << "no locale with a decimal comma can be had";
        }
    }
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 2.5);
    ASSERT_STREQ(text, "2,5");  // the locale really has a decimal comma
    EXPECT_EQ(LeadingDecimal("2.5"), 2.5);
    EXPECT_EQ(FormatExaggeration(25), "2.5");
    std::setlocale(LC_ALL, "C");
}

TEST(SettingsText, NormaliseOutputSizeLikeTheDialog) {
    const struct {
        const char* text;
        bool loaded;
        int gridSize;
        int value;
    } cases[] = {
        {"abc", false, 0, 10},
        {"", true, 200, 10},
        {"-5", true, 200, 10},
        {" 9", true, 200, 10},
        {"10", true, 200, 10},
        {"80", true, 200, 80},
        {"1000", false, 0, 1000},
        {"1001", false, 0, 1000},
        {"5000", true, 999, 999},
        {"300", true, 200, 200},
        {"300", false, 200, 300},
        {"50", true, 5, 5},
        {"  120abc", true, 999, 120},
        {"99999999999", true, 999, 999},
        // As a Japanese input method types them: full-width digits, signs and blanks.
        {"２００", false, 0, 200},
        {"２００", true, 150, 150},
        {"　１２０", true, 999, 120},
        {"－５", false, 0, 10},
        {"＋３０", false, 0, 30},
        {"２０００", false, 0, 1000},
        {"１２ａｂｃ", false, 0, 12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormaliseOutputSize(c.text, c.loaded, c.gridSize), c.value)
            << "'" << c.text << "' " << c.loaded << " " << c.gridSize;
    }
}

TEST(SettingsText, FormatsMatchPrintf) {
    for (int value : {-1000, -100, -10, -5, -1, 0, 1, 9, 10, 80, 99, 100, 359, 999, 1000, 12345}) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "% d", value);
        EXPECT_EQ(FormatOutputSize(value), expected);
        std::snprintf(expected, sizeof expected, "%3d", value);
        EXPECT_EQ(FormatReadout(value), expected);
        std::snprintf(expected, sizeof expected, " %d", value < 80 ? value : 80);
        EXPECT_EQ(ProposedOutputSize(value), expected);
    }
    for (int position = -20; position <= 150; ++position) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%2.1f", position * 0.1);
        EXPECT_EQ(FormatExaggeration(position), expected) << position;
    }
    EXPECT_EQ(FormatExaggeration(0), "0.0");
    EXPECT_EQ(FormatExaggeration(15), "1.5");
    EXPECT_EQ(FormatExaggeration(100), "10.0");
    EXPECT_EQ(FormatReadout(5), "  5");
    EXPECT_EQ(ProposedOutputSize(200), " 80");
    EXPECT_EQ(ProposedOutputSize(50), " 50");
}

TEST(SettingsText, Cp932ByteLengthCountsDoubleByteCharacters) {
    const struct {
        const char* utf8;
        std::size_t bytes;
    } cases[] = {
        {"", 0},          {"a.gif", 5},    {"地図.gif", 8},  // two double-byte characters
        {"ｶﾅ.g", 4},                                         // half-width katakana are single bytes
        {"｡", 1},                                            // U+FF61, first half-width character
        {"ﾟ", 1},                                            // U+FF9F, last half-width character
        {"ａ", 2},                                           // full-width latin is double-byte
        {"é", 2},         {"\xE5\x9C", 2},  // a truncated character: each byte counts 1
        {"\xFF\xFEz", 3},                   // bytes that start nothing
        {"\xC3(", 2},                       // a lead byte without its continuation
        {"😀", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(Cp932ByteLength(c.utf8), c.bytes) << c.utf8;
}

TEST(SettingsText, UsableTextureNameNeedsMoreThanFourBytes) {
    const struct {
        const char* utf8;
        bool usable;
    } cases[] = {
        {"", false},
        {"x.gi", false},
        {"a.gif", true},
        {"a.b", false},
        {"地.g", false},
        {"地.gi", true},
        {"ｱｲｳ.g", true},
        {"ｱｲ.g", false},
        // Control characters make any name unusable; quotes and backslashes are escaped.
        {"relief\n.gif", false},
        {"relief\t.gif", false},
        {"\x01relief.gif", false},
        {"relief.gif\x1F", false},
        {"relief\x7F.gif", false},
        {"re\"l\\ief.gif", true},
        {"relief .gif", true},
        {"\x80\x80\x80\x80\x80", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsUsableTextureName(c.utf8), c.usable) << c.utf8;
}
