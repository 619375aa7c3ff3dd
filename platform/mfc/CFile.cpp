/*
 * Gives byte files two forms behind one interface: CFile over a C stream and CMemFile over a
 * growing vector. A CFile has to be opened before it is read, written or moved, else
 * CFileException is thrown, whereas a CMemFile is usable once constructed. Both keep one position
 * shared by reading and writing.
 */
#include "platform/mfc/CFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/mfc/CException.h"
#include "platform/win32/wide_text.h"

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CMemFile, CFile)

CFile::~CFile()
{
    // Close is not used here because it can throw, which a destructor must not do.
    if (m_file != nullptr) std::fclose(m_file);
}

BOOL CFile::Open(LPCWSTR path, UINT openFlags, CFileException* error)
{
    Close();
    // The low two bits hold the access: modeWrite alone gives "rb+", which fails when the file is
    // missing, while modeCreate | modeWrite (0x1001) gives "wb+", which makes or empties it.
    const UINT access = openFlags & 0x3;
    const char* mode = "rb";
    if (openFlags & modeCreate)
        mode = (openFlags & modeNoTruncate) ? "ab+" : "wb+";
    else if (access != modeRead)
        mode = "rb+";
    m_file = std::fopen(Utf8FromWide(path != nullptr ? path : L"").c_str(), mode);
    if (m_file == nullptr) {
        if (error != nullptr) {
            error->m_lOsError = errno;
            error->m_strFileName = path;
        }
        return FALSE;
    }
    // C leaves the first read position of an append stream to the implementation, so it is set to
    // the start.
    if ((openFlags & modeCreate) && (openFlags & modeNoTruncate)) std::fseek(m_file, 0, SEEK_SET);
    m_path = path;
    return TRUE;
}

UINT CFile::Read(void* buffer, UINT count)
{
    if (m_file == nullptr) AfxThrowFileException(EBADF, m_path);
    const std::size_t read = std::fread(buffer, 1, count, m_file);
    // A short count alone just means the end of the file; ferror tells a real failure apart.
    if (read < count && std::ferror(m_file)) AfxThrowFileException(errno, m_path);
    return static_cast<UINT>(read);
}

void CFile::Write(const void* buffer, UINT count)
{
    if (m_file == nullptr) AfxThrowFileException(EBADF, m_path);
    if (std::fwrite(buffer, 1, count, m_file) != count) AfxThrowFileException(errno, m_path);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    if (m_file == nullptr || std::fseek(m_file, static_cast<long>(offset), static_cast<int>(from)) != 0)
        AfxThrowFileException(m_file == nullptr ? EBADF : errno, m_path);
    return GetPosition();
}

ULONGLONG CFile::GetPosition() const
{
    const long position = m_file != nullptr ? std::ftell(m_file) : 0;
    return position > 0 ? static_cast<ULONGLONG>(position) : 0;
}

ULONGLONG CFile::GetLength() const
{
    if (m_file == nullptr) return 0;
    // The length is found by moving to the end, so the position is saved and put back.
    const long here = std::ftell(m_file);
    std::fseek(m_file, 0, SEEK_END);
    const long length = std::ftell(m_file);
    std::fseek(m_file, here, SEEK_SET);
    return length > 0 ? static_cast<ULONGLONG>(length) : 0;
}

void CFile::Flush()
{
    if (m_file != nullptr && std::fflush(m_file) != 0) AfxThrowFileException(errno, m_path);
}

void CFile::Close()
{
    if (m_file == nullptr) return;
    const int failed = std::fclose(m_file);
    // Cleared before the throw: fclose gives up the stream even when it fails, and the destructor
    // must not close it twice.
    m_file = nullptr;
    if (failed != 0) AfxThrowFileException(errno, m_path);
}

CMemFile::CMemFile(const BYTE* bytes, UINT size) : m_bytes(bytes, bytes + size) {}

BOOL CMemFile::Open(LPCWSTR, UINT, CFileException*) { return FALSE; }

UINT CMemFile::Read(void* buffer, UINT count)
{
    // Seek may leave the position beyond the end; the test then gives 0 instead of an unsigned
    // wrap. With 10 bytes, position 8 and count 5 read 2 bytes, and position 12 reads none.
    const std::size_t available = m_position < m_bytes.size() ? m_bytes.size() - m_position : 0;
    const std::size_t read = std::min<std::size_t>(count, available);
    if (read > 0) std::memcpy(buffer, m_bytes.data() + m_position, read);
    m_position += read;
    return static_cast<UINT>(read);
}

void CMemFile::Write(const void* buffer, UINT count)
{
    // Writing beyond the end fills the gap with zeros: 4 bytes, position 6 and count 2 grow the
    // file to 8.
    if (m_position + count > m_bytes.size()) m_bytes.resize(m_position + count);
    if (count > 0) std::memcpy(m_bytes.data() + m_position, buffer, count);
    m_position += count;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    const LONGLONG base =
        from == begin ? 0
                      : (from == current ? static_cast<LONGLONG>(m_position) : static_cast<LONGLONG>(m_bytes.size()));
    // Thrown before the position is assigned, so a failed seek leaves it as it was.
    if (base + offset < 0) AfxThrowFileException(EINVAL);
    m_position = static_cast<std::size_t>(base + offset);
    return m_position;
}
