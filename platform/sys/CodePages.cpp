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
constexpr NamedCodePage kNamedCodePages[] = {
    {10000, "MACINTOSH"},   {10007, "MAC-CYRILLIC"}, {10017, "MACUKRAINIAN"}, {10029, "MAC-CENTRALEUROPE"},
    {10079, "MAC-IS"},      {20127, "US-ASCII"},     {20866, "KOI8-R"},       {21866, "KOI8-U"},
    {28591, "ISO-8859-1"},  {28592, "ISO-8859-2"},   {28593, "ISO-8859-3"},   {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},   {28597, "ISO-8859-7"},   {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"},  {28600, "ISO-8859-10"},  {28601, "ISO-8859-11"},  {28603, "ISO-8859-13"},
    {28604, "ISO-8859-14"}, {28605, "ISO-8859-15"},  {28606, "ISO-8859-16"},  {65001, "UTF-8"},
};

constexpr const char* kUtf16 = "UTF-16LE";

class Iconv
{
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (Ok())
            iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

std::string CandidateName(uint32_t codePage, int form)
{
    char name[32];
    static const char* const forms[] = {"CP%u", "IBM%u", "CP%03u"};
    std::snprintf(name, sizeof name, forms[form], codePage);
    return name;
}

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
    int defined = 0;
    for (int b = 0; b < 256; ++b) {
        iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr);
        char in = static_cast<char>(b);
        char out[16];
        char* inPtr = &in;
        char* outPtr = out;
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        if (iconv(cd.Get(), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            if (errno == EILSEQ)
                continue;
            return false;
        }
        iconv(cd.Get(), nullptr, nullptr, &outPtr, &outLeft);
        if (sizeof out - outLeft != 2)
            return false;
        ++defined;
    }
    return defined > 0;
}

std::string ListName(uint32_t codePage, const std::string& iconvName)
{
    char text[128];
    std::snprintf(text, sizeof text, "%u (%s)", codePage, iconvName.c_str());
    return text;
}

std::vector<CodePageEntry> BuildCodePageList()
{
    std::vector<CodePageEntry> list;
    const struct
    {
        uint32_t codePage;
        const char* prefix;
    } computer[] = {
        {kCodePageAnsi, "Computer ANSI - "}, {kCodePageOem, "Computer OEM - "}, {kCodePageMac, "Computer MAC - "}};
    for (const auto& c : computer) {
        const std::string name = IconvNameOfCodePage(c.codePage);
        // "ANSI" is UTF-8 here, which is not single-byte but is the desktop's own 8-bit text.
        if (!name.empty() && (c.codePage == kCodePageUtf8 || DecodesByteByByte(name)))
            list.push_back({c.codePage, c.prefix + ListName(c.codePage, name)});
    }
    for (uint32_t cp = 4; cp < 65000; ++cp) {
        const std::string name = IconvNameOfCodePage(cp);
        if (!name.empty() && DecodesByteByByte(name))
            list.push_back({cp, ListName(cp, name)});
    }
    return list;
}

// Runs one conversion, replacing what cannot be converted: from UTF-16 a whole code point (two units for
// a valid surrogate pair) becomes the replacement bytes; into UTF-16 one input byte becomes U+FFFD.
std::string Convert(iconv_t cd, std::string_view in, bool fromUtf16, std::string_view replacement)
{
    std::string out;
    char buffer[4096];
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        out.append(buffer, sizeof buffer - outLeft);
        if (r != static_cast<size_t>(-1) || err == E2BIG)
            continue;
        // EILSEQ, or EINVAL for an incomplete sequence at the end.
        size_t skip = 1;
        if (fromUtf16) {
            skip = inLeft >= 2 ? 2 : inLeft;
            if (inLeft >= 4) {
                const auto unit = [&](size_t i) {
                    return static_cast<uint16_t>(static_cast<unsigned char>(inPtr[i]) |
                                                 static_cast<unsigned char>(inPtr[i + 1]) << 8);
                };
                if (unit(0) >= 0xD800 && unit(0) <= 0xDBFF && unit(2) >= 0xDC00 && unit(2) <= 0xDFFF)
                    skip = 4;
            }
        }
        out.append(replacement);
        inPtr += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    return out;
}

} // namespace

std::string IconvNameOfCodePage(uint32_t codePage)
{
    for (const auto& named : kNamedCodePages)
        if (named.codePage == codePage)
            return Known(named.name) ? named.name : std::string();
    for (int form = 0; form < 3; ++form) {
        std::string name = CandidateName(codePage, form);
        if (Known(name))
            return name;
    }
    return {};
}

bool IsSingleByteCodePage(uint32_t codePage)
{
    const std::string name = IconvNameOfCodePage(codePage);
    return !name.empty() && DecodesByteByByte(name);
}

const std::vector<CodePageEntry>& CodePageList()
{
    static const std::vector<CodePageEntry> list = BuildCodePageList();
    return list;
}

bool Utf16ToCodePage(uint32_t codePage, std::u16string_view text, std::string& out)
{
    out.clear();
    const std::string name = IconvNameOfCodePage(codePage);
    if (name.empty())
        return false;
    Iconv cd(name.c_str(), kUtf16);
    if (!cd.Ok())
        return false;
    // The default character is the code page's own '?' (0x6F in EBCDIC, 0x3F elsewhere).
    std::string replacement = Convert(cd.Get(), std::string_view("?\0", 2), true, "?");
    if (replacement.empty())
        replacement = "?";
    out = Convert(cd.Get(), StringToUtf16LeBytes(text), true, replacement);
    return true;
}

bool CodePageToUtf16(uint32_t codePage, std::string_view bytes, std::u16string& out)
{
    out.clear();
    const std::string name = IconvNameOfCodePage(codePage);
    if (name.empty())
        return false;
    Iconv cd(kUtf16, name.c_str());
    if (!cd.Ok())
        return false;
    out = Utf16LeBytesToString(Convert(cd.Get(), bytes, false, std::string_view("\xFD\xFF", 2)));
    return true;
}

} // namespace tessarin::sys
