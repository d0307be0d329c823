// SPDX-License-Identifier: GPL-3.0-or-later
// Ids of the program's dialog templates and icons.
#pragma once

// Dialog templates.
inline constexpr int IDD_MAIN = 101;
inline constexpr int IDD_HASH = 103;
inline constexpr int IDD_CIPHER = 114;
inline constexpr int IDD_RSA = 119;
inline constexpr int IDD_BASE64 = 121;
inline constexpr int IDD_ABOUT = 126;
inline constexpr int IDD_STRING_HEX = 129;
inline constexpr int IDD_ELLIPTIC = 139;
inline constexpr int IDD_FOLDER_FILTERS = 143;

// Icons: one id per icon, shared by every window that shows it (the pages' own names for them are these ids).
inline constexpr int IDI_PROGRAM = 102;
inline constexpr int IDI_HASH = 104; // also the Hash page's Generate
inline constexpr int IDI_OK = 105;   // also Check All
inline constexpr int IDI_UNCHECK_ALL = 106;
inline constexpr int IDI_CHECK_SELECTED = 107;
inline constexpr int IDI_UNCHECK_SELECTED = 108;
// The report lists' own menu items: Copy Selected, Copy All, Save Selected, Save All.
inline constexpr int IDI_LIST_COPY_SELECTED = 110;
inline constexpr int IDI_LIST_COPY_ALL = 111;
inline constexpr int IDI_LIST_SAVE_SELECTED = 112;
inline constexpr int IDI_LIST_SAVE_ALL = 113;
inline constexpr int IDI_CIPHER = 115;
inline constexpr int IDI_ENCODE = 116;
inline constexpr int IDI_DECODE = 117;
inline constexpr int IDI_VERIFY = 118;
inline constexpr int IDI_RSA = 120;
inline constexpr int IDI_BASE64 = 122;
inline constexpr int IDI_SIGN = 123;
inline constexpr int IDI_GENERATE = 124;
inline constexpr int IDI_CANCEL = 125;
inline constexpr int IDI_DONATE = 127;
inline constexpr int IDI_ABOUT = 128;
inline constexpr int IDI_STRING_HEX = 130;
inline constexpr int IDI_HEX_TO_STRING = 131;
inline constexpr int IDI_STRING_TO_HEX = 132;
inline constexpr int IDI_CONVERT_TO_PEM = 133;
inline constexpr int IDI_CONVERT_TO_DER = 134;
// The Hash and Cipher pages' own copy items in the list menu.
inline constexpr int IDI_HASH_LIST_COPY_SELECTED = 135;
inline constexpr int IDI_HASH_LIST_COPY_ALL = 136;
inline constexpr int IDI_CIPHER_LIST_COPY_SELECTED = 137;
inline constexpr int IDI_CIPHER_LIST_COPY_ALL = 138;
inline constexpr int IDI_ELLIPTIC = 140;
inline constexpr int IDI_SUBDIRECTORIES = 141;
inline constexpr int IDI_FOLDER_FILTERS = 142;
inline constexpr int IDI_KEYS_INFO = 146;

// Controls of the main window (template 101).
inline constexpr int IDC_INPUT_TYPE = 1001;
inline constexpr int IDC_INPUT_TEXT = 1002;
inline constexpr int IDC_INPUT_BROWSE = 1004;
inline constexpr int IDC_TABS = 1006;
inline constexpr int IDC_INPUT_GROUP = 1031;
inline constexpr int IDC_INCLUDE_SUBDIRECTORIES = 1304;
inline constexpr int IDC_FOLDER_FILTERS = 1305;

// Controls of "Folders Filters" (template 143).
inline constexpr int IDC_FILTERS_INCLUDE_ENABLED = 1305;
inline constexpr int IDC_FILTERS_EXCLUDE_ENABLED = 1306;
inline constexpr int IDC_FILTERS_INCLUDE = 1307;
inline constexpr int IDC_FILTERS_EXCLUDE = 1308;

// Controls of "String <-> Hex" (template 129).
inline constexpr int IDC_STRHEX_STRING = 1090;
inline constexpr int IDC_STRHEX_TO_HEX = 1091;
inline constexpr int IDC_STRHEX_ASCII = 1092;
inline constexpr int IDC_STRHEX_UNICODE = 1093;
inline constexpr int IDC_STRHEX_TO_STRING = 1094;
inline constexpr int IDC_STRHEX_HEX = 1095;
inline constexpr int IDC_STRHEX_WARNING = 1096;
inline constexpr int IDC_STRHEX_UTF8 = 1097;
inline constexpr int IDC_STRHEX_ENCODING_GROUP = 1098;
inline constexpr int IDC_STRHEX_CODE_PAGE = 1334;

// Controls of "About" (template 126).
inline constexpr int IDC_ABOUT_DONATE = 1083;
inline constexpr int IDC_ABOUT_TITLE = 1084;
inline constexpr int IDC_ABOUT_DONATE_LABEL = 1086;
inline constexpr int IDC_ABOUT_LINKS = 10001;
