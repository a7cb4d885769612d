#include "HalfWidth.h"

#include <gtest/gtest.h>

namespace {

TEST(HalfWidth, FoldsWhatAnInputMethodTypesForASCII) {
    const struct {
        const char* typed;
        const char* read;
    } cases[] = {
        {"２００", "200"},
        {"０１２３４５６７８９", "0123456789"},
        {"－５", "-5"},
        {"＋３０", "+30"},
        {"−５", "-5"},         // the minus sign
        {"　９９９", " 999"},  // the ideographic space
        {"２００ｘ１５０", "200x150"},
        {"３００Ｘ２０", "300X20"},
        {"！～", "!~"},  // the two ends of the block
        {"１２ａｂｃ", "12abc"},
        {"200x150", "200x150"},  // ASCII as it is
        {"", ""},
        {"二百", "二百"},  // kanji numerals are words, not digits
        {"ー５", "ー5"},   // the long vowel mark is a kana, not a minus
    };
    for (const auto& c : cases) EXPECT_EQ(HalfWidthText(c.typed), c.read) << c.typed;
}

TEST(HalfWidth, KeepsEverythingElseByteForByte) {
    const std::string kept[] = {
        "地図.gif",
        "ｶﾀｶﾅ",          // half-width katakana (U+FF61..) are not ASCII forms
        "\xEF\xBC",      // a form cut short at the end
        "\xEF\xBC\x80",  // U+FF00 is no character
        "\xEF\xBD\x9F",  // U+FF5F lies past the block
        "\xFF\xFE\x80",  // not UTF-8
    };
    for (const std::string& text : kept) EXPECT_EQ(HalfWidthText(text), text);
}

}  // namespace
