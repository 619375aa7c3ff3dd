#pragma once
// CRegValue: one registry value's type and bytes, in a block from a private
// heap that lives as long as the value.
//
// Strings are kept as the registry stores them, UTF-16LE. A string set here
// is stored without its terminating NUL (the block keeps room for one that
// the size does not count); a multi-string is every string with its NUL and
// one more NUL. The getters never read past the size: a string ends at its
// first NUL or at the end of the data, whichever comes first. A getter whose
// type does not match returns FALSE and leaves its target unchanged.

#include <cstddef>

#include "platform/mfc/CString.h"
#include "platform/mfc/CStringArray.h"
#include "platform/win32/win_types.h"

class CRegValue {
public:
    CRegValue();
    ~CRegValue();
    CRegValue(const CRegValue&) = delete;
    CRegValue& operator=(const CRegValue&) = delete;

    // ---- Setters: each replaces the block and sets the type; FALSE when out of memory ----
    // REG_DWORD of the value's four bytes.
    BOOL SetDWord(DWORD value);
    // REG_SZ, or REG_EXPAND_SZ with `expand`: the characters without NUL (a null text is empty).
    BOOL SetString(LPCWSTR text, BOOL expand = FALSE);
    // REG_MULTI_SZ of `count` strings; an empty list is two NULs.
    BOOL SetMultiString(const LPCWSTR* strings, int count);
    BOOL SetMultiString(const CStringArray& strings);
    // REG_BINARY: a copy of `size` bytes.
    BOOL SetBinary(const void* data, DWORD size);

    // ---- Getters ----
    // REG_DWORD or REG_DWORD_BIG_ENDIAN with at least four bytes: the first four as stored.
    BOOL GetDWord(DWORD& value) const;
    // REG_SZ, REG_EXPAND_SZ (not expanded) or REG_LINK: the text up to its first NUL.
    BOOL GetString(CString& text) const;
    // REG_SZ, REG_EXPAND_SZ, REG_LINK or REG_MULTI_SZ: the data itself, UTF-16LE, `GetSize()` bytes.
    BOOL GetStringPointer(const char16_t*& data) const;
    // REG_MULTI_SZ: `strings` emptied, then filled with each string up to the first empty one.
    BOOL GetMultiString(CStringArray& strings) const;
    // REG_BINARY, REG_RESOURCE_LIST or REG_FULL_RESOURCE_DESCRIPTOR whose size is exactly `size`:
    // the bytes copied into `block`.
    BOOL GetBinary(void* block, DWORD size) const;

    DWORD GetType() const { return m_type; }
    DWORD GetSize() const { return m_size; }

private:
    friend class CRegistry;

    // Replaces the block with one of `bytes` bytes and sets the size to that; FALSE (block
    // freed) when out of memory.
    BOOL Allocate(std::size_t bytes);
    // Frees the block: data null, size 0.
    void Free();
    // The UTF-16 units of the data, up to the size.
    std::size_t Units() const { return m_size / 2; }
    char16_t UnitAt(std::size_t k) const;

    HANDLE m_heap; // the private heap the block comes from
    BYTE* m_data;  // the value's bytes; null when empty
    DWORD m_size;  // bytes in m_data that belong to the value
    DWORD m_type;  // REG_* type
};
