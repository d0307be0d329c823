// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/CHeapLinkedList.h"

#include <gtest/gtest.h>

namespace {

// Checks a doubly linked list of untyped pointers by changing it and reading its order back as
// text. The items are the addresses of these file-level characters, which outlive the lists in the
// tests. Fixture tests start from the order "abc" and keep the three node pointers, so that they
// can move nodes or insert behind them. Walk then compares both link directions with the count, so
// a link broken on one side shows up.
char a = 'a', b = 'b', c = 'c', x = 'x';

// A null item is written as '0'. The backward pass inserts at the front of its string, so both
// strings read head to tail and must be equal.
std::string Walk(const CHeapLinkedList& list)
{
    std::string forward, backward;
    for (auto* n = list.GetHead(); n; n = n->next)
        forward.push_back(n->item ? *static_cast<char*>(n->item) : '0');
    for (auto* n = list.GetTail(); n; n = n->previous)
        backward.insert(backward.begin(), n->item ? *static_cast<char*>(n->item) : '0');
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(forward.size(), list.GetCount());
    EXPECT_EQ(list.GetCount() == 0, list.GetHead() == nullptr && list.GetTail() == nullptr);
    return forward;
}

class HeapList : public ::testing::Test
{
protected:
    // Add appends at the back, so the order of these calls gives "abc".
    void SetUp() override
    {
        m_a = m_list.Add(&a);
        m_b = m_list.Add(&b);
        m_c = m_list.Add(&c);
    }
    CHeapLinkedList m_list;
    CHeapLinkedList::Node *m_a = nullptr, *m_b = nullptr, *m_c = nullptr;
};

TEST_F(HeapList, RemoveItem)
{
    EXPECT_TRUE(m_list.RemoveItem(&b));
    EXPECT_EQ(Walk(m_list), "ac");
    EXPECT_FALSE(m_list.RemoveItem(&x));
    // The list goes from "ac" to "aca", and removing one &a leaves "ca".
    m_list.Add(&a);
    EXPECT_TRUE(m_list.RemoveItem(&a)); // only the first
    EXPECT_EQ(Walk(m_list), "ca");
}

TEST_F(HeapList, Moves)
{
    EXPECT_TRUE(m_list.MoveNodeToBack(m_a));
    EXPECT_EQ(Walk(m_list), "bca");
    EXPECT_TRUE(m_list.MoveNodeToFront(m_list.GetTail()));
    EXPECT_EQ(Walk(m_list), "abc");
    EXPECT_TRUE(m_list.MoveNodeToFront(m_c));
    EXPECT_EQ(Walk(m_list), "cab");
    // The first argument is the node to move and the second the one it shall follow: in "cab", b
    // after c gives "cba".
    EXPECT_TRUE(m_list.MoveNodeAfter(m_b, m_c));
    EXPECT_EQ(Walk(m_list), "cba");
    EXPECT_TRUE(m_list.MoveNodeAfter(m_b, m_c)); // already there
    // Moving a node behind itself succeeds and must not unlink it.
    EXPECT_TRUE(m_list.MoveNodeAfter(m_b, m_b));
    EXPECT_EQ(Walk(m_list), "cba");
}

TEST_F(HeapList, InsertAndClear)
{
    // A null position means the front of the list.
    m_list.InsertAfter(nullptr, &x);
    EXPECT_EQ(Walk(m_list), "xabc");
    // "xabc" becomes "xabc0" here, and x behind a then gives "xaxbc0".
    m_list.InsertEmptyAfter(m_c);
    m_list.InsertAfter(m_a, &x);
    EXPECT_EQ(Walk(m_list), "xaxbc0");
    EXPECT_TRUE(m_list.RemoveNode(m_list.GetHead()));
    EXPECT_TRUE(m_list.RemoveNode(m_list.GetTail()));
    EXPECT_EQ(Walk(m_list), "axbc");
    EXPECT_TRUE(m_list.Clear());
    EXPECT_EQ(Walk(m_list), "");
    EXPECT_TRUE(m_list.Clear());
    EXPECT_FALSE(m_list.RemoveNode(m_a)); // empty list
    // A cleared list can be filled again, and its single node is both head and tail.
    auto* n = m_list.Add(&b);
    EXPECT_EQ(m_list.GetHead(), n);
    EXPECT_EQ(m_list.GetTail(), n);
}

TEST(HeapListLarge, ReusesRemovedNodes)
{
    CHeapLinkedList list;
    // Each round leaves one node, so the second and third grow the list to 10001 before shrinking
    // it again.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 10000; ++i)
            list.Add(&a);
        while (list.GetCount() > 1)
            list.RemoveNode(list.GetTail());
    }
    EXPECT_EQ(Walk(list), "a");
}

} // namespace
