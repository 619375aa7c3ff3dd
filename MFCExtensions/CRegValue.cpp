/*
 * Holds one registry value in memory as raw bytes with a size and a type, and converts it to and
 * from typed forms. The setters get a fresh block from Allocate, fill it and set the type last;
 * the getters test the type before they read. The block lives on a heap private to the object.
 */
#include "MFCExtensions/CRegValue.h"

#include <cstring>
#include <vector>

#include "platform/win32/heap.h"
#include "platform/win32/registry.h"
#include "platform/win32/wide_text.h"

CRegValue::CRegValue() : m_heap(HeapCreate(0, 0, 0)), m_data(nullptr), m_size(0), m_type(REG_NONE) {}

CRegValue::~CRegValue()
{
    // The block is freed while the heap it came from still exists.
    Free();
    if (m_heap != nullptr) HeapDestroy(m_heap);
}

BOOL CRegValue::Allocate(std::size_t bytes)
{
    // The old block goes first, so an allocation that fails leaves null data and size 0, not the
    // former contents.
    Free();
    // The size is kept in a DWORD; a larger count would be cut by the cast below.
    if (m_heap == nullptr || bytes > 0xFFFFFFFFu) return FALSE;
    m_data = static_cast<BYTE*>(HeapAlloc(m_heap, HEAP_ZERO_MEMORY, bytes));
    if (m_data == nullptr) return FALSE;
    m_size = static_cast<DWORD>(bytes);
    return TRUE;
}

void CRegValue::Free()
{
    if (m_data != nullptr) HeapFree(m_heap, 0, m_data);
    m_data = nullptr;
    m_size = 0;
}

char16_t CRegValue::UnitAt(std::size_t k) const
{
    // Low byte first: the bytes 41 01 give 0x0141. No bound is checked here, so the caller keeps k
    // below Units().
    return static_cast<char16_t>(m_data[2 * k] | (m_data[2 * k + 1] << 8));
}

namespace {

// The UTF-16LE of the strings, each followed by a NUL, then one more NUL; no strings are two NULs.
std::vector<BYTE> multiStringBytes(const std::vector<LPCWSTR>& strings)
{
    std::vector<BYTE> bytes;
    // One UTF-16 NUL as two bytes (resize rather than an initialiser-list insert, which g++ 12 misreads at -O2).
    auto appendNul = [&bytes] { bytes.resize(bytes.size() + 2, 0); };
    // An empty list gets this NUL and the one after the loop, four zero bytes. The list "a", "b"
    // becomes a NUL b NUL NUL, ten bytes.
    if (strings.empty()) appendNul();
    for (LPCWSTR text : strings) {
        AppendUtf16(text != nullptr ? text : L"", bytes);
        appendNul();
    }
    appendNul();
    return bytes;
}

} // namespace

BOOL CRegValue::SetDWord(DWORD value)
{
    if (!Allocate(4)) return FALSE;
    // Stores the lowest byte first whatever the machine's own order: 0x12345678 becomes 78 56 34
    // 12.
    for (int k = 0; k < 4; ++k) m_data[k] = static_cast<BYTE>(value >> (8 * k));
    m_type = REG_DWORD;
    return TRUE;
}

BOOL CRegValue::SetString(LPCWSTR text, BOOL expand)
{
    std::vector<BYTE> bytes;
    AppendUtf16(text != nullptr ? text : L"", bytes);
    if (!Allocate(bytes.size() + 2)) return FALSE; // zero-filled: the NUL the size leaves out
    if (!bytes.empty()) std::memcpy(m_data, bytes.data(), bytes.size());
    // The terminator stays in the block but is not counted: "ab" takes 6 bytes and reports 4.
    m_size = static_cast<DWORD>(bytes.size());
    m_type = expand ? REG_EXPAND_SZ : REG_SZ;
    return TRUE;
}

BOOL CRegValue::SetMultiString(const LPCWSTR* strings, int count)
{
    std::vector<LPCWSTR> list;
    // A null array, or a count of zero or less, gives an empty list.
    for (int k = 0; strings != nullptr && k < count; ++k) list.push_back(strings[k]);
    const std::vector<BYTE> bytes = multiStringBytes(list);
    if (!Allocate(bytes.size())) return FALSE;
    std::memcpy(m_data, bytes.data(), bytes.size());
    m_type = REG_MULTI_SZ;
    return TRUE;
}

BOOL CRegValue::SetMultiString(const CStringArray& strings)
{
    std::vector<LPCWSTR> list;
    for (INT_PTR k = 0; k < strings.GetSize(); ++k) list.push_back(strings[k]);
    return SetMultiString(list.data(), static_cast<int>(list.size()));
}

BOOL CRegValue::SetBinary(const void* data, DWORD size)
{
    if (data == nullptr && size != 0) return FALSE;
    if (!Allocate(size)) return FALSE;
    if (size != 0) std::memcpy(m_data, data, size);
    m_type = REG_BINARY;
    return TRUE;
}

BOOL CRegValue::GetDWord(DWORD& value) const
{
    if ((m_type != REG_DWORD && m_type != REG_DWORD_BIG_ENDIAN) || m_size < 4) return FALSE;
    value =
        static_cast<DWORD>(m_data[0] | (m_data[1] << 8) | (m_data[2] << 16) | (static_cast<DWORD>(m_data[3]) << 24));
    return TRUE;
}

BOOL CRegValue::GetString(CString& text) const
{
    if (m_type != REG_SZ && m_type != REG_EXPAND_SZ && m_type != REG_LINK) return FALSE;
    // Stops at the first NUL or at the stored size, so text reads the same with or without a
    // counted terminator.
    std::size_t units = 0;
    while (units < Units() && UnitAt(units) != 0) ++units;
    text = CString(WideFromUtf16(m_data, 2 * units).c_str());
    return TRUE;
}

BOOL CRegValue::GetStringPointer(const char16_t*& data) const
{
    if (m_type != REG_SZ && m_type != REG_EXPAND_SZ && m_type != REG_LINK && m_type != REG_MULTI_SZ) return FALSE;
    // Points into the object's own block, so it is valid only until the next successful setter,
    // Free or the object's end.
    data = reinterpret_cast<const char16_t*>(m_data);
    return TRUE;
}

BOOL CRegValue::GetMultiString(CStringArray& strings) const
{
    if (m_type != REG_MULTI_SZ) return FALSE;
    strings.RemoveAll();
    std::size_t start = 0;
    // An empty string ends the list. For a NUL b NUL NUL, start goes 0, 2, 4, and unit 4 is the
    // closing NUL.
    while (start < Units() && UnitAt(start) != 0) {
        std::size_t end = start;
        while (end < Units() && UnitAt(end) != 0) ++end;
        strings.Add(CString(WideFromUtf16(m_data + 2 * start, 2 * (end - start)).c_str()));
        start = end + 1;
    }
    return TRUE;
}

BOOL CRegValue::GetBinary(void* block, DWORD size) const
{
    if (m_type != REG_BINARY && m_type != REG_RESOURCE_LIST && m_type != REG_FULL_RESOURCE_DESCRIPTOR) return FALSE;
    // The caller must know the exact size; a larger buffer is refused as well as a smaller one.
    if (block == nullptr || size != m_size) return FALSE;
    if (size != 0) std::memcpy(block, m_data, size);
    return TRUE;
}
