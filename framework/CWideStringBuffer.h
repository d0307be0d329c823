// SPDX-License-Identifier: GPL-3.0-or-later
// A growable text (UTF-8) in which exports, error lists and status texts are assembled. It grows by doubling,
// so appending piece by piece stays linear. Counts and capacities are in bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CWideStringBuffer
{
public:
    explicit CWideStringBuffer(std::size_t capacity = 4096) { Init(capacity); }

    /** Empties the text and sets the capacity (at least 1, the terminator's place). */
    void Init(std::size_t capacity);
    /** Empties the text, keeping the storage. */
    void Clear() { m_text.clear(); }
    /** Releases the storage. */
    void Free();
    /** Makes room for wanted bytes (terminator included): the capacity becomes max(2 x wanted, 2 x capacity). */
    void Reserve(std::size_t wanted);

    /** Appends text; the new count. */
    std::size_t Append(std::string_view text);
    /** Appends one character (a 0 character is ignored). */
    void AppendChar(char c);
    /** Appends 8-bit text (the system's 8-bit text is UTF-8, so it is copied). */
    void AppendAnsi(std::string_view bytes) { Append(bytes); }
    /**
     * printf-style append of at most maximum bytes. When the output needs more it keeps at most maximum - 1
     * bytes (never half a character) and returns -1; else the number of bytes added.
     */
    int AppendFormat(std::size_t maximum, const char* format, ...) __attribute__((format(printf, 3, 4)));
    /** Puts "The following errors occured:\r\n" in front of the text. */
    void PrependErrorHeader();
    /** True when the text ends with the path separator '/'. */
    bool EndsWithBackslash() const { return !m_text.empty() && m_text.back() == '/'; }

    const std::string& Text() const { return m_text; }
    const char* CStr() const { return m_text.c_str(); }
    std::size_t Count() const { return m_text.size(); }
    std::size_t Capacity() const { return m_capacity; }
    /** Cuts the text to count bytes (no-op when it is shorter). */
    void Truncate(std::size_t count);

private:
    std::string m_text;
    std::size_t m_capacity = 1;
};
