// SPDX-License-Identifier: GPL-3.0-or-later
// Code pages by number, converted through iconv: the "ANSI", OEM and Mac code pages and the single-byte list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin::sys {

/** The desktop's character set stands in for the Windows "ANSI" code page: UTF-8. */
inline constexpr uint32_t kCodePageAnsi = 65001;
/** The "OEM" code page: IBM PC 437. */
inline constexpr uint32_t kCodePageOem = 437;
/** The "MAC" code page: Mac OS Roman. */
inline constexpr uint32_t kCodePageMac = 10000;
/** UTF-8 by its Windows number. */
inline constexpr uint32_t kCodePageUtf8 = 65001;

struct CodePageEntry
{
    uint32_t codePage = 0;
    /** "437 (IBM437)"; the computer's three carry "Computer ANSI - ", "Computer OEM - " or "Computer MAC - ". */
    std::string name;
};

/**
 * The code pages offered for 8-bit text: first the computer's ANSI, OEM and Mac code pages with their
 * prefixes, then every single-byte code page from 4 to 64999 that iconv converts, in ascending order. Built
 * once on first use (thread-safe) from a fixed table, without calling iconv; read-only afterwards.
 */
const std::vector<CodePageEntry>& CodePageList();

/** The iconv name of a code page number, or an empty string when iconv does not know it. */
std::string IconvNameOfCodePage(uint32_t codePage);

/** True when iconv converts the code page and every byte stands alone (no lead bytes, no shift states). */
bool IsSingleByteCodePage(uint32_t codePage);

/**
 * Converts UTF-16 text to bytes of a code page. A character the code page cannot hold becomes the code
 * page's default character (its '?'), as does an unpaired surrogate. False when iconv does not know the
 * code page (out is then empty).
 */
bool Utf16ToCodePage(uint32_t codePage, std::u16string_view text, std::string& out);

/**
 * Converts bytes of a code page to UTF-16. A byte (or sequence) the code page does not define becomes
 * U+FFFD. False when iconv does not know the code page (out is then empty).
 */
bool CodePageToUtf16(uint32_t codePage, std::string_view bytes, std::u16string& out);

} // namespace tessarin::sys
