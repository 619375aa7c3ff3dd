#pragma once
// CArchive: writes values and objects to a CFile and reads them back.
//
// Byte layout, all little-endian:
// - numbers: their fixed width (BYTE 1, WORD and short 2, int (LONG), UINT (DWORD) and float 4, double and
//   LONGLONG 8);
// - a CString: the marker FF FE FF, then its length in UTF-16 code units (a BYTE below 255; else FF and a
//   WORD below 65535; else FF FF FF and a DWORD), then the UTF-16 code units;
// - a count (WriteCount): a WORD below 65535, else FF FF and a DWORD;
// - an object (WriteObject): WORD 0 for null; a WORD reference to an object already written; for a class
//   met for the first time FF FF, its schema (WORD), its name's length (WORD) and name (ASCII), then the
//   object's Serialize; for a class met before, 8000 + its reference, then Serialize. Classes and objects
//   take references 1, 2, 3... in the order they are first written; references from 7FFF on are written as
//   7F FF and a DWORD (with the top bit set for a class).
// Reading past the end, an unknown reference, an unknown or non-serial class, a class that does not fit the
// one asked for and a schema other than the class's throw CArchiveException.

#include <unordered_map>
#include <vector>

#include "platform/mfc/CException.h"
#include "platform/mfc/CFile.h"

class CArchive {
public:
    enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2 };

    // An archive over an open file, storing or loading.
    CArchive(CFile* file, UINT mode, int bufferSize = 4096, void* buffer = nullptr);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return m_loading; }
    BOOL IsStoring() const { return !m_loading; }
    CFile* GetFile() const { return m_file; }
    void Flush() {}
    void Close() { m_file = nullptr; }
    void Abort() { m_file = nullptr; }

    // Raw bytes; Read returns the bytes read, which may be fewer at the end of the file.
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);

    // ---- Values ----
    CArchive& operator<<(BYTE value);
    CArchive& operator<<(WORD value);
    CArchive& operator<<(short value);
    CArchive& operator<<(int value);
    CArchive& operator<<(UINT value);
    CArchive& operator<<(LONGLONG value);
    CArchive& operator<<(ULONGLONG value);
    CArchive& operator<<(float value);
    CArchive& operator<<(double value);
    CArchive& operator<<(const CString& value);
    CArchive& operator<<(const CObject* object);
    CArchive& operator>>(BYTE& value);
    CArchive& operator>>(WORD& value);
    CArchive& operator>>(short& value);
    CArchive& operator>>(int& value);
    CArchive& operator>>(UINT& value);
    CArchive& operator>>(LONGLONG& value);
    CArchive& operator>>(ULONGLONG& value);
    CArchive& operator>>(float& value);
    CArchive& operator>>(double& value);
    CArchive& operator>>(CString& value);
    CArchive& operator>>(CObject*& object);

    void WriteCount(DWORD_PTR count);
    DWORD_PTR ReadCount();

    // ---- Objects ----
    // Writes an object with its class (see the layout above); the object's class must be serial.
    void WriteObject(const CObject* object);
    // Reads an object written by WriteObject; it must be of `requested` (null: any class).
    CObject* ReadObject(const CRuntimeClass* requested);
    // The schema of the object being read (for its Serialize); (UINT)-1 outside ReadObject.
    UINT GetObjectSchema() const { return m_schema; }
    // The object whose Serialize is reading now (through ReadObject); null at the top.
    const CObject* CurrentlyReading() const { return m_reading; }
    // TRUE when ReadObject made `object` while `container`'s Serialize was reading (null: at the top); FALSE for
    // objects it did not make. A container whose read fails deletes what it made so, and tells the archive.
    BOOL MadeWithin(const CObject* object, const CObject* container) const;
    void ForgetObject(const CObject* object) { m_madeWithin.erase(object); }

private:
    void Need(void* buffer, UINT count);
    void WriteReference(DWORD reference, bool isClass);
    DWORD ReadReference(WORD tag, bool* isClass);

    CFile* m_file;
    bool m_loading;
    UINT m_schema = static_cast<UINT>(-1);
    const CObject* m_reading = nullptr;
    std::unordered_map<const CObject*, const CObject*> m_madeWithin; // what each object made was made inside
    // Storing: references of the classes and objects written so far.
    std::unordered_map<const void*, DWORD> m_written;
    // Loading: what each reference names, in order (index 0 unused).
    struct Loaded {
        CRuntimeClass* runtimeClass;
        CObject* object;
    };
    std::vector<Loaded> m_loaded{Loaded{nullptr, nullptr}};
};
