/*
 * Wraps GDI handles and device contexts in objects of two kinds: owners, whose destructors free
 * the handle, and temporary ones from FromHandle, which the thread's tempObjects list keeps and
 * which free nothing. The Create methods pass a new handle through Attach, which takes one only
 * while the object is empty. The SelectObject overloads return a temporary wrapper of what was
 * selected before, to be selected back before the new object is destroyed. The window contexts
 * empty m_hDC in their own destructors, so that the base destructor does not delete a handle that
 * must be released another way.
 */
#include "platform/mfc/CDC.h"

#include <cstring>
#include <memory>
#include <utility>

#include "platform/cximage/CxImage.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_state.h"

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)

namespace {

// A new object kept with the thread's other temporary objects until idle time.
template <typename T>
T* KeptUntilIdle()
{
    // The pointer is taken before the move and stays good after it, since only the ownership moves
    // into the list. Each call makes a new object, so two wrappers of one handle have different
    // addresses: compare the handles, and keep no pointer past idle time.
    auto object = std::make_unique<T>();
    T* result = object.get();
    afx_internal::State().tempObjects.push_back(std::move(object));
    return result;
}

} // namespace

// A temporary wrapper of the handle, owning nothing.
template <typename T>
T* AfxTemporaryGdiObject(HGDIOBJ handle)
{
    // No wrapper is made for a null handle, so a failed selection reaches the caller as a null
    // pointer.
    if (handle == nullptr) return nullptr;
    T* object = KeptUntilIdle<T>();
    object->m_hObject = handle;
    // Without this mark the idle-time clean-up would delete a handle that belongs to someone else.
    object->m_bTemporary = true;
    return object;
}

// ---- CGdiObject ----

CGdiObject::~CGdiObject()
{
    if (!m_bTemporary && m_hObject != nullptr) ::DeleteObject(m_hObject);
}

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    // Taking a second handle would lose the first undeleted. After FALSE the caller still owns the
    // handle it passed. Refusing null is also what makes the Create methods return FALSE when GDI
    // could not make the object.
    if (object == nullptr || m_hObject != nullptr) return FALSE;
    m_hObject = object;
    return TRUE;
}

// The caller owns the handle from here on; the destructor then finds null and deletes nothing.
HGDIOBJ CGdiObject::Detach() { return std::exchange(m_hObject, nullptr); }

BOOL CGdiObject::DeleteObject()
{
    // When the deletion fails, the handle is kept, so the object still names it and a later call
    // can try again.
    if (m_hObject == nullptr || !::DeleteObject(m_hObject)) return FALSE;
    m_hObject = nullptr;
    return TRUE;
}

BOOL CGdiObject::CreateStockObject(int index)
{
    // The stock object is looked up before the old one is deleted, so an unknown index leaves the
    // object as it was.
    HGDIOBJ stock = GetStockObject(index);
    if (stock == nullptr) return FALSE;
    DeleteObject();
    m_hObject = stock;
    return TRUE;
}

int CGdiObject::GetObject(int size, LPVOID out) const { return ::GetObjectW(m_hObject, size, out); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object)
{
    // A null handle has no kind and falls to the default, which gives null. Kinds without a class
    // here, such as regions, get a plain CGdiObject.
    switch (::GetObjectType(object)) {
    case OBJ_PEN: return AfxTemporaryGdiObject<CPen>(object);
    case OBJ_BRUSH: return AfxTemporaryGdiObject<CBrush>(object);
    case OBJ_FONT: return AfxTemporaryGdiObject<CFont>(object);
    case OBJ_BITMAP: return AfxTemporaryGdiObject<CBitmap>(object);
    default: return AfxTemporaryGdiObject<CGdiObject>(object);
    }
}

// ---- Pens, brushes, fonts ----

CPen::CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }

BOOL CPen::CreatePen(int style, int width, COLORREF colour)
{
    // The test for an empty object comes before the call to GDI: a pen made first and then refused
    // by Attach would have no owner. The other Create methods keep the same order.
    return m_hObject == nullptr && Attach(::CreatePen(style, width, colour));
}

CPen* CPen::FromHandle(HPEN pen) { return AfxTemporaryGdiObject<CPen>(pen); }

CBrush::CBrush(COLORREF colour) { CreateSolidBrush(colour); }

BOOL CBrush::CreateSolidBrush(COLORREF colour) { return m_hObject == nullptr && Attach(::CreateSolidBrush(colour)); }

// The destructor still passes this shared brush to ::DeleteObject, which leaves system colour
// brushes alone.
BOOL CBrush::CreateSysColorBrush(int index) { return m_hObject == nullptr && Attach(::GetSysColorBrush(index)); }

CBrush* CBrush::FromHandle(HBRUSH brush) { return AfxTemporaryGdiObject<CBrush>(brush); }

BOOL CFont::CreateFontIndirect(const LOGFONT* font)
{
    return m_hObject == nullptr && Attach(::CreateFontIndirectW(font));
}

CFont* CFont::FromHandle(HFONT font) { return AfxTemporaryGdiObject<CFont>(font); }

// ---- Bitmaps ----

