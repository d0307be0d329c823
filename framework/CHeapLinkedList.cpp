// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/CHeapLinkedList.h"

// Keeps a doubly linked list whose nodes come from an arena and are recycled through a free list.
// Insertions and moves both go through LinkAfter, and removals and moves through Unlink; these two
// keep head, tail and neighbours consistent, while their callers adjust the count. Emptying the
// list by any route ends in Clear, which resets the arena and so invalidates every node pointer
// handed out.
CHeapLinkedList::~CHeapLinkedList()
{
    Clear();
}

CHeapLinkedList::Node* CHeapLinkedList::AllocateNode()
{
    Node* node = m_free;
    if (node) {
        m_free = node->next;
    } else {
        node = static_cast<Node*>(m_arena.Allocate(sizeof(Node)));
        if (!node)
            return nullptr;
    }
    *node = Node{nullptr, nullptr, nullptr};
    return node;
}

void CHeapLinkedList::Unlink(Node* node)
{
    if (node->previous)
        node->previous->next = node->next;
    else
        m_head = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        m_tail = node->previous;
}

void CHeapLinkedList::LinkAfter(Node* node, Node* after)
{
    // Reads the successor first, as the links it comes from are overwritten below.
    Node* next = after ? after->next : m_head;
    node->previous = after;
    node->next = next;
    if (next)
        next->previous = node;
    else
        m_tail = node;
    if (after)
        after->next = node;
    else
        m_head = node;
}

CHeapLinkedList::Node* CHeapLinkedList::InsertAfter(Node* node, void* item)
{
    Node* added = AllocateNode();
    if (!added)
        return nullptr;
    added->item = item;
    // In an empty list any node given is stale: the item becomes the only one.
    LinkAfter(added, m_count == 0 ? nullptr : node);
    ++m_count;
    return added;
}

bool CHeapLinkedList::MoveNodeAfter(Node* node, Node* after)
{
    // Linking a node after itself would make it its own neighbour, so that case must leave before
    // Unlink, as does a node already in place.
    if (!node || node == after || (after ? after->next == node : m_head == node))
        return true;
    Unlink(node);
    LinkAfter(node, after);
    return true;
}

bool CHeapLinkedList::RemoveNode(Node* node)
{
    if (m_count == 0 || !node)
        return false;
    Unlink(node);
    --m_count;
    if (m_count == 0) {
        // Nothing is left: give the memory back instead of keeping a free list.
        return Clear();
    }
    node->item = nullptr;
    node->previous = nullptr;
    node->next = m_free;
    m_free = node;
    return true;
}

bool CHeapLinkedList::RemoveItem(void* item)
{
    for (Node* node = m_head; node; node = node->next) {
        // Returns at once, because RemoveNode changes node->next and may reset the arena. A null
        // item matches nodes made by AddEmpty.
        if (node->item == item)
            return RemoveNode(node);
    }
    return false;
}

bool CHeapLinkedList::Clear()
{
    m_head = m_tail = nullptr;
    // The free nodes lie in the arena too, so this list must not outlive the reset.
    m_free = nullptr;
    m_count = 0;
    m_arena.Reset();
    return true;
}
