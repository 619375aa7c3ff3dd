#pragma once
// CList: a doubly linked list of values, with positions. CObList and CPtrList
// are lists of CObject and plain pointers built on it.
//
// Nodes are allocated in blocks of the block size given at construction and
// reused from a free list, so that adding many entries costs few
// allocations; RemoveAll returns every block. A POSITION names one node and
// stays valid until that node is removed. An empty list has no positions:
// its head and tail positions are null, and stepping past either end gives a
// null position. Passing a null position, or asking an empty list for its
// head or tail, throws std::out_of_range.

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/mfc/CObject.h"

// A place in a list or map: opaque, null for none.
typedef struct __POSITION* POSITION;

template <typename TYPE, typename ARG_TYPE = const TYPE&>
class CList : public CObject {
public:
    // An empty list allocating nodes `blockSize` at a time (values below 1 take the usual 10).
    explicit CList(INT_PTR blockSize = 10) : m_blockSize(blockSize >= 1 ? blockSize : 10) {}
    ~CList() override = default;

    // ---- Count ----
    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }

    // ---- Ends ----
    TYPE& GetHead() { return Checked(m_head)->data; }
    const TYPE& GetHead() const { return Checked(m_head)->data; }
    TYPE& GetTail() { return Checked(m_tail)->data; }
    const TYPE& GetTail() const { return Checked(m_tail)->data; }
    // Takes the first (or last) value off the list and returns it.
    TYPE RemoveHead()
    {
        Node* node = Checked(m_head);
        TYPE value = node->data;
        Unlink(node);
        return value;
    }
    TYPE RemoveTail()
    {
        Node* node = Checked(m_tail);
        TYPE value = node->data;
        Unlink(node);
        return value;
    }

    // ---- Adding ----
    // Puts the value first (or last); returns its position.
    POSITION AddHead(ARG_TYPE value) { return InsertNode(nullptr, m_head, value); }
    POSITION AddTail(ARG_TYPE value) { return InsertNode(m_tail, nullptr, value); }
    // Puts copies of another list's values first (or last), in their order.
    void AddHead(const CList* other)
    {
        for (POSITION p = other->GetTailPosition(); p != nullptr;) AddHead(other->GetPrev(p));
    }
    void AddTail(const CList* other)
    {
        for (POSITION p = other->GetHeadPosition(); p != nullptr;) AddTail(other->GetNext(p));
    }
    // Puts the value before (or after) `position`; a null position puts it first (or last).
    POSITION InsertBefore(POSITION position, ARG_TYPE value)
    {
        if (position == nullptr) return AddHead(value);
        Node* node = ToNode(position);
        return InsertNode(node->prev, node, value);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE value)
    {
        if (position == nullptr) return AddTail(value);
        Node* node = ToNode(position);
        return InsertNode(node, node->next, value);
    }

    // ---- Walking ----
    POSITION GetHeadPosition() const { return ToPosition(m_head); }
    POSITION GetTailPosition() const { return ToPosition(m_tail); }
    // The value at `position`; `position` moves to the next (or previous) node, null past the end.
    TYPE& GetNext(POSITION& position)
    {
        Node* node = ToNode(position);
        position = ToPosition(node->next);
        return node->data;
    }
    const TYPE& GetNext(POSITION& position) const
    {
        const Node* node = ToNode(position);
        position = ToPosition(node->next);
        return node->data;
    }
    TYPE& GetPrev(POSITION& position)
    {
        Node* node = ToNode(position);
        position = ToPosition(node->prev);
        return node->data;
    }
    const TYPE& GetPrev(POSITION& position) const
    {
        const Node* node = ToNode(position);
        position = ToPosition(node->prev);
        return node->data;
    }
    TYPE& GetAt(POSITION position) { return ToNode(position)->data; }
    const TYPE& GetAt(POSITION position) const { return ToNode(position)->data; }
    void SetAt(POSITION position, ARG_TYPE value) { ToNode(position)->data = value; }

    // ---- Searching ----
    // The position of the first value equal to `value` after `startAfter` (null: from the head); null if none.
    POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const
    {
        Node* node = startAfter == nullptr ? m_head : ToNode(startAfter)->next;
        for (; node != nullptr; node = node->next)
            if (node->data == value) return ToPosition(node);
        return nullptr;
    }
    // The position of the value at `index` from the head; null when out of range.
    POSITION FindIndex(INT_PTR index) const
    {
        if (index < 0 || index >= m_count) return nullptr;
        Node* node = m_head;
        while (index-- > 0) node = node->next;
        return ToPosition(node);
    }

    // ---- Removing ----
    void RemoveAt(POSITION position) { Unlink(ToNode(position)); }
    // Empties the list and releases its node blocks.
    void RemoveAll()
    {
        m_head = m_tail = m_free = nullptr;
        m_count = 0;
        m_blocks.clear();
    }

private:
    struct Node {
        Node* next = nullptr;
        Node* prev = nullptr;
        TYPE data{};
    };

    static POSITION ToPosition(Node* node) { return reinterpret_cast<POSITION>(node); }
    static Node* ToNode(POSITION position)
    {
        if (position == nullptr) throw std::out_of_range("list position");
        return reinterpret_cast<Node*>(position);
    }
    static Node* Checked(Node* node)
    {
        if (node == nullptr) throw std::out_of_range("empty list");
        return node;
    }

    POSITION InsertNode(Node* prev, Node* next, ARG_TYPE value)
    {
        if (m_free == nullptr) {
            // A whole block at once, its nodes chained onto the free list.
            std::unique_ptr<Node[]> block(new Node[static_cast<std::size_t>(m_blockSize)]);
            for (INT_PTR k = m_blockSize - 1; k >= 0; --k) {
                block[k].next = m_free;
                m_free = &block[k];
            }
            m_blocks.push_back(std::move(block));
        }
        Node* node = m_free;
        m_free = node->next;
        node->prev = prev;
        node->next = next;
        node->data = value;
        if (prev != nullptr)
            prev->next = node;
        else
            m_head = node;
        if (next != nullptr)
            next->prev = node;
        else
            m_tail = node;
        ++m_count;
        return ToPosition(node);
    }

    void Unlink(Node* node)
    {
        if (node->prev != nullptr)
            node->prev->next = node->next;
        else
            m_head = node->next;
        if (node->next != nullptr)
            node->next->prev = node->prev;
        else
            m_tail = node->prev;
        node->data = TYPE{}; // what the value holds goes now, not when the block does
        node->next = m_free;
        m_free = node;
        --m_count;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    Node* m_free = nullptr; // unused nodes of the blocks, linked through `next`
    INT_PTR m_count = 0;
    INT_PTR m_blockSize;
    std::vector<std::unique_ptr<Node[]>> m_blocks; // every node lives in one of these
};
