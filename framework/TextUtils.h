// SPDX-License-Identifier: GPL-3.0-or-later
// Text helpers: ';'-separated lists, hex text and bytes, blank trimming, '*'/'?' wildcard masks.
// Text is UTF-8; wildcards match whole characters.
#pragma once

#include "platform/sys/Hex.h"
#include "platform/sys/TextCodec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/** The non-empty items between ';' characters. */
std::vector<std::string> SplitSemicolonList(std::string_view text);

// The hex digits and the UTF-8 helpers of the system layer, under the names the framework's callers use.
using tessarin::sys::BytesToHexText;
using tessarin::sys::HexDigitValue;
using tessarin::sys::Utf8Prefix;
using tessarin::sys::Utf8ToCodePoints;

/** The value of at most two hex digits at the start of text (stops at the first other character). */
std::uint8_t HexPairToByte(std::string_view text);

/** Every non-hex character is dropped, then the digits are paired in order; an odd last digit is dropped. */
std::vector<std::uint8_t> HexTextToBytes(std::string_view text);

inline std::string BytesToHexText(const std::vector<std::uint8_t>& bytes)
{
    return BytesToHexText(bytes.data(), bytes.size());
}

/** Removes leading and trailing spaces and tabs, in place; returns text. */
std::string& TrimBlanks(std::string& text);

/** True when the whole text matches mask: '*' any run of characters (also none), '?' exactly one character. */
bool WildcardMatch(std::string_view mask, std::string_view text);
/** WildcardMatch with the letters a-z and A-Z compared without regard to case. */
bool WildcardMatchNoCase(std::string_view mask, std::string_view text);
/** True when one of masks matches name (WildcardMatchNoCase); false for no masks. */
bool MatchesAnyMask(const std::vector<std::string>& masks, std::string_view name);

/** The text with A-Z made lower case (other characters unchanged). */
std::string AsciiLower(std::string_view text);
/** The text with a-z made upper case (other characters unchanged). */
std::string AsciiUpper(std::string_view text);

/** printf into a std::string (no length limit). */
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
