// SPDX-License-Identifier: GPL-3.0-or-later
// Control ids of the "Elliptic" page.
#pragma once

// Algorithm, field and curve.
inline constexpr int IDC_EC_ALGORITHM_GROUP = 1236;
// The three choices of algorithm, field and curve have neighbouring numbers, but the group box
// around them is 1236, so the members of a group cannot be found from a range of ids.
inline constexpr int IDC_EC_ALGORITHM = 1266;
inline constexpr int IDC_EC_FIELD = 1267;
inline constexpr int IDC_EC_CURVE = 1268;

// Key generation.
inline constexpr int IDC_EC_KEYGEN_GROUP = 1278;
// Has the same value as IDC_RSA_SEED_KIND. Five more ids match their RSA counterparts: those of
// the encoding seed kind, key format, signature source, input format and output format. The
// remaining ids differ between the two pages, so code written for one page cannot be reused on the
// other by number alone.
inline constexpr int IDC_EC_SEED_KIND = 1088;
inline constexpr int IDC_EC_SEED = 1243;
inline constexpr int IDC_EC_GENERATE = 1257;
inline constexpr int IDC_EC_KEY_FOLDER = 1260;
inline constexpr int IDC_EC_KEY_FOLDER_BROWSE = 1240;
inline constexpr int IDC_EC_FORM_DER_BIN = 1241;
inline constexpr int IDC_EC_FORM_DER_HEX = 1242;
inline constexpr int IDC_EC_FORM_PEM = 1298;

// Operations.
inline constexpr int IDC_EC_OPERATIONS_GROUP = 1279;
inline constexpr int IDC_EC_PUBLIC_KEY = 1249;
inline constexpr int IDC_EC_PUBLIC_KEY_BROWSE = 1250;
inline constexpr int IDC_EC_PRIVATE_KEY = 1251;
inline constexpr int IDC_EC_PRIVATE_KEY_BROWSE = 1252;
inline constexpr int IDC_EC_KEY_FORMAT = 1055;
// A label with its own id instead of kStaticId, so that it can be addressed separately from the
// plain captions.
inline constexpr int IDC_EC_CONVERT_LABEL = 1237;
inline constexpr int IDC_EC_CONVERT = 1299;
inline constexpr int IDC_EC_KEYS_INFO = 1244;
inline constexpr int IDC_EC_SIGNATURE_SOURCE = 1066;
inline constexpr int IDC_EC_SIGNATURE = 1253;
inline constexpr int IDC_EC_SIGNATURE_BROWSE = 1254;
inline constexpr int IDC_EC_ENCODING_SEED_KIND = 1089;
inline constexpr int IDC_EC_ENCODING_SEED = 1265;
inline constexpr int IDC_EC_INPUT_FORMAT_LABEL = 1239;
inline constexpr int IDC_EC_INPUT_FORMAT = 1067;
inline constexpr int IDC_EC_SIGN = 1247;
inline constexpr int IDC_EC_VERIFY = 1248;
inline constexpr int IDC_EC_ENCODE = 1245;
inline constexpr int IDC_EC_DECODE = 1246;
inline constexpr int IDC_EC_CANCEL = 1328;

// Output.
inline constexpr int IDC_EC_OUTPUT_GROUP = 1280;
inline constexpr int IDC_EC_OUTPUT_FILE = 1261;
inline constexpr int IDC_EC_OUTPUT_BUFFER = 1263;
inline constexpr int IDC_EC_OUTPUT_FORMAT = 1062;
inline constexpr int IDC_EC_OUTPUT_PATH = 1258;
inline constexpr int IDC_EC_OUTPUT_PATH_BROWSE = 1259;
inline constexpr int IDC_EC_RESULT = 1264;
// This label and the two radios after it start hidden and belong to the file-list layout.
inline constexpr int IDC_EC_FILE_FORMAT_LABEL = 1327;
inline constexpr int IDC_EC_OUTPUT_BESIDE_INPUT = 1325;
inline constexpr int IDC_EC_OUTPUT_SINGLE_FOLDER = 1326;
