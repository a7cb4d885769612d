/*
 * Version data of tarnquil, read by two readers: the Windows resource script tarnquil.rc (its
 * version block and About texts) and the C++ sources (the About box shows the same data on every
 * platform). Hence plain macros and classic include guards only: the resource compiler's
 * preprocessor understands nothing more.
 *
 * The texts are narrow string literals in UTF-8. The resource script declares code page 65001, so
 * the resource compiler turns them into the right UTF-16 strings; a C++ compiler must use UTF-8 as
 * its execution character set (GCC and Clang do by default, MSVC needs /utf-8).
 */
#ifndef TARNQUIL_RES_VERSION_H
#define TARNQUIL_RES_VERSION_H

/* File and product version, the four 16-bit numbers of the fixed part of the version block. */
#define TARNQUIL_VERSION_MAJOR 1
#define TARNQUIL_VERSION_MINOR 0
#define TARNQUIL_VERSION_PATCH 0
#define TARNQUIL_VERSION_BUILD 1
/* The same four numbers as the resource compiler's FILEVERSION and PRODUCTVERSION take them. */
#define TARNQUIL_VERSION_NUMBERS 1, 0, 0, 1

/* The string table of the version block, language 0x0411 (Japanese) in UTF-16 (code page 1200). */
#define TARNQUIL_VERSION_LANGUAGE 0x0411
#define TARNQUIL_VERSION_CODEPAGE 0x04B0
#define TARNQUIL_VERSION_BLOCK "041104B0"

#define TARNQUIL_COMPANY_NAME ""
#define TARNQUIL_FILE_DESCRIPTION "TARNQUIL MFC ｱﾌﾟﾘｹｰｼｮﾝ"
#define TARNQUIL_FILE_VERSION_TEXT "1, 0, 0, 1"
#define TARNQUIL_INTERNAL_NAME "TARNQUIL"
#define TARNQUIL_LEGAL_COPYRIGHT "Copyright (C) 2026 tarnquil developers"
#define TARNQUIL_LEGAL_TRADEMARKS ""
#define TARNQUIL_ORIGINAL_FILENAME "TARNQUIL.EXE"
#define TARNQUIL_PRODUCT_NAME "TARNQUIL ｱﾌﾟﾘｹｰｼｮﾝ"
#define TARNQUIL_PRODUCT_VERSION_TEXT "1, 0, 0, 1"

/* The two lines of the About box: the program and its version, then the copyright line, short
 * enough for the box's 78 dialog units. */
#define TARNQUIL_ABOUT_VERSION_TEXT "tarnquil Version 1.0"
#define TARNQUIL_ABOUT_COPYRIGHT_TEXT "Copyright (C) 2026"

/*
 * String 101 of the string table: the About item that the conversion dialog appends to its system
 * menu. "&A" marks A as the item's mnemonic (underlined), as on every platform's menus.
 */
#define TARNQUIL_ABOUT_MENU_TEXT "ﾊﾞｰｼﾞｮﾝ情報(tarnquil) (&A)..."

#endif /* TARNQUIL_RES_VERSION_H */
