// SPDX-License-Identifier: GPL-3.0-or-later
// Text helpers: ';'-separated lists, hex text and bytes, blank trimming, '*'/'?' wildcard masks.
// Text is UTF-8; wildcards match whole characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/** The non-empty items between ';' characters. */
std::vector<std::string> SplitSemicolonList(std::string_view text);

/** The value of one hex digit (0-9, a-f, A-F); -1 for any other character. */
int HexDigitValue(char c);

/** The value of at most two hex digits at the start of text (stops at the first other character). */
std::uint8_t HexPairToByte(std::string_view text);

/** Every non-hex character is dropped, then the digits are paired in order; an odd last digit is dropped. */
std::vector<std::uint8_t> HexTextToBytes(std::string_view text);

/** Two upper-case hex digits per byte, nothing between them. */
std::string BytesToHexText(const std::uint8_t* bytes, std::size_t count);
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

/** The text with A-Z made lower case (other characters unchanged). */
std::string AsciiLower(std::string_view text);
/** The text with a-z made upper case (other characters unchanged). */
std::string AsciiUpper(std::string_view text);

/** UTF-8 text as code points: surrogate pairs joined, a lone surrogate kept as it is. */
std::u32string Utf8ToCodePoints(std::string_view text);

/** printf into a std::string (no length limit). */
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

/** The longest prefix of text of at most maxBytes bytes that does not split a UTF-8 sequence. */
std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes);
