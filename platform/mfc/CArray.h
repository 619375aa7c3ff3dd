#pragma once
// CArray: a growable array of values, indexed from 0. CPtrArray is an array
// of plain pointers built on it. An index outside the array throws
// std::out_of_range. `growBy` is how many elements the storage grows by at
// least when it must grow (-1: a default that rises with the size).

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/mfc/CObject.h"

template <typename TYPE, typename ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;
    ~CArray() override = default;

    // ---- Size ----
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    BOOL IsEmpty() const { return m_items.empty(); }
    // Grows with default values or cuts to `size` elements.
    void SetSize(INT_PTR size, INT_PTR growBy = -1)
    {
        if (size < 0) throw std::out_of_range("array size");
        if (growBy >= 0) m_growBy = growBy;
        Reserve(static_cast<std::size_t>(size));
        m_items.resize(static_cast<std::size_t>(size));
    }
    void FreeExtra() { m_items.shrink_to_fit(); }
    void RemoveAll() { m_items.clear(); }

    // ---- Elements ----
    const TYPE& GetAt(INT_PTR index) const { return m_items[Checked(index)]; }
    TYPE& GetAt(INT_PTR index) { return m_items[Checked(index)]; }
    void SetAt(INT_PTR index, ARG_TYPE value) { m_items[Checked(index)] = value; }
    TYPE& ElementAt(INT_PTR index) { return m_items[Checked(index)]; }
    const TYPE& ElementAt(INT_PTR index) const { return m_items[Checked(index)]; }
    const TYPE& operator[](INT_PTR index) const { return GetAt(index); }
    TYPE& operator[](INT_PTR index) { return ElementAt(index); }
    TYPE* GetData() { return m_items.data(); }
    const TYPE* GetData() const { return m_items.data(); }
    // Sets element `index`, growing the array with default values to reach it.
    void SetAtGrow(INT_PTR index, ARG_TYPE value)
    {
        if (index < 0) throw std::out_of_range("array index");
        const TYPE copy = value; // `value` may be an element that growing moves
        if (index >= GetSize()) SetSize(index + 1);
        m_items[static_cast<std::size_t>(index)] = copy;
    }

    // ---- Adding and removing ----
    // Appends one value; returns its index.
    INT_PTR Add(ARG_TYPE value)
    {
        SetAtGrow(GetSize(), value);
        return GetSize() - 1;
    }
    // Appends every value of `other` (which may be this array); returns the index of the first appended.
    INT_PTR Append(const CArray& other)
    {
        const INT_PTR first = GetSize();
        const std::vector<TYPE> copy = other.m_items;
        Reserve(m_items.size() + copy.size());
        m_items.insert(m_items.end(), copy.begin(), copy.end());
        return first;
    }
    // Makes this array a copy of `other`.
    void Copy(const CArray& other)
    {
        if (&other != this) m_items = other.m_items;
    }
    // Inserts `count` copies of `value` before `index` (index may be past the end: the array grows to it).
    void InsertAt(INT_PTR index, ARG_TYPE value, INT_PTR count = 1)
    {
        if (index < 0 || count < 0) throw std::out_of_range("array index");
        const TYPE copy = value;
        if (index > GetSize()) SetSize(index);
        Reserve(m_items.size() + static_cast<std::size_t>(count));
        m_items.insert(m_items.begin() + index, static_cast<std::size_t>(count), copy);
    }
    // Inserts the values of `other` before `index`.
    void InsertAt(INT_PTR index, const CArray* other)
    {
        if (index < 0 || index > GetSize() || other == nullptr) throw std::out_of_range("array index");
        const std::vector<TYPE> copy = other->m_items;
        m_items.insert(m_items.begin() + index, copy.begin(), copy.end());
    }
    // Removes `count` elements from `index`.
    void RemoveAt(INT_PTR index, INT_PTR count = 1)
    {
        if (index < 0 || count < 0 || index + count > GetSize()) throw std::out_of_range("array index");
        m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
    }

private:
    std::size_t Checked(INT_PTR index) const
    {
        if (index < 0 || index >= GetSize()) throw std::out_of_range("array index");
        return static_cast<std::size_t>(index);
    }
    void Reserve(std::size_t size)
    {
        if (size <= m_items.capacity()) return;
        const std::size_t step =
            m_growBy > 0 ? static_cast<std::size_t>(m_growBy) : std::clamp<std::size_t>(m_items.size() / 8, 4, 1024);
        m_items.reserve(std::max(size, m_items.capacity() + step));
    }

    std::vector<TYPE> m_items;
    INT_PTR m_growBy = -1;
};
