#include "platform/mfc/CObList.h"

#include <stdexcept>

CObList::CObList(INT_PTR blockSize) : m_blockSize(blockSize >= 1 ? blockSize : 10) {}

CObList::~CObList() = default;

CObList::Node* CObList::ToNode(POSITION position)
{
    if (position == nullptr) throw std::out_of_range("CObList position");
    return reinterpret_cast<Node*>(position);
}

CObList::Node* CObList::NewNode(Node* prev, Node* next, CObject* data)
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
    node->data = data;
    ++m_count;
    return node;
}

POSITION CObList::AddHead(CObject* newElement)
{
    Node* node = NewNode(nullptr, m_head, newElement);
    if (m_head != nullptr)
        m_head->prev = node;
    else
        m_tail = node;
    m_head = node;
    return ToPosition(node);
}

POSITION CObList::AddTail(CObject* newElement)
{
    Node* node = NewNode(m_tail, nullptr, newElement);
    if (m_tail != nullptr)
        m_tail->next = node;
    else
        m_head = node;
    m_tail = node;
    return ToPosition(node);
}

CObject*& CObList::GetNext(POSITION& position)
{
    Node* node = ToNode(position);
    position = ToPosition(node->next);
    return node->data;
}

CObject* CObList::GetNext(POSITION& position) const
{
    const Node* node = ToNode(position);
    position = ToPosition(node->next);
    return node->data;
}

CObject*& CObList::GetPrev(POSITION& position)
{
    Node* node = ToNode(position);
    position = ToPosition(node->prev);
    return node->data;
}

CObject* CObList::GetPrev(POSITION& position) const
{
    const Node* node = ToNode(position);
    position = ToPosition(node->prev);
    return node->data;
}

CObject*& CObList::GetAt(POSITION position) { return ToNode(position)->data; }

CObject* CObList::GetAt(POSITION position) const { return ToNode(position)->data; }

void CObList::RemoveAll()
{
    m_head = m_tail = m_free = nullptr;
    m_count = 0;
    m_blocks.clear();
}
