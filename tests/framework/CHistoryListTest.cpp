// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/CHistoryList.h"

#include "platform/sys/IniFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using tessarin::test::TempDir;

namespace {

// Exercises a most-recent-first list of texts that can be saved to and loaded from a section of an
// INI file. Each test gets its own temporary folder and a list already bound to a path in it,
// because Add, Load and Save fail on a list without Bind. The later tests write or read the keys
// directly, which checks the stored form separately from what the list reports.
class History : public ::testing::Test
{
protected:
    void SetUp() override { m_list.Bind(m_path, "InputFileHistory"); }
    // Stops at Count, so texts that GetItem still returns beyond it do not appear here.
    std::vector<std::string> Items() const
    {
        std::vector<std::string> items;
        for (std::size_t i = 0; i < m_list.Count(); ++i)
            items.push_back(m_list.GetItem(i));
        return items;
    }

    TempDir m_dir;
    // Members are initialised in declaration order, so m_dir must stay declared before this one.
    std::string m_path = m_dir.File("t.ini");
    CHistoryList m_list;
};

TEST_F(History, MostRecentFirstCaseSensitive)
{
    EXPECT_TRUE(m_list.Add("abc"));
    EXPECT_EQ(Items(), std::vector<std::string>{"abc"});
    EXPECT_TRUE(m_list.Add("def"));
    // A known text moves to the front instead of being stored twice.
    EXPECT_TRUE(m_list.Add("abc"));
    EXPECT_EQ(Items(), (std::vector<std::string>{"abc", "def"}));
    EXPECT_TRUE(m_list.Add("ABC"));
    EXPECT_EQ(Items(), (std::vector<std::string>{"ABC", "abc", "def"}));
    EXPECT_TRUE(m_list.Add("ABC")); // already first: unchanged, still taken
    EXPECT_EQ(m_list.Count(), 3u);
    EXPECT_FALSE(m_list.Add(""));
}

TEST_F(History, TwentyFirstTextDropsTheOldest)
{
    // t0 to t20 are 21 texts for 20 places: t20 ends at index 0, t1 at index 19, and t0 is gone.
    for (int i = 0; i < 21; ++i)
        m_list.Add("t" + std::to_string(i));
    EXPECT_EQ(m_list.Count(), 20u);
    EXPECT_EQ(m_list.GetItem(0), "t20");
    EXPECT_EQ(m_list.GetItem(19), "t1");
}

TEST_F(History, UnboundListDoesNothing)
{
    // A fresh list is needed, as SetUp has already bound m_list.
    CHistoryList list;
    EXPECT_FALSE(list.Add("x"));
    EXPECT_FALSE(list.Load());
    EXPECT_FALSE(list.Save());
}

TEST_F(History, SaveWritesTwentyOneKeysAndLoadsThemBack)
{
    // "b" goes in first, so "a" is the newer text and is saved as Item_0.
    m_list.Add("b");
    m_list.Add("a");
    ASSERT_TRUE(m_list.Save());
    EXPECT_EQ(tessarin::sys::IniReadString(m_path, "InputFileHistory", "NbItems"), "2");
    EXPECT_EQ(tessarin::sys::IniReadString(m_path, "InputFileHistory", "Item_0"), "a");
    EXPECT_EQ(tessarin::sys::IniReadString(m_path, "InputFileHistory", "Item_19"), "");
    CHistoryList loaded;
    loaded.Bind(m_path, "InputFileHistory");
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.Count(), 2u);
    EXPECT_EQ(loaded.GetItem(1), "b");
}

TEST_F(History, GapHidesLaterEntriesButSaveKeepsThem)
{
    // Item_1 is left out although NbItems says 3. Counting ends at that gap, so Count is 1, while
    // GetItem(2) still returns "c".
    ASSERT_TRUE(tessarin::sys::IniWriteStrings(m_path, "InputFileHistory",
                                               {{"NbItems", "3"}, {"Item_0", "a"}, {"Item_2", "c"}}));
    ASSERT_TRUE(m_list.Load());
    EXPECT_EQ(m_list.Count(), 1u);
    EXPECT_EQ(m_list.GetItem(2), "c");
    ASSERT_TRUE(m_list.Save());
    // NbItems is rewritten to the counted 1, and Item_2 outlives the save.
    EXPECT_EQ(tessarin::sys::IniReadString(m_path, "InputFileHistory", "NbItems"), "1");
    EXPECT_EQ(tessarin::sys::IniReadString(m_path, "InputFileHistory", "Item_2"), "c");
}

// A long value (a list of many paths) is loaded whole, not cut at a buffer's size.
TEST_F(History, CountAboveTwentyAndLongValues)
{
    // NbItems is above the twenty places of the list, yet Load succeeds and the entries that exist
    // can be read.
    ASSERT_TRUE(tessarin::sys::IniWriteStrings(
        m_path, "InputFileHistory", {{"NbItems", "25"}, {"Item_0", std::string(200000, 'x')}, {"Item_1", "y"}}));
    EXPECT_TRUE(m_list.Load());
    EXPECT_EQ(m_list.GetItem(0), std::string(200000, 'x'));
    EXPECT_EQ(m_list.GetItem(1), "y");
}

} // namespace
