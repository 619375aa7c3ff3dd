#include "platform/mfc/CDC.h"

#include <memory>
#include <utility>

#include "platform/mfc/CWnd.h"
#include "platform/mfc/afx_state.h"

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)

CGdiObject::~CGdiObject() = default;

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (object == nullptr || m_hObject != nullptr) return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() { return std::exchange(m_hObject, nullptr); }

BOOL CGdiObject::CreateStockObject(int index)
{
    m_hObject = GetStockObject(index);
    return m_hObject != nullptr;
}

CFont* CFont::FromHandle(HFONT font)
{
    if (font == nullptr) return nullptr;
    auto object = std::make_unique<CFont>();
    object->m_hObject = font;
    CFont* result = object.get();
    afx_internal::State().tempObjects.push_back(std::move(object));
    return result;
}

CDC::~CDC() = default;

BOOL CDC::Attach(HDC dc)
{
    if (dc == nullptr || m_hDC != nullptr) return FALSE;
    m_hDC = dc;
    return TRUE;
}

HDC CDC::Detach() { return std::exchange(m_hDC, nullptr); }

CDC* CDC::FromHandle(HDC dc)
{
    if (dc == nullptr) return nullptr;
    auto object = std::make_unique<CDC>();
    object->m_hDC = dc;
    CDC* result = object.get();
    afx_internal::State().tempObjects.push_back(std::move(object));
    return result;
}

CFont* CDC::SelectObject(CFont* font)
{
    if (font == nullptr) return nullptr;
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font->m_hObject)));
}

CGdiObject* CDC::SelectStockObject(int index)
{
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, GetStockObject(index))));
}

CSize CDC::GetTextExtent(LPCWSTR text, int count) const
{
    SIZE size{0, 0};
    GetTextExtentPoint32W(m_hDC, text, count, &size);
    return CSize(size);
}

CClientDC::CClientDC(CWnd* window) : m_hWnd(window != nullptr ? window->m_hWnd : nullptr) { m_hDC = ::GetDC(m_hWnd); }

CClientDC::~CClientDC()
{
    if (m_hDC != nullptr) ::ReleaseDC(m_hWnd, m_hDC);
}

CPaintDC::CPaintDC(CWnd* window) : m_hWnd(window != nullptr ? window->m_hWnd : nullptr)
{
    m_hDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC()
{
    if (m_hDC != nullptr) ::EndPaint(m_hWnd, &m_ps);
}
