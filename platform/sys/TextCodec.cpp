// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextCodec.h"

namespace tessarin::sys {
namespace {

// Converts text between UTF-8, UTF-16 and code points, putting this character where the input is
// malformed instead of stopping. The UTF-8 readers loop over DecodeUtf8, which moves their
// position on by at least one byte per call, so the loops end. UTF-16 input is paired up in
// Utf16ToUtf8 itself, and Utf8CutLength looks only at the last few bytes before the cut. The
// functions share no state.
constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // U+1F600 leaves 0xF600, whose upper ten bits (0x3D) give D83D and lower ten (0x200) give
        // DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Expects a code point that is no surrogate, as nothing here tests for one; Utf16ToUtf8 replaces
// lone ones first. U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one code point at pos and advances pos. Follows the Unicode "maximal subpart"
// rule so that one bad lead byte never swallows the valid text after it.
char32_t DecodeUtf8(std::string_view s, size_t& pos, bool& ok)
{
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int need;
    char32_t cp;
    // Bounds for the next byte. Some lead bytes narrow them for the second byte: E0 and F0 to shut
    // out overlong forms, ED surrogates, F4 values above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0)
            lo = 0xA0;
        if (b0 == 0xED)
            hi = 0x9F; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        // A stray continuation byte, C0, C1 or F5 and above can start no sequence, so it is
        // replaced alone.
        ++pos;
        ok = false;
        return kReplacement;
    }
    ++pos;
    for (int i = 0; i < need; ++i) {
        if (pos >= s.size()) {
            ok = false;
            return kReplacement;
        }
        const auto b = static_cast<unsigned char>(s[pos]);
        // The byte that does not fit is not consumed, so the next call decodes it afresh: E2 82 41
        // gives one U+FFFD, then 'A'.
        if (b < lo || b > hi) {
            ok = false;
            return kReplacement;
        }
        // The narrowed bounds hold for the second byte only; later ones may be any continuation
        // byte.
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
        ++pos;
    }
    return cp;
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view utf8, bool* valid)
{
    std::u16string out;
    // Enough without growing: no byte yields more than one unit, and a four-byte sequence yields
    // two.
    out.reserve(utf8.size());
    bool ok = true;
    for (size_t pos = 0; pos < utf8.size();)
        AppendUtf16(out, DecodeUtf8(utf8, pos, ok));
    if (valid)
        *valid = ok;
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16, bool* valid)
{
    std::string out;
    // One unit takes at most three bytes; a surrogate pair takes four for its two units.
    out.reserve(utf16.size() * 3);
    bool ok = true;
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            // Reverses the split in AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // U+1F600. The low half is then skipped.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
            ok = false;
        }
        AppendUtf8(out, cp);
    }
    if (valid)
        *valid = ok;
    return out;
}

char32_t DecodeUtf8At(std::string_view text, std::size_t& pos, bool* valid)
{
    bool ok = true;
    const char32_t cp = DecodeUtf8(text, pos, ok);
    // Never sets true, so a caller can pass one flag through many calls and test it at the end.
    if (!ok && valid)
        *valid = false;
    return cp;
}

std::u32string Utf8ToCodePoints(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    bool ok = true;
    for (size_t pos = 0; pos < text.size();)
        out.push_back(DecodeUtf8(text, pos, ok));
    return out;
}

std::size_t Utf8CutLength(std::string_view text, std::size_t maxBytes)
{
    const std::size_t n = text.size() < maxBytes ? text.size() : maxBytes;
    // Back over at most three continuation bytes to the lead byte of the last sequence, and keep that sequence
    // only when all of it lies before n.
    for (std::size_t back = 1; back <= 4 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(text[n - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // With 61 E2 82 AC and maxBytes 3, the lead E2 is found at back 2 but needs 3 bytes, so 1
        // is returned; with maxBytes 4, back is 3 and all 4 stay.
        return back < length ? n - back : n;
    }
    // Reached when n is 0 or only continuation bytes were seen: there is no lead byte to cut at,
    // so the malformed bytes stay.
    return n;
}

bool IsValidUtf8(std::string_view bytes)
{
    bool ok = true;
    for (size_t pos = 0; pos < bytes.size() && ok;)
        DecodeUtf8(bytes, pos, ok);
    return ok;
}

std::u16string Utf16LeBytesToString(std::string_view bytes)
{
    std::u16string out(bytes.size() / 2, u'\0');
    // The casts to unsigned char keep a byte of 0x80 or more from being sign-extended into the
    // other half of the unit.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return out;
}

std::string StringToUtf16LeBytes(std::u16string_view text)
{
    std::string out(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        // Splitting by mask and shift gives the low byte first whatever the machine's own byte
        // order.
        out[2 * i] = static_cast<char>(text[i] & 0xFF);
        out[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return out;
}

} // namespace tessarin::sys
