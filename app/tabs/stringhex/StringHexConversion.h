// SPDX-License-Identifier: GPL-3.0-or-later
// The conversions of the "String <-> Hex" page, without its window.
#pragma once

#include <cstdint>
#include <string>

enum class StrHexEncoding
{
    Ascii,     ///< 8-bit text in a chosen code page
    Unicode16, ///< UTF-16 little-endian
    Utf8,
};

struct StringToHexResult
{
    bool ok = false;
    std::string hex;   ///< "%.2X " per byte, the terminating zero included
    std::string error; ///< the error box's text when not ok
};

struct HexToStringResult
{
    bool ok = false;
    std::u16string text;          ///< up to the first NUL
    bool addedTerminator = false; ///< the bytes did not end with a zero: the warning is shown
    std::string error;            ///< the error box's text when not ok
};

/** The bytes of the text in the encoding (with its terminating zero) as spaced upper-case hex. */
StringToHexResult StringToHex(const std::u16string& text, StrHexEncoding encoding, uint32_t codePage);

/** The text that hex bytes encode; a missing terminating zero is added and reported. */
HexToStringResult HexToString(const std::string& hexText, StrHexEncoding encoding, uint32_t codePage);

/** The error text of a failed UTF-8 conversion. */
std::string Utf8ConversionErrorText();
