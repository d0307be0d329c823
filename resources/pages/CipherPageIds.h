// SPDX-License-Identifier: GPL-3.0-or-later
// Control ids of the "Cipher" page (template 114) and the icons it uses.
#pragma once

#include "resources/ResourceIds.h"

// Gives the controls and icons of one page fixed numbers, so that the layout table and any code
// reaching for a control agree on it. A number has to be unique only within its own template: 1011
// to 1014 serve the hash page's check buttons as well, so an id means something only together with
// its page. The numbers follow neither the layout nor one unbroken run, so compare a new one with
// the whole list, including 1302 and 1303. The icon names at the end are aliases and hold no
// numbers of their own.
inline constexpr int IDC_CIPHER_CHECK_ALL = 1011;
inline constexpr int IDC_CIPHER_UNCHECK_ALL = 1012;
inline constexpr int IDC_CIPHER_CHECK_SELECTED = 1013;
inline constexpr int IDC_CIPHER_UNCHECK_SELECTED = 1014;
inline constexpr int IDC_CIPHER_ENCODE = 1019;
inline constexpr int IDC_CIPHER_DECODE = 1020;
inline constexpr int IDC_CIPHER_MODE = 1021;
inline constexpr int IDC_CIPHER_LIST = 1022;
inline constexpr int IDC_CIPHER_IV = 1023;
inline constexpr int IDC_CIPHER_IV_FORMAT = 1024;
inline constexpr int IDC_CIPHER_OUTPUT_FOLDER_MODE = 1025;
inline constexpr int IDC_CIPHER_OUTPUT_LIST_MODE = 1026;
inline constexpr int IDC_CIPHER_OUTPUT_FOLDER = 1027;
inline constexpr int IDC_CIPHER_BROWSE_FOLDER = 1028;
inline constexpr int IDC_CIPHER_BINARY = 1029;
inline constexpr int IDC_CIPHER_HEX = 1030;
inline constexpr int IDC_CIPHER_AUTH_DATA_FORMAT = 1031;
inline constexpr int IDC_CIPHER_KEY_FORMAT = 1032;
inline constexpr int IDC_CIPHER_KEY = 1033;
inline constexpr int IDC_CIPHER_OUTPUT_GROUP = 1034;
inline constexpr int IDC_CIPHER_KEY_GROUP = 1035;
inline constexpr int IDC_CIPHER_AUTH_DATA = 1036;
inline constexpr int IDC_CIPHER_MAC_SIZE = 1037;
inline constexpr int IDC_CIPHER_AUTH_GROUP = 1038;
inline constexpr int IDC_CIPHER_CANCEL = 1082;
inline constexpr int IDC_CIPHER_DATE_TIME = 1302;
// The two notes under the key, so that the layout can widen them.
inline constexpr int IDC_CIPHER_KEYS_NOTE = 1039;
// Shares 1040 with IDC_RSA_KEY_FOLDER_BROWSE, which causes no clash because the two controls sit
// in different templates.
inline constexpr int IDC_CIPHER_LENGTH_NOTE = 1040;
inline constexpr int IDC_CIPHER_OUTPUT_INPUT_MODE = 1303;
inline constexpr int IDC_CIPHER_PADDING = 1087;

// Takes its value from the general IDI_OK, so renumbering the shared icon carries over to this
// page without an edit here.
inline constexpr int IDI_CIPHER_CHECK_ALL = IDI_OK;
inline constexpr int IDI_CIPHER_UNCHECK_ALL = IDI_UNCHECK_ALL;
inline constexpr int IDI_CIPHER_CHECK_SELECTED = IDI_CHECK_SELECTED;
inline constexpr int IDI_CIPHER_UNCHECK_SELECTED = IDI_UNCHECK_SELECTED;
inline constexpr int IDI_CIPHER_ENCODE = IDI_ENCODE;
inline constexpr int IDI_CIPHER_DECODE = IDI_DECODE;
inline constexpr int IDI_CIPHER_CANCEL = IDI_CANCEL;
inline constexpr int IDI_CIPHER_COPY_SELECTED = IDI_CIPHER_LIST_COPY_SELECTED;
inline constexpr int IDI_CIPHER_COPY_ALL = IDI_CIPHER_LIST_COPY_ALL;
