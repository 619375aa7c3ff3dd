/*
 * Turns the framework's exceptions into readable text and throws them. The AfxThrow functions
 * allocate the object with its cause and file name; a handler then asks it for its text through
 * the virtual GetErrorMessage, whose overrides here share CopyMessage for the bounded copy.
 */
#include "platform/mfc/CException.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)

namespace {

BOOL CopyMessage(const CString& text, LPWSTR buffer, UINT bufferSize)
{
    // Also keeps bufferSize - 1 below from wrapping around to a huge count when the size is 0.
    if (buffer == nullptr || bufferSize == 0) return FALSE;
    // One place is kept for the terminator: a text of 8 characters and a buffer of 5 give 4
    // characters and L'\0'.
    const UINT count = std::min(static_cast<UINT>(text.GetLength()), bufferSize - 1);
    std::wmemcpy(buffer, text.GetString(), count);
    buffer[count] = L'\0';
    return TRUE;
}

} // namespace

// The object must come from new, and the caller's pointer is dead after this call.
void CException::Delete() { delete this; }

BOOL CException::GetErrorMessage(LPWSTR buffer, UINT bufferSize, UINT* helpContext) const
{
    if (helpContext != nullptr) *helpContext = 0;
    // Leaves an empty string, so a caller that ignores the FALSE does not show leftover
    // characters.
    if (buffer != nullptr && bufferSize > 0) buffer[0] = L'\0';
    return FALSE;
}

BOOL CInvalidArgException::GetErrorMessage(LPWSTR buffer, UINT bufferSize, UINT* helpContext) const
{
    if (helpContext != nullptr) *helpContext = 0;
    return CopyMessage(L"An invalid argument was encountered.", buffer, bufferSize);
}

CArchiveException::CArchiveException(int cause, LPCWSTR archiveName) : m_cause(cause), m_strFileName(archiveName) {}

BOOL CArchiveException::GetErrorMessage(LPWSTR buffer, UINT bufferSize, UINT* helpContext) const
{
    if (helpContext != nullptr) *helpContext = 0;
    // Indexed by the cause, so the order must match the enum in CArchiveException; a new cause
    // needs its text at the same place.
    static const LPCWSTR causes[] = {L"No error.",
                                     L"The archive could not be read or written.",
                                     L"The archive is open for reading only.",
                                     L"The archive ended unexpectedly.",
                                     L"The archive is open for writing only.",
                                     L"The archive holds a reference that names nothing.",
                                     L"The archive holds an object of an unexpected or unknown class.",
                                     L"The archive holds an object of a schema this program does not know."};
    // A cause outside the enum, such as 9 or -1, gets the general text instead of reading beyond
    // the table.
    const int cause = m_cause >= 0 && m_cause <= badSchema ? m_cause : genericException;
    CString text = causes[cause];
    if (!m_strFileName.IsEmpty()) text = m_strFileName + L": " + text;
    return CopyMessage(text, buffer, bufferSize);
}

CFileException::CFileException(LONG osError, LPCWSTR fileName) : m_lOsError(osError), m_strFileName(fileName) {}

BOOL CFileException::GetErrorMessage(LPWSTR buffer, UINT bufferSize, UINT* helpContext) const
{
    if (helpContext != nullptr) *helpContext = 0;
    CString text;
    // The error number is an errno value, as CFile stores it, hence strerror; %hs takes its narrow
    // text into the wide format.
    text.Format(L"%ls: %hs", m_strFileName.GetString(), std::strerror(static_cast<int>(m_lOsError)));
    return CopyMessage(text, buffer, bufferSize);
}

void AfxThrowUserException() { throw new CUserException; }

void AfxThrowInvalidArgException() { throw new CInvalidArgException; }

void AfxThrowArchiveException(int cause, LPCWSTR archiveName) { throw new CArchiveException(cause, archiveName); }

void AfxThrowFileException(LONG osError, LPCWSTR fileName) { throw new CFileException(osError, fileName); }
