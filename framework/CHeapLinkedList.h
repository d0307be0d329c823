// SPDX-License-Identifier: GPL-3.0-or-later
// A doubly linked list of pointer-sized items whose nodes live in a private arena (platform/sys/Arena.h), so
// owners can keep many small entries cheaply and drop them all at once. The list does not own its items:
// release what an item points to before removing its node. One owner (thread) at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/sys/Arena.h"

struct CHeapLinkedListNode
{
    void* item;
    CHeapLinkedListNode* next;
    CHeapLinkedListNode* previous;
};

class CHeapLinkedList
{
public:
    using Node = CHeapLinkedListNode;

    CHeapLinkedList() = default;
    virtual ~CHeapLinkedList();
    CHeapLinkedList(const CHeapLinkedList&) = delete;
    CHeapLinkedList& operator=(const CHeapLinkedList&) = delete;

    /** A new node at the end with a null item; nullptr when no memory is left (list unchanged). */
    virtual Node* AddEmpty() { return Add(nullptr); }
    /** A new node at the end. */
    virtual Node* Add(void* item) { return InsertAfter(m_tail, item); }
    /** A new node after node, or at the front for nullptr; nullptr when no memory is left. */
    virtual Node* InsertAfter(Node* node, void* item);
    virtual Node* InsertEmptyAfter(Node* node) { return InsertAfter(node, nullptr); }
    /** Moves node after after (nullptr: to the front); count unchanged. Always true. */
    virtual bool MoveNodeAfter(Node* node, Node* after);
    virtual bool MoveNodeToFront(Node* node) { return MoveNodeAfter(node, nullptr); }
    virtual bool MoveNodeToBack(Node* node) { return MoveNodeAfter(node, m_tail); }
    /** Unlinks and frees node (a node of this list); false when the list is empty. */
    virtual bool RemoveNode(Node* node);
    /** Removes the first node (from the head) holding item; false when none does. */
    virtual bool RemoveItem(void* item);
    /** Removes every node; true. */
    virtual bool Clear();

    Node* GetHead() const { return m_head; }
    Node* GetTail() const { return m_tail; }
    std::uint32_t GetCount() const { return m_count; }

private:
    Node* AllocateNode();
    /** Takes node out of the chain (head, tail and neighbours); the count stays. */
    void Unlink(Node* node);
    /** Puts an unlinked node after `after`, or at the front when `after` is null; the count stays. */
    void LinkAfter(Node* node, Node* after);

    tessarin::sys::Arena m_arena{16 * 1024};
    Node* m_free = nullptr; // removed nodes, reused before the arena grows
    std::uint32_t m_count = 0;
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
};
