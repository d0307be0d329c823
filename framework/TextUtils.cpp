// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/TextUtils.h"

#include "platform/sys/TextCodec.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Stateless text helpers for lists, hex, trimming, masks and formatting. Mask tests pass through
// layers: MatchesAnyMask stops at the first hit of WildcardMatchNoCase, which upper-cases both
// sides for WildcardMatch, which decodes UTF-8 so that the matcher here compares code points, not
// bytes. HexTextToBytes filters its input first, so HexPairToByte then meets only digits.
bool MatchCodePoints(const std::u32string& mask, const std::u32string& text)
{
    // One pass with one backtracking point: the position after the last '*' seen.
    std::size_t m = 0, t = 0;
    std::size_t starMask = std::u32string::npos, starText = 0;
    while (t < text.size()) {
        // Tested before the literal comparison, so a '*' in the text cannot use up the mask's '*'
        // as an ordinary character.
        if (m < mask.size() && mask[m] == U'*') {
            starMask = ++m;
            starText = t;
            if (m == mask.size())
                return true;
        } else if (m < mask.size() && (mask[m] == U'?' || mask[m] == text[t])) {
            ++m;
            ++t;
        } else if (starMask != std::u32string::npos) {
            // The last '*' takes one more character and the mask resumes after it. Mask "*ab" on
            // "aab": 'b' fails at the second 'a', so matching restarts there and succeeds.
            m = starMask;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == U'*')
        ++m;
    return m == mask.size();
}

} // namespace

std::vector<std::string> SplitSemicolonList(std::string_view text)
{
    std::vector<std::string> items;
    std::size_t pos = 0;
    // A trailing ';' leaves pos equal to the size, giving one empty, skipped item; the next step
    // goes past the size and ends the loop.
    while (pos <= text.size()) {
        std::size_t end = text.find(';', pos);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > pos)
            items.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return items;
}

std::uint8_t HexPairToByte(std::string_view text)
{
    // A lone digit counts as the low one: "7" gives 7, not 0x70.
    int value = 0;
    for (std::size_t i = 0; i < 2 && i < text.size(); ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return static_cast<std::uint8_t>(value);
}

std::vector<std::uint8_t> HexTextToBytes(std::string_view text)
{
    std::string digits;
    digits.reserve(text.size());
    for (char c : text) {
        if (HexDigitValue(c) >= 0)
            digits.push_back(c);
    }
    std::vector<std::uint8_t> bytes(digits.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = HexPairToByte(std::string_view(digits).substr(2 * i, 2));
    return bytes;
}

std::string& TrimBlanks(std::string& text)
{
    const std::size_t last = text.find_last_not_of(" \t");
    if (last == std::string::npos) {
        text.clear();
        return text;
    }
    // The tail goes first; a non-blank character is known to exist, so the search for the front
    // always finds one.
    text.erase(last + 1);
    text.erase(0, text.find_first_not_of(" \t"));
    return text;
}

bool WildcardMatch(std::string_view mask, std::string_view text)
{
    return MatchCodePoints(Utf8ToCodePoints(mask), Utf8ToCodePoints(text));
}

bool WildcardMatchNoCase(std::string_view mask, std::string_view text)
{
    return WildcardMatch(AsciiUpper(mask), AsciiUpper(text));
}

bool MatchesAnyMask(const std::vector<std::string>& masks, std::string_view name)
{
    for (const std::string& mask : masks) {
        if (WildcardMatchNoCase(mask, name))
            return true;
    }
    return false;
}

std::string AsciiLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string AsciiUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The measuring call uses up its argument list, so it gets a copy and args stays fresh for the
    // real write.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        // One extra char holds the terminating NUL that vsnprintf writes; the second resize drops
        // it.
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(args);
    return out;
}
