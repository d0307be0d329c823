// SPDX-License-Identifier: GPL-3.0-or-later
// Control ids of the "Base64" page (template IDD_BASE64).
#pragma once

#include "resources/ResourceIds.h"

inline constexpr int IDC_BASE64_URL_MODE = 1068;
inline constexpr int IDC_BASE64_RESULT = 1069;
inline constexpr int IDC_BASE64_OUTPUT_BUFFER = 1070;
inline constexpr int IDC_BASE64_OUTPUT_FILE = 1071;
inline constexpr int IDC_BASE64_ENCODE = 1072;
inline constexpr int IDC_BASE64_DECODE = 1073;
inline constexpr int IDC_BASE64_OUTPUT_BROWSE = 1074;
inline constexpr int IDC_BASE64_OUTPUT = 1076;
inline constexpr int IDC_BASE64_OUTPUT_GROUP = 1077;
inline constexpr int IDC_BASE64_NEXT_TO_INPUT = 1329;
inline constexpr int IDC_BASE64_SINGLE_FOLDER = 1330;
inline constexpr int IDC_BASE64_CANCEL = 1331;

// Icons of the command buttons (shared with the key pages, which register them).
inline constexpr int IDI_BASE64_ENCODE = IDI_ENCODE;
inline constexpr int IDI_BASE64_DECODE = IDI_DECODE;
