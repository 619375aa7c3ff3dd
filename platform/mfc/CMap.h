#pragma once
// CMap: a hash table from keys to values. Keys hash through HashKey (numbers
// and pointers by value, texts by their characters) and compare with ==.
// Positions walk every association in table order; a position stays valid
// until its association is removed.

#include <memory>
#include <type_traits>
#include <vector>

#include "platform/mfc/CList.h"
#include "platform/mfc/CString.h"

// The hash of a key.
template <typename ARG_KEY>
UINT HashKey(ARG_KEY key)
{
    using Key = std::remove_cv_t<std::remove_reference_t<ARG_KEY>>;
    if constexpr (std::is_same_v<Key, CString> || std::is_same_v<Key, LPCWSTR> || std::is_same_v<Key, LPWSTR>) {
        UINT hash = 0;
        for (LPCWSTR p = static_cast<LPCWSTR>(key); p != nullptr && *p != L'\0'; ++p)
            hash = (hash << 5) + hash + static_cast<UINT>(*p);
        return hash;
    } else if constexpr (std::is_pointer_v<Key>) {
        return static_cast<UINT>(reinterpret_cast<uintptr_t>(key) >> 4);
    } else {
        return static_cast<UINT>(static_cast<uint64_t>(key) >> 4) ^ static_cast<UINT>(static_cast<uint64_t>(key));
    }
}

template <typename KEY, typename ARG_KEY, typename VALUE, typename ARG_VALUE>
class CMap : public CObject {
public:
    explicit CMap(INT_PTR blockSize = 10) { (void)blockSize; }
    ~CMap() override = default;

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }

    // Copies the value of `key` into `value`; FALSE when the key is absent.
    BOOL Lookup(ARG_KEY key, VALUE& value) const
    {
        const Node* node = Find(key);
        if (node == nullptr) return FALSE;
        value = node->value;
        return TRUE;
    }
    // The value of `key`, added with a default value when absent.
    VALUE& operator[](ARG_KEY key)
    {
        if (Node* node = Find(key)) return node->value;
        if (m_buckets.empty()) InitHashTable(17);
        auto node = std::make_unique<Node>();
        node->key = key;
        const UINT bucket = HashKey<ARG_KEY>(key) % static_cast<UINT>(m_buckets.size());
        node->bucket = bucket;
        node->next = std::move(m_buckets[bucket]);
        m_buckets[bucket] = std::move(node);
        ++m_count;
        return m_buckets[bucket]->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
    // Removes the association of `key`; FALSE when absent.
    BOOL RemoveKey(ARG_KEY key)
    {
        if (m_buckets.empty()) return FALSE;
        std::unique_ptr<Node>* link = &m_buckets[HashKey<ARG_KEY>(key) % static_cast<UINT>(m_buckets.size())];
        for (; *link; link = &(*link)->next) {
            if ((*link)->key == key) {
                *link = std::move((*link)->next);
                --m_count;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll()
    {
        for (auto& bucket : m_buckets) bucket.reset();
        m_count = 0;
    }
    // Sizes the table (only while it is empty); the usual size is 17.
    void InitHashTable(UINT size, BOOL = TRUE)
    {
        if (m_count == 0) m_buckets = std::vector<std::unique_ptr<Node>>(size > 0 ? size : 17);
    }
    UINT GetHashTableSize() const { return static_cast<UINT>(m_buckets.size()); }

    // The first association's position; null when the map is empty.
    POSITION GetStartPosition() const { return Position(NextFrom(0)); }
    // Copies the association at `position` and moves `position` to the next (null after the last).
    void GetNextAssoc(POSITION& position, KEY& key, VALUE& value) const
    {
        if (position == nullptr) throw std::out_of_range("map position");
        const Node* node = reinterpret_cast<const Node*>(position);
        key = node->key;
        value = node->value;
        position = Position(node->next ? node->next.get() : NextFrom(node->bucket + 1));
    }

private:
    struct Node {
        KEY key{};
        VALUE value{};
        UINT bucket = 0;
        std::unique_ptr<Node> next;
    };

    Node* Find(ARG_KEY key) const
    {
        if (m_buckets.empty()) return nullptr;
        for (Node* node = m_buckets[HashKey<ARG_KEY>(key) % static_cast<UINT>(m_buckets.size())].get(); node != nullptr;
             node = node->next.get())
            if (node->key == key) return node;
        return nullptr;
    }
    Node* NextFrom(std::size_t bucket) const
    {
        for (; bucket < m_buckets.size(); ++bucket)
            if (m_buckets[bucket]) return m_buckets[bucket].get();
        return nullptr;
    }
    static POSITION Position(const Node* node) { return reinterpret_cast<POSITION>(const_cast<Node*>(node)); }

    std::vector<std::unique_ptr<Node>> m_buckets;
    INT_PTR m_count = 0;
};
