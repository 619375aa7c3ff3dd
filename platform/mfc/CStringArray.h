#pragma once
// CStringArray: a growable array of CString, indexed from 0. Like every
// collection it is a CObject, copied only through Copy. An index outside the
// array throws std::out_of_range. Its Serialize writes the count and the
// strings.

#include <vector>

#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"

class CStringArray : public CObject {
    DECLARE_SERIAL(CStringArray)
public:
    CStringArray() = default;
    void Serialize(CArchive& archive) override;

    // ---- Size ----
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    BOOL IsEmpty() const { return m_items.empty(); }
    // Grows with empty strings or cuts to `size` elements; `growBy` is accepted for the caller's sake.
    void SetSize(INT_PTR size, INT_PTR growBy = -1);
    void RemoveAll() { m_items.clear(); }

    // ---- Elements ----
    const CString& GetAt(INT_PTR index) const;
    void SetAt(INT_PTR index, const CString& text);
    CString& ElementAt(INT_PTR index);
    const CString& operator[](INT_PTR index) const { return GetAt(index); }
    CString& operator[](INT_PTR index) { return ElementAt(index); }
    // Sets element `index`, growing the array with empty strings to reach it.
    void SetAtGrow(INT_PTR index, const CString& text);

    // ---- Adding and removing ----
    // Appends one string; returns its index.
    INT_PTR Add(const CString& text);
    // Appends every string of `other`; returns the index of the first appended.
    INT_PTR Append(const CStringArray& other);
    // Makes this array a copy of `other`.
    void Copy(const CStringArray& other) { m_items = other.m_items; }
    // Inserts `count` copies of `text` before `index` (index may be the size: appends).
    void InsertAt(INT_PTR index, const CString& text, INT_PTR count = 1);
    // Removes `count` elements from `index`.
    void RemoveAt(INT_PTR index, INT_PTR count = 1);

private:
    std::size_t Checked(INT_PTR index) const;

    std::vector<CString> m_items;
};
