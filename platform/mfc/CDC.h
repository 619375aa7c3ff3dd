#pragma once
// Device contexts and GDI objects as far as measuring text goes: CDC (with
// CClientDC and CPaintDC), CGdiObject and CFont. Drawing comes with the
// pictures of windows.

#include "platform/mfc/CObject.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CString.h"
#include "platform/win32/gdi.h"

class CWnd;

class CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
public:
    CGdiObject() = default;
    ~CGdiObject() override;
    HGDIOBJ m_hObject = nullptr;
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    // Makes the object name a stock object (DEFAULT_GUI_FONT); FALSE for an unknown index.
    BOOL CreateStockObject(int index);
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    // The object for a font handle: a temporary one that lives until the thread's next idle time; null for null.
    static CFont* FromHandle(HFONT font);
};

class CDC : public CObject {
    DECLARE_DYNCREATE(CDC)
public:
    CDC() = default;
    ~CDC() override;
    HDC m_hDC = nullptr;
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL Attach(HDC dc);
    HDC Detach();
    // The object for a device context: a temporary one that lives until the thread's next idle time.
    static CDC* FromHandle(HDC dc);

    // Selects a font; the font selected before.
    CFont* SelectObject(CFont* font);
    CGdiObject* SelectStockObject(int index);
    // The extent of the text in the selected font.
    CSize GetTextExtent(LPCWSTR text, int count) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
};

// The client area's device context of a window, released when the object goes.
class CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(CWnd* window);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};

// BeginPaint when made, EndPaint when it goes.
class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWnd;
};
