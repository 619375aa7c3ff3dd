#pragma once
// CFile: a file of bytes on disk; CMemFile: the same in memory. They are what
// a CArchive reads and writes. Failures throw CFileException (file) as the
// framework does.

#include <cstdio>
#include <vector>

#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    ~CFile() override;

    // Opens the file at `path` (modeCreate makes or empties it); FALSE, with the reason in `error`, on failure.
    virtual BOOL Open(LPCWSTR path, UINT openFlags, class CFileException* error = nullptr);
    // Reads up to `count` bytes; the bytes read (fewer at the end of the file).
    virtual UINT Read(void* buffer, UINT count);
    // Writes `count` bytes; throws CFileException when they cannot all be written.
    virtual void Write(const void* buffer, UINT count);
    // Moves the position; the new position.
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    virtual ULONGLONG GetLength() const;
    virtual ULONGLONG GetPosition() const;
    virtual void Flush();
    virtual void Close();
    CString GetFilePath() const { return m_path; }

protected:
    std::FILE* m_file = nullptr;
    CString m_path;
};

class CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)
public:
    // An empty file that grows as it is written.
    CMemFile() = default;
    // A file holding a copy of `size` bytes, positioned at its start.
    CMemFile(const BYTE* bytes, UINT size);

    BOOL Open(LPCWSTR path, UINT openFlags, CFileException* error = nullptr) override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override { return m_bytes.size(); }
    ULONGLONG GetPosition() const override { return m_position; }
    void Flush() override {}
    void Close() override {}
    // The bytes written so far.
    const std::vector<BYTE>& Bytes() const { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
    std::size_t m_position = 0;
};
