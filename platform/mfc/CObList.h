#pragma once
// CObList: a doubly linked list of CObject pointers. The list never owns the
// objects it holds: removing an entry leaves the object alone.
//
// Nodes are allocated in blocks of the block size given at construction and
// reused from a free list, so that adding many entries costs few
// allocations; RemoveAll returns every block. A POSITION names one node and
// stays valid until that node is removed. An empty list has no positions:
// its head and tail positions are null, and stepping past either end gives a
// null position. Passing a null position throws std::out_of_range.

#include <memory>
#include <vector>

#include "platform/mfc/CObject.h"
#include "platform/win32/win_types.h"

// A place in a list: opaque, null for none.
typedef struct __POSITION* POSITION;

class CObList : public CObject {
public:
    // An empty list allocating nodes `blockSize` at a time (values below 1 take the usual 10).
    explicit CObList(INT_PTR blockSize = 10);
    ~CObList() override;

    // ---- Count ----
    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }

    // ---- Adding ----
    // Puts the object first (or last); returns its position.
    POSITION AddHead(CObject* newElement);
    POSITION AddTail(CObject* newElement);

    // ---- Iterating ----
    POSITION GetHeadPosition() const { return ToPosition(m_head); }
    POSITION GetTailPosition() const { return ToPosition(m_tail); }
    // The object at `position`; `position` moves to the next (or previous) node, null past the end.
    CObject*& GetNext(POSITION& position);
    CObject* GetNext(POSITION& position) const;
    CObject*& GetPrev(POSITION& position);
    CObject* GetPrev(POSITION& position) const;
    // The object at `position`.
    CObject*& GetAt(POSITION position);
    CObject* GetAt(POSITION position) const;

    // ---- Removing ----
    // Empties the list and releases its node blocks; the objects stay as they are.
    void RemoveAll();

private:
    struct Node {
        Node* next;
        Node* prev;
        CObject* data;
    };

    static POSITION ToPosition(Node* node) { return reinterpret_cast<POSITION>(node); }
    static Node* ToNode(POSITION position);
    Node* NewNode(Node* prev, Node* next, CObject* data);

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    Node* m_free = nullptr; // unused nodes of the blocks, linked through `next`
    INT_PTR m_count = 0;
    INT_PTR m_blockSize;
    std::vector<std::unique_ptr<Node[]>> m_blocks; // every node lives in one of these
};