BOOL CBitmap::LoadBitmap(UINT id)
{
    if (m_hObject != nullptr) return FALSE;
    const ResourceBitmap* resource = AfxFindResourceBitmap(id);
    if (resource == nullptr) return FALSE;
    CxImage picture;
    // Whatever its depth, the picture is brought to 24 bits, because the copy below needs its rows
    // to have the same layout as the new bitmap's.
    if (!picture.Decode(resource->bytes, resource->size, CXIMAGE_FORMAT_BMP) || !picture.IncreaseBpp(24))
        return FALSE;
    BITMAPINFO info{};
    // The positive height asks for bottom-up rows. A picture 5 wide has rows of 15 bytes padded to
    // 16, on both sides of the copy.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER),
                                      static_cast<LONG>(picture.GetWidth()),
                                      static_cast<LONG>(picture.GetHeight()),
                                      1,
                                      24,
                                      BI_RGB,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0};
    void* bits = nullptr;
    // DIB_RGB_COLORS takes no palette from a context, so none is passed. The memory at `bits`
    // belongs to the bitmap and goes with it.
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return FALSE;
    // Both are bottom-up rows of blue-green-red padded to four bytes.
    std::memcpy(bits, picture.GetBits(), picture.GetSize());
    return Attach(bitmap);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return m_hObject == nullptr && dc != nullptr && Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    return m_hObject == nullptr && Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

DWORD CBitmap::SetBitmapBits(DWORD count, const void* bits)
{
    return static_cast<DWORD>(::SetBitmapBits(*this, count, bits));
}

DWORD CBitmap::GetBitmapBits(DWORD count, LPVOID bits) const
{
    return static_cast<DWORD>(::GetBitmapBits(*this, static_cast<LONG>(count), bits));
}

CBitmap* CBitmap::FromHandle(HBITMAP bitmap) { return AfxTemporaryGdiObject<CBitmap>(bitmap); }

// ---- CDC ----

CDC::~CDC()
{
    if (!m_bTemporary && m_hDC != nullptr) ::DeleteDC(m_hDC);
}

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
    CDC* object = KeptUntilIdle<CDC>();
    object->m_hDC = dc;
    object->m_bTemporary = true;
    return object;
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    // A null `dc` asks for a context compatible with the screen.
    return m_hDC == nullptr && Attach(::CreateCompatibleDC(dc != nullptr ? dc->m_hDC : nullptr));
}

BOOL CDC::DeleteDC()
{
    if (m_hDC == nullptr || !::DeleteDC(m_hDC)) return FALSE;
    m_hDC = nullptr;
    return TRUE;
}

CPen* CDC::SelectObject(CPen* pen)
{
    // The wrapper returned lasts only until idle time; to put the old pen back later than that,
    // keep its handle instead. A null argument leaves the selection alone and also returns null.
    return pen != nullptr ? CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen->m_hObject))) : nullptr;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    return brush != nullptr ? CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush->m_hObject)))
                            : nullptr;
}

CFont* CDC::SelectObject(CFont* font)
{
    return font != nullptr ? CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font->m_hObject))) : nullptr;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return bitmap != nullptr
               ? CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap->m_hObject)))
               : nullptr;
}

CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    return object != nullptr ? CGdiObject::FromHandle(::SelectObject(m_hDC, object->m_hObject)) : nullptr;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, GetStockObject(index)));
}

CPoint CDC::MoveTo(int x, int y)
{
    // The zeros are what the caller gets if the call fails.
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::GetCurrentPosition() const
{
    POINT at{0, 0};
    ::GetCurrentPositionEx(m_hDC, &at);
    return CPoint(at);
}

void CDC::FillRect(LPCRECT rect, CBrush* brush)
{
    if (brush != nullptr) ::FillRect(m_hDC, rect, static_cast<HBRUSH>(brush->m_hObject));
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF colour)
{
    ::SetBkColor(m_hDC, colour);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour)
{
    // The right and bottom edges are exclusive: x = 10 with cx = 5 fills columns 10 to 14.
    const RECT rect{x, y, x + cx, y + cy};
    FillSolidRect(&rect, colour);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    // For a 4 by 3 box at (0, 0), topLeft fills x 0..2 of row 0 and y 0..1 of column 0;
    // bottomRight then fills column 3 for y 0..2 and row 2 for x 0..3.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop)
{
    // A null source suits the raster operations that read none, such as PATCOPY.
    return ::BitBlt(m_hDC, x, y, width, height, source != nullptr ? source->m_hDC : nullptr, sx, sy, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh, DWORD rop)
{
    return ::StretchBlt(m_hDC, x, y, width, height, source != nullptr ? source->m_hDC : nullptr, sx, sy, sw, sh,
                        rop);
}

CSize CDC::GetTextExtent(LPCWSTR text, int count) const
{
    SIZE size{0, 0};
    GetTextExtentPoint32W(m_hDC, text, count, &size);
    return CSize(size);
}

// ---- Window contexts ----

CClientDC::CClientDC(CWnd* window) : m_hWnd(window != nullptr ? window->m_hWnd : nullptr) { m_hDC = ::GetDC(m_hWnd); }

CClientDC::~CClientDC()
{
    // A context from GetDC must go back through ReleaseDC with the same window. Detach hands over
    // the handle and empties m_hDC in one step, so ~CDC, which runs next, has nothing to delete.
    // With a null window, this is the screen's context.
    if (m_hDC != nullptr) ::ReleaseDC(m_hWnd, Detach());
}

CPaintDC::CPaintDC(CWnd* window) : m_hWnd(window != nullptr ? window->m_hWnd : nullptr)
{
    // BeginPaint also marks the update region as painted, so this belongs in a WM_PAINT handler.
    // m_ps must stay unchanged until the destructor gives it to EndPaint.
    m_hDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC()
{
    if (m_hDC != nullptr) {
        // EndPaint works from m_ps, so the handle can be dropped first; left in place, it would be
        // deleted by ~CDC.
        Detach();
        ::EndPaint(m_hWnd, &m_ps);
    }
}
