#pragma once
// A growable array of plain values (pointers, points, ints) as the host's
// calls hand them over.

#include <vector>

template <typename T>
class ON_SimpleArray {
public:
    ON_SimpleArray() = default;
    explicit ON_SimpleArray(int capacity) { m_items.reserve(capacity > 0 ? static_cast<std::size_t>(capacity) : 0); }

    int Count() const { return static_cast<int>(m_items.size()); }
    void Append(const T& item) { m_items.push_back(item); }
    // Removes the item at the index; nothing outside the array.
    void Remove(int index)
    {
        if (index >= 0 && index < Count()) m_items.erase(m_items.begin() + index);
    }
    // Index of the first item equal to the value, or -1.
    int Search(const T& item) const
    {
        for (int i = 0; i < Count(); ++i)
            if (m_items[i] == item) return i;
        return -1;
    }
    void Empty() { m_items.clear(); }
    T* Array() { return m_items.data(); }
    const T* Array() const { return m_items.data(); }
    // Item i; the caller keeps i inside 0..Count() - 1.
    T& operator[](int i) { return m_items[static_cast<std::size_t>(i)]; }
    const T& operator[](int i) const { return m_items[static_cast<std::size_t>(i)]; }
    // The item at i, or null outside the array.
    T* At(int i) { return i >= 0 && i < Count() ? &m_items[static_cast<std::size_t>(i)] : nullptr; }

private:
    std::vector<T> m_items;
};
