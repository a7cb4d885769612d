#pragma once

// Resource and command numbers of the program. The dialog templates in res/ name their
// controls by these numbers, so a number changed here must change there too.

constexpr int IDD_ABOUTBOX = 100;        // About box template
constexpr int IDS_ABOUTBOX = 101;        // text of the About item of the system menu
constexpr int IDD_CONVERT_DIALOG = 102;  // conversion dialog template
constexpr int IDD_PREVIEW = 104;         // the preview window (no template: its help page)
constexpr int IDR_MAINFRAME = 128;       // the program's icon
constexpr int IDM_ABOUTBOX = 0x0010;     // system-menu command of the About item
constexpr int IDM_PREVIEW = 0x0020;      // system-menu command of the preview item

// The text of the system menu's preview item, which F2 opens too.
constexpr const char* kPreviewMenuText = "プレビュー(&P)\tF2";

// Controls of the conversion dialog.
constexpr int IDC_EXIT = 1000;
constexpr int IDC_INPUT = 1001;
constexpr int IDC_OUT_COLS = 1002;
constexpr int IDC_OUT_ROWS = 1003;
constexpr int IDC_TEXTURE_SET = 1004;
constexpr int IDC_INPUT_NAME = 1005;
constexpr int IDC_TEXTURE_NAME = 1006;
constexpr int IDC_OUTPUT = 1007;
constexpr int IDC_TEXTURE_CLEAR = 1008;
constexpr int IDC_LIGHT_INTENSITY = 1011;
constexpr int IDC_LIGHT_AZIMUTH = 1012;
constexpr int IDC_LIGHT_ALTITUDE = 1013;
constexpr int IDC_EXAGGERATION = 1015;
constexpr int IDC_INTENSITY_VALUE = 1016;
constexpr int IDC_AZIMUTH_VALUE = 1017;
constexpr int IDC_ALTITUDE_VALUE = 1018;
constexpr int IDC_WRITE_NORMALS = 1020;
constexpr int IDC_WRITE_TEXCOORDS = 1021;
constexpr int IDC_EXAGGERATION_VALUE = 1022;
constexpr int IDC_WRITE_SEA = 1023;
constexpr int IDC_HYPSOMETRIC = 1024;

// Help contexts are the dialog's template number above this base.
constexpr int kHelpContextBase = 0x20000;
