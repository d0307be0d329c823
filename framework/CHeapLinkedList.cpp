// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/CHeapLinkedList.h"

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

CHeapLinkedList::Node* CHeapLinkedList::InsertAfter(Node* node, void* item)
{
    Node* added = AllocateNode();
    if (!added)
        return nullptr;
    added->item = item;
    if (m_count == 0) {
        m_head = m_tail = added;
    } else if (!node) {
        added->next = m_head;
        m_head->previous = added;
        m_head = added;
    } else {
        added->previous = node;
        added->next = node->next;
        if (node->next)
            node->next->previous = added;
        else
            m_tail = added;
        node->next = added;
    }
    ++m_count;
    return added;
}

bool CHeapLinkedList::MoveNodeAfter(Node* node, Node* after)
{
    if (!node || node == after || (after ? after->next == node : m_head == node))
        return true;
    // Unlink.
    if (node->previous)
        node->previous->next = node->next;
    else
        m_head = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        m_tail = node->previous;
    // Link again.
    if (!after) {
        node->previous = nullptr;
        node->next = m_head;
        if (m_head)
            m_head->previous = node;
        else
            m_tail = node;
        m_head = node;
    } else {
        node->previous = after;
        node->next = after->next;
        if (after->next)
            after->next->previous = node;
        else
            m_tail = node;
        after->next = node;
    }
    return true;
}

bool CHeapLinkedList::RemoveNode(Node* node)
{
    if (m_count == 0 || !node)
        return false;
    if (node->previous)
        node->previous->next = node->next;
    else
        m_head = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        m_tail = node->previous;
    --m_count;
    if (m_count == 0) {
        // Nothing is left: give the memory back instead of keeping a free list.
        m_head = m_tail = nullptr;
        m_free = nullptr;
        m_arena.Reset();
        return true;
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
        if (node->item == item)
            return RemoveNode(node);
    }
    return false;
}

bool CHeapLinkedList::Clear()
{
    m_head = m_tail = nullptr;
    m_free = nullptr;
    m_count = 0;
    m_arena.Reset();
    return true;
}
