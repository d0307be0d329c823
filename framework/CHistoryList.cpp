// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/CHistoryList.h"

#include "framework/CIniSettingsStore.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// Keeps recent texts in a fixed array, newest first, and copies them to and from an ini section.
// Unused entries are empty strings, so the first empty one marks the end of the list for Add and
// Count. Bind must come before Add, Load or Save, which otherwise return false; Add changes memory
// only, so a caller has to call Save to keep the change.
std::string ItemKey(std::size_t i)
{
    char key[32];
    std::snprintf(key, sizeof key, "Item_%zu", i);
    return key;
}

} // namespace

void CHistoryList::Bind(std::string iniPath, std::string section)
{
    m_iniPath = std::move(iniPath);
    m_section = std::move(section);
}

void CHistoryList::Clear()
{
    for (std::string& item : m_items)
        item.clear();
}

bool CHistoryList::Add(std::string_view text)
{
    if (!IsBound() || text.empty())
        return false;
    std::size_t found = kMaxItems;
    for (std::size_t i = 0; i < kMaxItems && !m_items[i].empty(); ++i) {
        if (m_items[i] == text) {
            found = i;
            break;
        }
    }
    if (found == 0)
        return true;
    if (found < kMaxItems) {
        // Rotates just the range up to the match: with A B C D and found 2 the result is C A B D,
        // and later entries stay put.
        std::rotate(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(found),
                    m_items.begin() + static_cast<std::ptrdiff_t>(found) + 1);
        return true;
    }
    std::rotate(m_items.begin(), m_items.end() - 1, m_items.end()); // the oldest comes first ...
    m_items[0] = std::string(text);                                 // ... and is replaced
    return true;
}

bool CHistoryList::Load()
{
    if (!IsBound())
        return false;
    // Clearing first leaves the entries from n on empty when the stored list is shorter than the
    // one in memory.
    Clear();
    CIniSettingsStore store(m_iniPath);
    store.SetSection(m_section);
    int count = 0;
    store.ReadInt("NbItems", 0, count);
    // A negative count must become 0 before the conversion to size_t, which would turn it into a
    // huge number.
    const std::size_t n = count < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(count), kMaxItems);
    for (std::size_t i = 0; i < n; ++i)
        store.ReadString(ItemKey(i), "", m_items[i], std::numeric_limits<std::size_t>::max());
    return true;
}

bool CHistoryList::Save(std::string* errorText) const
{
    if (!IsBound())
        return false;
    std::vector<std::pair<std::string, std::string>> values;
    values.emplace_back("NbItems", std::to_string(Count()));
    // Writes the unused entries as well, so that texts from an earlier, longer list are
    // overwritten with empty values.
    for (std::size_t i = 0; i < kMaxItems; ++i)
        values.emplace_back(ItemKey(i), m_items[i]);
    CIniSettingsStore store(m_iniPath);
    if (store.WriteSectionStrings(m_section, values))
        return true;
    if (errorText)
        *errorText = store.LastErrorText();
    return false;
}

std::size_t CHistoryList::Count() const
{
    std::size_t n = 0;
    while (n < kMaxItems && !m_items[n].empty())
        ++n;
    return n;
}
