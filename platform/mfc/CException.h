#pragma once
// The framework's exceptions. As the framework the system was written for
// does, they are thrown as pointers to objects on the heap: whoever catches
// one calls Delete() when done with it.

#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    CException() = default;
    // Frees the exception.
    void Delete();
    // Copies a description into `buffer` (cut to `bufferSize` - 1 characters); FALSE when there is none.
    virtual BOOL GetErrorMessage(LPWSTR buffer, UINT bufferSize, UINT* helpContext = nullptr) const;
};

// A failure the user has been told of already (data validation): the operation just stops.
class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
};

// An argument that is not valid.
class CInvalidArgException : public CException {
    DECLARE_DYNAMIC(CInvalidArgException)
public:
    BOOL GetErrorMessage(LPWSTR buffer, UINT bufferSize, UINT* helpContext = nullptr) const override;
};

// A failed archive operation; `m_cause` says what failed.
class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum {
        none,
        genericException,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema,
    };
    explicit CArchiveException(int cause = none, LPCWSTR archiveName = nullptr);
    BOOL GetErrorMessage(LPWSTR buffer, UINT bufferSize, UINT* helpContext = nullptr) const override;

    int m_cause;
    CString m_strFileName;
};

// A failed file operation; `m_lOsError` is the system's error number.
class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    explicit CFileException(LONG osError = 0, LPCWSTR fileName = nullptr);
    BOOL GetErrorMessage(LPWSTR buffer, UINT bufferSize, UINT* helpContext = nullptr) const override;

    LONG m_lOsError;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowArchiveException(int cause, LPCWSTR archiveName = nullptr);
[[noreturn]] void AfxThrowFileException(LONG osError, LPCWSTR fileName = nullptr);
