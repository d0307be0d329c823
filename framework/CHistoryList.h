// SPDX-License-Identifier: GPL-3.0-or-later
// A recent-items list of at most 20 texts, most recent first, kept in its own ini section as "NbItems" and
// "Item_0" to "Item_19". The combo box that shows it lives in framework/ui. One thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

class CHistoryList
{
public:
    static constexpr std::size_t kMaxItems = 20;

    CHistoryList() = default;

    /** Binds the list to an ini file and section; an empty text leaves that part unset. */
    void Bind(std::string iniPath, std::string section);
    /** Empties every entry. */
    void Clear();

    /**
     * Puts text first: an entry equal to it (case-sensitive) moves to the front, else the oldest is dropped.
     * False when unbound or text is empty.
     */
    bool Add(std::string_view text);
    /** Reads the section, each value whole (a list of many paths is given back as it was kept); false when unbound. */
    bool Load();
    /**
     * Writes "NbItems" (= Count) and the 20 "Item_%u" keys in one rewrite of the file; false (file unchanged)
     * when unbound or the write failed, with the reason in errorText.
     */
    [[nodiscard]] bool Save(std::string* errorText = nullptr) const;
    /** The number of leading non-empty entries. */
    std::size_t Count() const;
    /** Entry i (0 to 19), empty when not in use. */
    const std::string& GetItem(std::size_t i) const { return m_items.at(i); }

    const std::string& GetIniPath() const { return m_iniPath; }
    const std::string& GetSection() const { return m_section; }

private:
    bool IsBound() const { return !m_iniPath.empty() && !m_section.empty(); }

    std::string m_iniPath;
    std::string m_section;
    std::array<std::string, kMaxItems> m_items;
};
