// SPDX-License-Identifier: GPL-3.0-or-later
// Ids of the "Rsa (OAEP SHA1)" page and of the two dialogs that the key pages share: "Keys Info" and the
// signature verification results.
#pragma once

#include "resources/ResourceIds.h"
#include "resources/pages/HashVerifyResultsIds.h"

// Dialog templates.
inline constexpr int IDD_KEYS_INFO = 145;

// Controls of "Keys Info" (template 145).
inline constexpr int IDC_KEYS_INFO_TEXT = 1333;

// Controls of the RSA page (template 119).
inline constexpr int IDC_RSA_ENCODE = 1045;
// The four operation ids run from 1045 to 1048 in the order encode, decode, sign, verify, while
// the page shows sign and verify first. Take neither order from the other.
inline constexpr int IDC_RSA_DECODE = 1046;
inline constexpr int IDC_RSA_SIGN = 1047;
inline constexpr int IDC_RSA_VERIFY = 1048;
// Also the value of the cipher page's IDC_CIPHER_LENGTH_NOTE, so looking up 1040 gives the browse
// button only on this page.
inline constexpr int IDC_RSA_KEY_FOLDER_BROWSE = 1040;
inline constexpr int IDC_RSA_DER_BINARY = 1041;
inline constexpr int IDC_RSA_DER_HEX = 1042;
inline constexpr int IDC_RSA_KEY_LENGTH = 1043;
inline constexpr int IDC_RSA_SEED = 1044;
inline constexpr int IDC_RSA_PUBLIC_KEY = 1049;
inline constexpr int IDC_RSA_PUBLIC_KEY_BROWSE = 1050;
inline constexpr int IDC_RSA_PRIVATE_KEY = 1051;
inline constexpr int IDC_RSA_PRIVATE_KEY_BROWSE = 1052;
inline constexpr int IDC_RSA_SIGNATURE = 1053;
inline constexpr int IDC_RSA_SIGNATURE_BROWSE = 1054;
// One of six ids whose values the elliptic page repeats for the matching control. The others are
// the output format, signature source, input format, seed kind and encoding seed kind. Renumbering
// one here ends that match.
inline constexpr int IDC_RSA_KEY_FORMAT = 1055;
inline constexpr int IDC_RSA_GENERATE = 1057;
inline constexpr int IDC_RSA_OUTPUT = 1058;
inline constexpr int IDC_RSA_OUTPUT_BROWSE = 1059;
inline constexpr int IDC_RSA_KEY_FOLDER = 1060;
inline constexpr int IDC_RSA_OUTPUT_FILE = 1061;
inline constexpr int IDC_RSA_OUTPUT_FORMAT = 1062;
inline constexpr int IDC_RSA_OUTPUT_BUFFER = 1063;
inline constexpr int IDC_RSA_RESULT = 1064;
inline constexpr int IDC_RSA_ENCODING_SEED = 1065;
inline constexpr int IDC_RSA_SIGNATURE_SOURCE = 1066;
inline constexpr int IDC_RSA_INPUT_FORMAT = 1067;
inline constexpr int IDC_RSA_KEY_GENERATION_GROUP = 1078;
inline constexpr int IDC_RSA_OPERATIONS_GROUP = 1079;
inline constexpr int IDC_RSA_OUTPUT_GROUP = 1080;
inline constexpr int IDC_RSA_SEED_KIND = 1088;
inline constexpr int IDC_RSA_ENCODING_SEED_KIND = 1089;
inline constexpr int IDC_RSA_PEM = 1098;
inline constexpr int IDC_RSA_CONVERT = 1099;
inline constexpr int IDC_RSA_CONVERT_LABEL = 1100;
inline constexpr int IDC_RSA_INPUT_FORMAT_LABEL = 1102;
// This radio and the next offer the two places for output files when a list of files is processed.
// They start hidden, as does the label numbered 1323.
inline constexpr int IDC_RSA_NEXT_TO_INPUT = 1321;
inline constexpr int IDC_RSA_SINGLE_FOLDER = 1322;
inline constexpr int IDC_RSA_FILE_FORMAT_LABEL = 1323;
inline constexpr int IDC_RSA_CANCEL = 1324;
// The button that goes with the "Keys Info" window. The window's template is 145 and its text
// control 1333, and neither may be confused with this 1332.
inline constexpr int IDC_RSA_KEYS_INFO = 1332;
