// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sys/CodePages.h"

#include "platform/sys/TextCodec.h"

#include <cerrno>
#include <cstdio>
#include <iconv.h>

namespace tessarin::sys {
namespace {

// Windows numbers whose iconv names are not "CP<n>" or "IBM<n>".
struct NamedCodePage
{
    uint32_t codePage;
    const char* name;
};
// UTF-8 is the one entry that kSingleByteCodePages lacks, since it is multi-byte.
// IconvNameOfCodePage searches this table first, ListedIconvName second; a number present in both
// tables carries the same name in each, and must keep doing so or the two lookups would disagree.
constexpr NamedCodePage kNamedCodePages[] = {
    {10000, "MACINTOSH"},   {10007, "MAC-CYRILLIC"}, {10017, "MACUKRAINIAN"}, {10029, "MAC-CENTRALEUROPE"},
    {10079, "MAC-IS"},      {20127, "US-ASCII"},     {20866, "KOI8-R"},       {21866, "KOI8-U"},
    {28591, "ISO-8859-1"},  {28592, "ISO-8859-2"},   {28593, "ISO-8859-3"},   {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},   {28597, "ISO-8859-7"},   {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"},  {28600, "ISO-8859-10"},  {28601, "ISO-8859-11"},  {28603, "ISO-8859-13"},
    {28604, "ISO-8859-14"}, {28605, "ISO-8859-15"},  {28606, "ISO-8859-16"},  {65001, "UTF-8"},
};

// The single-byte code pages this system's iconv converts, with the name it knows each by: found once by trying
// every number from 4 to 64999 (about half a second of iconv_open calls, too long for every start); a test runs
// that search again and compares.
constexpr NamedCodePage kSingleByteCodePages[] = {{37, "CP037"},
                                                  {38, "CP038"},
                                                  {256, "IBM256"},
                                                  {273, "CP273"},
                                                  {274, "CP274"},
                                                  {275, "CP275"},
                                                  {277, "IBM277"},
                                                  {278, "CP278"},
                                                  {280, "CP280"},
                                                  {281, "CP281"},
                                                  {282, "CP282"},
                                                  {284, "CP284"},
                                                  {285, "CP285"},
                                                  {290, "CP290"},
                                                  {297, "CP297"},
                                                  {367, "CP367"},
                                                  {420, "CP420"},
                                                  {423, "CP423"},
                                                  {424, "CP424"},
                                                  {437, "CP437"},
                                                  {500, "CP500"},
                                                  {737, "CP737"},
                                                  {770, "CP770"},
                                                  {771, "CP771"},
                                                  {772, "CP772"},
                                                  {773, "CP773"},
                                                  {774, "CP774"},
                                                  {775, "CP775"},
                                                  {803, "CP803"},
                                                  {813, "CP813"},
                                                  {819, "CP819"},
                                                  {848, "IBM848"},
                                                  {850, "CP850"},
                                                  {851, "CP851"},
                                                  {852, "CP852"},
                                                  {855, "CP855"},
                                                  {856, "CP856"},
                                                  {857, "CP857"},
                                                  {858, "CP858"},
                                                  {860, "CP860"},
                                                  {861, "CP861"},
                                                  {862, "CP862"},
                                                  {863, "CP863"},
                                                  {864, "CP864"},
                                                  {865, "CP865"},
                                                  {866, "CP866"},
                                                  {868, "CP868"},
                                                  {869, "CP869"},
                                                  {870, "CP870"},
                                                  {871, "CP871"},
                                                  {874, "CP874"},
                                                  {875, "CP875"},
                                                  {880, "CP880"},
                                                  {891, "CP891"},
                                                  {901, "CP901"},
                                                  {902, "CP902"},
                                                  {903, "CP903"},
                                                  {904, "CP904"},
                                                  {905, "CP905"},
                                                  {912, "CP912"},
                                                  {915, "CP915"},
                                                  {916, "CP916"},
                                                  {918, "CP918"},
                                                  {920, "CP920"},
                                                  {921, "CP921"},
                                                  {922, "CP922"},
                                                  {1004, "CP1004"},
                                                  {1008, "CP1008"},
                                                  {1025, "CP1025"},
                                                  {1026, "CP1026"},
                                                  {1046, "CP1046"},
                                                  {1047, "CP1047"},
                                                  {1070, "CP1070"},
                                                  {1079, "CP1079"},
                                                  {1081, "CP1081"},
                                                  {1084, "CP1084"},
                                                  {1089, "CP1089"},
                                                  {1097, "CP1097"},
                                                  {1112, "CP1112"},
                                                  {1122, "CP1122"},
                                                  {1123, "CP1123"},
                                                  {1124, "CP1124"},
                                                  {1125, "CP1125"},
                                                  {1129, "CP1129"},
                                                  {1130, "CP1130"},
                                                  {1132, "CP1132"},
                                                  {1133, "CP1133"},
                                                  {1137, "CP1137"},
                                                  {1140, "CP1140"},
                                                  {1141, "CP1141"},
                                                  {1142, "CP1142"},
                                                  {1143, "CP1143"},
                                                  {1144, "CP1144"},
                                                  {1145, "CP1145"},
                                                  {1146, "CP1146"},
                                                  {1147, "CP1147"},
                                                  {1148, "CP1148"},
                                                  {1149, "CP1149"},
                                                  {1153, "CP1153"},
                                                  {1154, "CP1154"},
                                                  {1155, "CP1155"},
                                                  {1156, "CP1156"},
                                                  {1157, "CP1157"},
                                                  {1158, "CP1158"},
                                                  {1160, "CP1160"},
                                                  {1161, "CP1161"},
                                                  {1162, "CP1162"},
                                                  {1163, "CP1163"},
                                                  {1164, "CP1164"},
                                                  {1166, "CP1166"},
                                                  {1167, "CP1167"},
                                                  {1250, "CP1250"},
                                                  {1251, "CP1251"},
                                                  {1252, "CP1252"},
                                                  {1253, "CP1253"},
                                                  {1254, "CP1254"},
                                                  {1255, "CP1255"},
                                                  {1256, "CP1256"},
                                                  {1257, "CP1257"},
                                                  {1258, "CP1258"},
                                                  {1282, "CP1282"},
                                                  {4517, "CP4517"},
                                                  {4899, "CP4899"},
                                                  {4909, "CP4909"},
                                                  {4971, "CP4971"},
                                                  {5347, "CP5347"},
                                                  {9030, "CP9030"},
                                                  {9066, "CP9066"},
                                                  {9448, "CP9448"},
                                                  {10000, "MACINTOSH"},
                                                  {10007, "MAC-CYRILLIC"},
                                                  {10017, "MACUKRAINIAN"},
                                                  {10029, "MAC-CENTRALEUROPE"},
                                                  {10079, "MAC-IS"},
                                                  {12712, "CP12712"},
                                                  {16804, "CP16804"},
                                                  {20127, "US-ASCII"},
                                                  {20866, "KOI8-R"},
                                                  {21866, "KOI8-U"},
                                                  {28591, "ISO-8859-1"},
                                                  {28592, "ISO-8859-2"},
                                                  {28593, "ISO-8859-3"},
                                                  {28594, "ISO-8859-4"},
                                                  {28595, "ISO-8859-5"},
                                                  {28596, "ISO-8859-6"},
                                                  {28597, "ISO-8859-7"},
                                                  {28598, "ISO-8859-8"},
                                                  {28599, "ISO-8859-9"},
                                                  {28600, "ISO-8859-10"},
                                                  {28601, "ISO-8859-11"},
                                                  {28603, "ISO-8859-13"},
                                                  {28604, "ISO-8859-14"},
                                                  {28605, "ISO-8859-15"},
                                                  {28606, "ISO-8859-16"}};

// The byte order is spelled out so that iconv writes no byte order mark. With a mark in front, the
// two-byte test in DecodesByteByByte would fail and converted text would start with an extra unit.
constexpr const char* kUtf16 = "UTF-16LE";

// Owns one iconv descriptor for the length of a scope. Opening can fail, so callers check Ok()
// before they use Get().
class Iconv
{
public:
    // The order follows iconv_open: target first, source second. Swapping them still compiles and
    // converts the wrong way round.
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        // A failed open left nothing to close, and iconv_close must not be given the error value.
        if (Ok())
            iconv_close(m_cd);
    }
    // A copy would hold the same descriptor and close it a second time.
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // iconv_open reports failure as -1 cast to the handle type, not as null, so a plain null test
    // would miss it.
    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// Builds one spelling of a code page number; form must be 0, 1 or 2. For 37 the three are "CP37",
// "IBM37" and "CP037". From 100 upwards the padded form equals the first one. The longest result,
// "IBM4294967295", has 13 characters and fits the buffer.
std::string CandidateName(uint32_t codePage, int form)
{
    char name[32];
    static const char* const forms[] = {"CP%u", "IBM%u", "CP%03u"};
    std::snprintf(name, sizeof name, forms[form], codePage);
    return name;
}

// Finds out by opening a converter to UTF-16 and closing it again, so each call costs a full
// iconv_open.
bool Known(const std::string& name)
{
    Iconv cd(kUtf16, name.c_str());
    return cd.Ok();
}

// Every byte must decode on its own to exactly one UTF-16 unit, or be undefined; a lead byte, a shift
// byte or a decoder that holds a byte back (combining sequences) makes the code page not single-byte.
bool DecodesByteByByte(const std::string& name)
{
    Iconv cd(kUtf16, name.c_str());
    if (!cd.Ok())
        return false;
    // Counts the bytes that gave a character, so that a page in which every byte is undefined is
    // refused at the end.
    int defined = 0;
    for (int b = 0; b < 256; ++b) {
        // Returns the decoder to its initial state, so that a shift or a held byte from the
        // previous round cannot change what this byte means.
        iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr);
        char in = static_cast<char>(b);
        char out[16];
        char* inPtr = &in;
        char* outPtr = out;
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        // EILSEQ marks a byte with no meaning in this page, which is allowed. Any other error
        // refuses the page; EINVAL in particular says that the byte begins a longer sequence.
        if (iconv(cd.Get(), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            if (errno == EILSEQ)
                continue;
            return false;
        }
        // With no input but an output buffer, iconv writes out whatever character it still holds,
        // so the size test below counts that too.
        iconv(cd.Get(), nullptr, nullptr, &outPtr, &outLeft);
        // One UTF-16 unit takes 2 bytes, leaving 14 of the 16. A shift byte writes 0 and a
        // surrogate pair 4, and both are refused.
        if (sizeof out - outLeft != 2)
            return false;
        ++defined;
    }
    return defined > 0;
}

/** The name of a listed code page (the single-byte table, then the named ones), empty for any other. */
std::string ListedIconvName(uint32_t codePage)
{
    // Looks only at the tables and opens no converter, which keeps it cheap. The price is that a
    // name returned here is not proven to exist on the running system, so the conversions still
    // check their descriptor.
    for (const NamedCodePage& entry : kSingleByteCodePages)
        if (entry.codePage == codePage)
            return entry.name;
    for (const NamedCodePage& entry : kNamedCodePages)
        if (entry.codePage == codePage)
            return entry.name;
    return {};
}

/** The listed name, else the one iconv is found to know (conversions of numbers typed by hand). */
std::string ConversionName(uint32_t codePage)
{
    std::string name = ListedIconvName(codePage);
    // Only an unlisted number reaches the probing search, which may open up to three converters
    // before it gives up and returns an empty name.
    return name.empty() ? IconvNameOfCodePage(codePage) : name;
}

// Makes the text shown for an entry, such as "1252 (CP1252)". Text beyond 127 characters would be
// cut, far more than a table name needs.
std::string ListName(uint32_t codePage, const std::string& iconvName)
{
    char text[128];
    std::snprintf(text, sizeof text, "%u (%s)", codePage, iconvName.c_str());
    return text;
}

std::vector<CodePageEntry> BuildCodePageList()
{
    std::vector<CodePageEntry> list;
    // These three rows come first in the list. Each keeps its own constant as the code page value,
    // and a row whose constant is in neither table is left out.
    const struct
    {
        uint32_t codePage;
        const char* prefix;
    } computer[] = {
        {kCodePageAnsi, "Computer ANSI - "}, {kCodePageOem, "Computer OEM - "}, {kCodePageMac, "Computer MAC - "}};
    for (const auto& c : computer) {
        const std::string name = ListedIconvName(c.codePage);
        if (!name.empty())
            list.push_back({c.codePage, c.prefix + ListName(c.codePage, name)});
    }
    // Follows the table's ascending order. A page already added with a prefix appears here again
    // without one if the single-byte table holds it.
    for (const NamedCodePage& entry : kSingleByteCodePages)
        list.push_back({entry.codePage, ListName(entry.codePage, entry.name)});
    return list;
}

// Runs one conversion, replacing what cannot be converted: from UTF-16 a whole code point (two units for
// a valid surrogate pair) becomes the replacement bytes; into UTF-16 one input byte becomes U+FFFD.
std::string Convert(iconv_t cd, std::string_view in, bool fromUtf16, std::string_view replacement)
{
    std::string out;
    char buffer[4096];
    // iconv takes a pointer to non-const char for its input but does not write through it, so
    // dropping const is harmless here.
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    // iconv moves inPtr and lowers inLeft past what it converted. Each round therefore consumes
    // input, empties a full buffer or skips a bad sequence, and the loop comes to an end.
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // Saved at once, because the append below may allocate and change errno.
        const int err = errno;
        // Comes before the error test: the characters converted ahead of a bad sequence are
        // already in the buffer and would be lost otherwise.
        out.append(buffer, sizeof buffer - outLeft);
        // E2BIG only means that the buffer is full, so the next round goes on with an empty one. A
        // result above zero counts inexact conversions and is no error.
        if (r != static_cast<size_t>(-1) || err == E2BIG)
            continue;
        // EILSEQ, or EINVAL for an incomplete sequence at the end.
        size_t skip = 1;
        if (fromUtf16) {
            // A single odd byte at the end is skipped alone, which keeps inLeft from wrapping
            // below zero.
            skip = inLeft >= 2 ? 2 : inLeft;
            if (inLeft >= 4) {
                // Reads a little-endian unit at byte offset i, so the second unit is unit(2), not
                // unit(1). The bytes 3D D8 give 0xD83D.
                const auto unit = [&](size_t i) {
                    return static_cast<uint16_t>(static_cast<unsigned char>(inPtr[i]) |
                                                 static_cast<unsigned char>(inPtr[i + 1]) << 8);
                };
                // A valid pair is skipped whole: D83D DE00 yields one replacement, not two. A high
                // surrogate followed by an ordinary letter skips 2 bytes only, so the letter is
                // still converted.
                if (unit(0) >= 0xD800 && unit(0) <= 0xDBFF && unit(2) >= 0xDC00 && unit(2) <= 0xDFFF)
                    skip = 4;
            }
        }
        // The replacement is appended as finished output and does not pass through iconv, so it
        // must already be in the target encoding.
        out.append(replacement);
        inPtr += skip;
        inLeft -= skip;
        // Drops any state left by the failed sequence, so that decoding starts afresh at the byte
        // after it.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    // Once the input is used up, this call writes a character that is still held back and any
    // bytes needed to return to the initial shift state. Without it the last character could be
    // missing. It also leaves the descriptor ready for another Convert.
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    return out;
}

} // namespace

std::string IconvNameOfCodePage(uint32_t codePage)
{
    // A number in this table is settled here, whether or not iconv knows its name: 20127 is tried
    // as "US-ASCII" and never as "CP20127".
    for (const auto& named : kNamedCodePages)
        if (named.codePage == codePage)
            return Known(named.name) ? named.name : std::string();
    // The first spelling that iconv accepts wins, so the order of the forms decides the name where
    // several would work.
    for (int form = 0; form < 3; ++form) {
        std::string name = CandidateName(codePage, form);
        if (Known(name))
            return name;
    }
    return {};
}

// Tests the running system's iconv and not the table, opening a converter for the name and another
// for the bytes. 65001 gives false: as UTF-8, the byte 0xC2 alone is an incomplete sequence.
bool IsSingleByteCodePage(uint32_t codePage)
{
    const std::string name = IconvNameOfCodePage(codePage);
    return !name.empty() && DecodesByteByByte(name);
}

const std::vector<CodePageEntry>& CodePageList()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The language makes this initialisation happen once even if threads call together.
    static const std::vector<CodePageEntry> list = BuildCodePageList();
    return list;
}

bool Utf16ToCodePage(uint32_t codePage, std::u16string_view text, std::string& out)
{
    // Cleared before any check, so a false return leaves an empty string and not the caller's old
    // content.
    out.clear();
    const std::string name = ConversionName(codePage);
    if (name.empty())
        return false;
    Iconv cd(name.c_str(), kUtf16);
    // A listed name comes straight from the tables, so this is where a page that the system does
    // not support is noticed.
    if (!cd.Ok())
        return false;
    // The default character is the code page's own '?' (0x6F in EBCDIC, 0x3F elsewhere).
    std::string replacement = Convert(cd.Get(), std::string_view("?\0", 2), true, "?");
    // Guards against a converter that writes nothing for the question mark; an empty replacement
    // would make unconvertible characters vanish without trace.
    if (replacement.empty())
        replacement = "?";
    // Uses the same descriptor as the question mark did, which Convert has left in its initial
    // state. A euro sign sent to code page 437 becomes the single byte 0x3F, and true is still
    // returned: replaced characters do not count as failure.
    out = Convert(cd.Get(), StringToUtf16LeBytes(text), true, replacement);
    return true;
}

bool CodePageToUtf16(uint32_t codePage, std::string_view bytes, std::u16string& out)
{
    out.clear();
    // Uses the same name lookup as Utf16ToCodePage, so both directions accept the same numbers and
    // choose the same converter name.
    const std::string name = ConversionName(codePage);
    if (name.empty())
        return false;
    Iconv cd(kUtf16, name.c_str());
    if (!cd.Ok())
        return false;
    // FD FF is U+FFFD in little-endian order, matching kUtf16. Each bad byte gets its own: a UTF-8
    // text that ends in E2 82 closes with two of them, the first for the incomplete sequence and
    // the second for the stray byte left after skipping one.
    out = Utf16LeBytesToString(Convert(cd.Get(), bytes, false, std::string_view("\xFD\xFF", 2)));
    return true;
}

} // namespace tessarin::sys
