// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 <-> UTF-16 conversion: the one place where text changes its encoding form, decodes UTF-8 or cuts it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessarin::sys {

/**
 * Converts UTF-8 to UTF-16 (surrogate pairs above U+FFFF).
 * Malformed sequences (overlong forms, surrogates, truncated sequences, values above U+10FFFF)
 * become U+FFFD, one per maximal ill-formed subpart; if valid is given it is set to false then.
 */
std::u16string Utf8ToUtf16(std::string_view utf8, bool* valid = nullptr);

/**
 * Converts UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD (EF BF BD);
 * if valid is given it is set to false then.
 */
std::string Utf16ToUtf8(std::u16string_view utf16, bool* valid = nullptr);

/** True when the bytes are well-formed UTF-8. */
bool IsValidUtf8(std::string_view bytes);

/**
 * Decodes the code point at pos and moves pos past it. A malformed sequence gives U+FFFD and moves past its
 * maximal ill-formed subpart (at least one byte); valid, when given, is then set to false (else left alone).
 * pos must be below text.size().
 */
char32_t DecodeUtf8At(std::string_view text, std::size_t& pos, bool* valid = nullptr);

/** UTF-8 text as code points, malformed sequences as U+FFFD. */
std::u32string Utf8ToCodePoints(std::string_view text);

/**
 * The length of the longest start of text that is at most maxBytes long and does not end inside a UTF-8
 * sequence: a sequence cut by maxBytes, or incomplete at the end of text, stays out whole.
 */
std::size_t Utf8CutLength(std::string_view text, std::size_t maxBytes);

/** The start of text that Utf8CutLength keeps. */
inline std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes)
{
    return text.substr(0, Utf8CutLength(text, maxBytes));
}

/** Decodes UTF-16LE bytes (no byte-order mark handling); an odd trailing byte is ignored. */
std::u16string Utf16LeBytesToString(std::string_view bytes);

/** Encodes UTF-16 code units as UTF-16LE bytes. */
std::string StringToUtf16LeBytes(std::u16string_view text);

} // namespace tessarin::sys
