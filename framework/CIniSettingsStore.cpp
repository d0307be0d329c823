// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/CIniSettingsStore.h"

#include "framework/TextUtils.h"
#include "platform/sys/IniFile.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace {

/** The integer a private-profile read gives: optional blanks and sign, then decimal digits; else the default. */
int ParseProfileInt(const std::string& text, int defaultValue)
{
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    // Looks past the sign for a digit, since strtoll returns 0 for text without a number and that
    // could not be told from a real 0. Parsing stops at the first other character: "12abc" gives
    // 12, a lone "-" the default.
    const char* digits = (*p == '-' || *p == '+') ? p + 1 : p;
    if (*digits < '0' || *digits > '9')
        return defaultValue;
    errno = 0;
    const long long v = std::strtoll(p, nullptr, 10);
    // Out-of-range values wrap to 32 bits, as the 32-bit conversion of the ini reader does.
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<unsigned long long>(v)));
}

} // namespace

CIniSettingsStore::CIniSettingsStore(std::string filePath) : m_filePath(std::move(filePath))
{
    (void)tessarin::sys::IniCreateFile(m_filePath);
}

bool CIniSettingsStore::EnumSectionNames(const std::function<bool(const std::string& name)>& callback) const
{
    // Calling an empty std::function would throw, so no callback means nothing to do.
    if (!callback)
        return true;
    for (const std::string& name : tessarin::sys::IniSectionNames(m_filePath)) {
        if (!callback(name))
            break;
    }
    return true;
}

bool CIniSettingsStore::SetSection(std::string_view section)
{
    // Counts the terminator: 259 bytes are accepted, 260 are refused.
    if (section.size() + 1 > kIniSectionNameSize)
        return false;
    m_section = std::string(section);
    return true;
}

bool CIniSettingsStore::ReadSectionString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                          std::string& out, std::size_t bufferSize)
{
    // Must stay alive until out is filled, because text may be a view into it.
    const std::optional<std::string> value = tessarin::sys::IniReadString(m_filePath, section, key);
    const std::string_view text = value ? std::string_view(*value) : defaultValue;
    // Leaves before bufferSize - 1 can wrap around to the largest size_t.
    if (bufferSize == 0) {
        out.clear();
        return false;
    }
    // The caller's buffer holds bufferSize - 1 bytes; a value that reaches bufferSize - 2 may have been cut.
    out = std::string(Utf8Prefix(text, bufferSize - 1));
    // The limit applies to the default text too. With bufferSize 10, 7 bytes give true and 8 give
    // false, although out can still hold 9. The first test keeps bufferSize - 2 from wrapping when
    // the size is 1.
    return bufferSize >= 2 && text.size() < bufferSize - 2;
}

bool CIniSettingsStore::ReadSectionInt(std::string_view section, std::string_view key, int defaultValue, int& out)
{
    const std::optional<std::string> value = tessarin::sys::IniReadString(m_filePath, section, key);
    // A missing key and a value that is not a number both end in the default, so the caller cannot
    // tell them apart.
    out = value ? ParseProfileInt(*value, defaultValue) : defaultValue;
    return true;
}

bool CIniSettingsStore::ReadString(std::string_view key, std::string_view defaultValue, std::string& out,
                                   std::size_t bufferSize)
{
    return ReadSectionString(m_section, key, defaultValue, out, bufferSize);
}

bool CIniSettingsStore::ReadInt(std::string_view key, int defaultValue, int& out)
{
    return ReadSectionInt(m_section, key, defaultValue, out);
}

bool CIniSettingsStore::ReadUInt64(std::string_view key, std::uint64_t defaultValue, std::uint64_t& out)
{
    char defaultText[32];
    // The default goes in as text and is parsed back like a stored value, so a missing key with
    // default 7 gives 7 and true. False is left for a stored value that is too long or has no
    // leading number.
    std::snprintf(defaultText, sizeof defaultText, "%" PRIu64, defaultValue);
    std::string text;
    std::uint64_t parsed = 0;
    // Like "%llu" in sscanf: leading blanks, then the decimal digits; a value without digits fails.
    if (ReadString(key, defaultText, text, 128)) {
        const char* p = text.c_str();
        while (*p == ' ' || *p == '\t')
            ++p;
        // The digit test is needed because sscanf would accept a sign here and turn "-1" into the
        // largest 64-bit value.
        if (*p >= '0' && *p <= '9' && std::sscanf(p, "%" SCNu64, &parsed) == 1) {
            out = parsed;
            return true;
        }
    }
    out = defaultValue;
    return false;
}

bool CIniSettingsStore::ReadBinary(std::string_view key, std::uint8_t* buffer, std::size_t size, std::size_t& count)
{
    count = 0;
    std::string text;
    // The extra 3 turns ReadString's limit into at most 2 x size digits: for size 4 the buffer
    // size is 11, so 8 digits pass and 9 fail.
    if (!ReadString(key, "", text, 2 * size + 3))
        return false;
    const std::size_t n = std::min(text.size() / 2, size);
    for (std::size_t i = 0; i < n; ++i) {
        const int high = HexDigitValue(text[2 * i]);
        const int low = HexDigitValue(text[2 * i + 1]);
        // Bytes converted before the bad pair stay in buffer and are counted: "0AFG12" gives the
        // one byte 0A, count 1 and true.
        if (high < 0 || low < 0)
            break;
        buffer[i] = static_cast<std::uint8_t>(high << 4 | low);
        count = i + 1;
    }
    return true;
}

bool CIniSettingsStore::WriteSectionString(std::string_view section, std::string_view key, std::string_view value)
{
    // Cleared before each write, so that LastErrorText cannot show the reason of an earlier
    // failure after a success.
    m_lastError.clear();
    return tessarin::sys::IniWriteString(m_filePath, section, key, value, &m_lastError);
}

bool CIniSettingsStore::WriteSectionStrings(std::string_view section,
                                            const std::vector<std::pair<std::string, std::string>>& values)
{
    m_lastError.clear();
    return tessarin::sys::IniWriteStrings(m_filePath, section, values, &m_lastError);
}

bool CIniSettingsStore::WriteSectionInt(std::string_view section, std::string_view key, int value)
{
    // The integer and string writers all end in WriteSectionString, which sets m_lastError for
    // them.
    return WriteSectionString(section, key, std::to_string(value));
}

bool CIniSettingsStore::WriteString(std::string_view key, std::string_view value)
{
    return WriteSectionString(m_section, key, value);
}

bool CIniSettingsStore::WriteInt(std::string_view key, int value)
{
    return WriteSectionInt(m_section, key, value);
}

bool CIniSettingsStore::WriteUInt64(std::string_view key, std::uint64_t value)
{
    // Plain decimal digits without a sign, the form ReadUInt64 parses.
    return WriteSectionString(m_section, key, std::to_string(value));
}

bool CIniSettingsStore::WriteBinary(std::string_view key, const std::uint8_t* bytes, std::size_t count)
{
    // Two digits per byte, so ReadBinary needs a buffer of at least count bytes to take the value
    // back.
    return WriteString(key, BytesToHexText(bytes, count));
}
