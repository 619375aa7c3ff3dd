/*
 * Implements the checked access, growth, insertion, removal and serialization of a string array
 * held in one std::vector. GetAt, SetAt and ElementAt pass their index through Checked, so a bad
 * index throws before the vector is touched, while SetAtGrow enlarges the array to reach an index
 * past the end. Append and InsertAt copy their argument before they change the vector, since
 * growing it could move or free the very strings being read.
 */
#include "platform/mfc/CStringArray.h"

#include "platform/mfc/CArchive.h"

#include <stdexcept>

std::size_t CStringArray::Checked(INT_PTR index) const
{
    if (index < 0 || index >= GetSize()) throw std::out_of_range("CStringArray index");
    return static_cast<std::size_t>(index);
}

void CStringArray::SetSize(INT_PTR size, INT_PTR)
{
    // Tested before the cast, which would turn a negative size into a huge unsigned one.
    if (size < 0) throw std::out_of_range("CStringArray size");
    m_items.resize(static_cast<std::size_t>(size));
}

const CString& CStringArray::GetAt(INT_PTR index) const { return m_items[Checked(index)]; }

void CStringArray::SetAt(INT_PTR index, const CString& text) { m_items[Checked(index)] = text; }

CString& CStringArray::ElementAt(INT_PTR index) { return m_items[Checked(index)]; }

void CStringArray::SetAtGrow(INT_PTR index, const CString& text)
{
    if (index < 0) throw std::out_of_range("CStringArray index");
    // Index 5 in an array of 2 resizes it to 6, leaving elements 2 to 4 empty.
    if (index >= GetSize()) m_items.resize(static_cast<std::size_t>(index) + 1);
    m_items[static_cast<std::size_t>(index)] = text;
}

INT_PTR CStringArray::Add(const CString& text)
{
    m_items.push_back(text);
    return GetUpperBound();
}

INT_PTR CStringArray::Append(const CStringArray& other)
{
    // The old size is the index the first appended string gets; an empty `other` returns it too.
    const INT_PTR first = GetSize();
    const std::vector<CString> copy = other.m_items; // `other` may be this array
    m_items.insert(m_items.end(), copy.begin(), copy.end());
    return first;
}

void CStringArray::InsertAt(INT_PTR index, const CString& text, INT_PTR count)
{
    if (index < 0 || index > GetSize() || count < 0) throw std::out_of_range("CStringArray index");
    const CString copy = text; // `text` may be an element of this array
    m_items.insert(m_items.begin() + index, static_cast<std::size_t>(count), copy);
}

void CStringArray::RemoveAt(INT_PTR index, INT_PTR count)
{
    if (index < 0 || count < 0 || index + count > GetSize()) throw std::out_of_range("CStringArray index");
    m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
}

IMPLEMENT_SERIAL(CStringArray, CObject, 0)

void CStringArray::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteCount(m_items.size());
        for (const CString& text : m_items) archive << text;
    } else {
        RemoveAll();
        for (DWORD_PTR count = archive.ReadCount(); count > 0; --count) {
            CString text;
            archive >> text;
            m_items.push_back(text);
        }
    }
}
