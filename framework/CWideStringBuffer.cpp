// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/CWideStringBuffer.h"

#include "framework/TextUtils.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {
// Assembles text in one std::string while keeping a separate capacity figure that follows its own
// growth rule. The append methods first call Reserve with the final size plus one byte for the
// terminator, then add to m_text. PrependErrorHeader applies its own growth formula instead.
constexpr std::string_view kErrorHeader = "The following errors occured:\r\n";
}

void CWideStringBuffer::Init(std::size_t capacity)
{
    m_text.clear();
    m_capacity = std::max<std::size_t>(capacity, 1);
    m_text.reserve(m_capacity);
}

void CWideStringBuffer::Free()
{
    // clear() would keep the allocation, so the storage is swapped into a temporary that dies at
    // once.
    std::string().swap(m_text);
    m_capacity = 1;
}

void CWideStringBuffer::Reserve(std::size_t wanted)
{
    // A request equal to the capacity also grows: at 4096, wanted 4096 gives 8192 and wanted 5000
    // gives 10000.
    if (wanted < m_capacity)
        return;
    m_capacity = std::max(2 * wanted, 2 * m_capacity);
    m_text.reserve(m_capacity);
}

std::size_t CWideStringBuffer::Append(std::string_view text)
{
    Reserve(m_text.size() + text.size() + 1);
    m_text.append(text);
    return m_text.size();
}

void CWideStringBuffer::AppendChar(char c)
{
    if (c == '\0')
        return;
    Reserve(m_text.size() + 2);
    m_text.push_back(c);
}

int CWideStringBuffer::AppendFormat(std::size_t maximum, const char* format, ...)
{
    Reserve(m_text.size() + maximum + 1);
    std::vector<char> piece(maximum + 1);
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(piece.data(), piece.size(), format, args);
    va_end(args);
    if (n < 0)
        return -1;
    // With maximum 4, "abcd" is kept whole and returns 4, while "abcde" leaves "abc" and returns
    // -1.
    if (static_cast<std::size_t>(n) <= maximum) {
        m_text.append(piece.data(), static_cast<std::size_t>(n));
        return n;
    }
    // Cut: keep at most maximum - 1 bytes, never half a character.
    const std::string_view whole(piece.data(), maximum);
    m_text.append(Utf8Prefix(whole, maximum == 0 ? 0 : maximum - 1));
    return -1;
}

void CWideStringBuffer::PrependErrorHeader()
{
    if (m_capacity < m_text.size() + kErrorHeader.size() + 1) {
        // The 64 spare bytes exceed the 31-byte header plus terminator, so this one step is
        // enough.
        m_capacity = std::max(2 * m_capacity, 2 * m_text.size() + 64);
        m_text.reserve(m_capacity);
    }
    m_text.insert(0, kErrorHeader);
}

void CWideStringBuffer::Truncate(std::size_t count)
{
    if (count < m_text.size())
        m_text.resize(count);
}
