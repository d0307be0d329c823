// SPDX-License-Identifier: GPL-3.0-or-later
// Control ids of the "Hash / Sum / CRC" page (template 103) and the icons it uses.
#pragma once

#include "resources/ResourceIds.h"

// Numbers the controls of the hash page, from the HMAC settings through generating and verifying
// to the custom CRC parameters, and gives the page its own names for shared icons. The Generate
// button is 1 while the other controls are numbered from 1007 up, so code that tests for a range
// of ids has to treat it separately. Uniqueness is needed only inside the page, and the check
// buttons 1011 to 1014 repeat the cipher page's values.
inline constexpr int IDC_HASH_GENERATE = 1;
inline constexpr int IDC_HASH_USE_HMAC = 1007;
inline constexpr int IDC_HASH_HMAC_KEY = 1008;
inline constexpr int IDC_HASH_LIST = 1009;
inline constexpr int IDC_HASH_HMAC_FORMAT = 1010;
inline constexpr int IDC_HASH_CHECK_ALL = 1011;
inline constexpr int IDC_HASH_UNCHECK_ALL = 1012;
inline constexpr int IDC_HASH_CHECK_SELECTED = 1013;
inline constexpr int IDC_HASH_UNCHECK_SELECTED = 1014;
inline constexpr int IDC_HASH_VERIFY_VALUE = 1015;
inline constexpr int IDC_HASH_VERIFY = 1016;
inline constexpr int IDC_HASH_VERIFY_GROUP = 1017;
inline constexpr int IDC_HASH_HMAC_GROUP = 1018;
inline constexpr int IDC_HASH_CANCEL = 1081;
inline constexpr int IDC_HASH_FORMAT_GROUP = 1103;
inline constexpr int IDC_HASH_CASE = 1104;
inline constexpr int IDC_HASH_CRC_GROUP = 1300;
inline constexpr int IDC_HASH_GENERATE_GROUP = 1309;
inline constexpr int IDC_HASH_OUTPUT_LIST = 1310;
inline constexpr int IDC_HASH_OUTPUT_FILES = 1311;
inline constexpr int IDC_HASH_OUTPUT_SINGLE_FILE = 1312;
inline constexpr int IDC_HASH_OUTPUT_FILE = 1313;
inline constexpr int IDC_HASH_OUTPUT_BROWSE = 1314;
inline constexpr int IDC_HASH_RELATIVE_PATHS = 1315;
inline constexpr int IDC_HASH_VERIFY_SINGLE = 1316;
inline constexpr int IDC_HASH_VERIFY_LIST = 1317;
inline constexpr int IDC_HASH_VERIFY_FILE = 1318;
inline constexpr int IDC_HASH_VERIFY_BROWSE = 1319;
inline constexpr int IDC_HASH_CRC_LENGTH = 1335;
// The arrows belonging to the CRC length edit are a control of their own, so the pair takes two
// ids, 1335 and 1336.
inline constexpr int IDC_HASH_CRC_LENGTH_SPIN = 1336;
inline constexpr int IDC_HASH_CRC_POLY = 1337;
inline constexpr int IDC_HASH_CRC_INIT = 1338;
inline constexpr int IDC_HASH_CRC_REFIN = 1339;
inline constexpr int IDC_HASH_CRC_REFOUT = 1340;
inline constexpr int IDC_HASH_CRC_XOROUT = 1341;

// From here on the names are aliases: a different icon for this page alone is chosen by changing
// the right-hand side, while renumbering the shared icon needs no change here.
inline constexpr int IDI_HASH_GENERATE = IDI_HASH;
inline constexpr int IDI_HASH_CHECK_ALL = IDI_OK;
inline constexpr int IDI_HASH_UNCHECK_ALL = IDI_UNCHECK_ALL;
inline constexpr int IDI_HASH_CHECK_SELECTED = IDI_CHECK_SELECTED;
inline constexpr int IDI_HASH_UNCHECK_SELECTED = IDI_UNCHECK_SELECTED;
inline constexpr int IDI_HASH_VERIFY = IDI_VERIFY;
inline constexpr int IDI_HASH_CANCEL = IDI_CANCEL;
inline constexpr int IDI_HASH_COPY_SELECTED = IDI_HASH_LIST_COPY_SELECTED;
inline constexpr int IDI_HASH_COPY_ALL = IDI_HASH_LIST_COPY_ALL;
