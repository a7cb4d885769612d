#include "ShiftJis.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShiftJis, PairsDecodeAsCodePage932) {
    const struct {
        unsigned lead, trail;
        int32_t expected;
    } cases[] = {
        {0x82, 0xA0, 0x3042},  // あ
        {0x88, 0x9F, 0x4E9C},  // 亜, the first kanji of level 1
        {0x92, 0x6E, 0x5730},  // 地
        {0x95, 0x5C, 0x8868},  // 表: its trail byte is the ASCII backslash
        {0x83, 0x81, 0x30E1},  // メ
        {0x81, 0x69, 0xFF08},  // （
        {0x81, 0x60, 0xFF5E},  // ～, where the code page differs from JIS X 0208's 〜
        {0x81, 0x5F, 0xFF3C},  // ＼
        {0x87, 0x40, 0x2460},  // ①, an NEC special character
        {0xED, 0x40, 0x7E8A},  // 纊, an NEC-selected IBM extension
        {0xFA, 0x40, 0x2170},  // ⅰ, an IBM extension
        {0xF0, 0x40, 0xE000},  // the first user-defined character
        {0xEA, 0xA4, 0x7199},  // 熙, the last kanji of level 2
        {0x85, 0x40, -1},      // unassigned
        {0x82, 0x7F, -1},      // 0x7F is never a trail byte
        {0x82, 0x3F, -1},      // below the trail range
        {0x82, 0xFD, -1},      // above the trail range
        {0xA0, 0x40, -1},      // not a lead byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            ShiftJisPair(static_cast<unsigned char>(c.lead), static_cast<unsigned char>(c.trail)),
            c.expected)
            << std::hex << c.lead << " " << c.trail;
    }
}

TEST(ShiftJis, FirstBytes) {
    const struct {
        unsigned byte;
        int32_t expected;
    } cases[] = {
        {0x00, 0x00},   {0x41, 0x41}, {0x5C, 0x5C}, {0x7E, 0x7E},   {0x80, 0x80},
        {0x81, -2},     {0x9F, -2},   {0xA0, -1},   {0xA1, 0xFF61}, {0xB1, 0xFF71},
        {0xDF, 0xFF9F}, {0xE0, -2},   {0xFC, -2},   {0xFD, -1},     {0xFF, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShiftJisFirstByte(static_cast<unsigned char>(c.byte)), c.expected)
            << std::hex << c.byte;
    }
}

TEST(ShiftJis, TextToUtf8) {
    std::string utf8 = "left over";
    EXPECT_TRUE(ShiftJisToUtf8("\x92\x6e\x95\x5c\x96\xca", utf8));
    EXPECT_EQ(utf8, "地表面");
    EXPECT_TRUE(ShiftJisToUtf8("\xb6\xc5-A\x80\x81\x60", utf8));
    EXPECT_EQ(utf8, "ｶﾅ-A\u0080～");
    EXPECT_TRUE(ShiftJisToUtf8("", utf8));
    EXPECT_EQ(utf8, "");
    for (const char* broken : {"\x92", "a\x92\x6e\x95", "\x85\x40", "\xfd", "\xa0", "\x82\x7f"}) {
        EXPECT_FALSE(ShiftJisToUtf8(broken, utf8)) << broken;
    }
}

TEST(ShiftJis, EncodingNames) {
    for (const char* name : {"Shift_JIS", "shift_jis", "SHIFT-JIS", "SJIS", "Windows-31J", "cp932",
                             "MS_Kanji", "x-sjis"}) {
        EXPECT_TRUE(IsShiftJisName(name)) << name;
    }
    for (const char* name : {"EUC-JP", "ISO-2022-JP", "Shift_JIS2004", "", "UTF-8"}) {
        EXPECT_FALSE(IsShiftJisName(name)) << name;
    }
}

}  // namespace
