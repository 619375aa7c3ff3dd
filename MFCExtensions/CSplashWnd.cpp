/*
 * Shows one bitmap window at a time and lets it dismiss itself. ShowSplashScreen stores the new
 * object in the static pointer before its window is made, so that PostNcDestroy, which deletes the
 * object along with its window, clears that pointer through the destructor. The timer started in
 * OnCreate leads to CloseSplash, and from there through DestroyWindow to PostNcDestroy and the
 * delete.
 */
#include "MFCExtensions/CSplashWnd.h"

BEGIN_MESSAGE_MAP(CSplashWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

BOOL CSplashWnd::c_bShowSplashWnd = FALSE;
CSplashWnd* CSplashWnd::c_pSplashWnd = nullptr;

CSplashWnd::CSplashWnd() = default;

CSplashWnd::~CSplashWnd()
{
    // Only the object named by the pointer may clear it.
    if (c_pSplashWnd == this) c_pSplashWnd = nullptr;
}

void CSplashWnd::EnableSplashScreen(BOOL enable) { c_bShowSplashWnd = enable; }

void CSplashWnd::ShowSplashScreen(CWnd* owner, UINT bitmapId)
{
    if (!c_bShowSplashWnd || c_pSplashWnd != nullptr) return;
    CSplashWnd* splash = new CSplashWnd;
    c_pSplashWnd = splash;
    if (!splash->CreateSplash(owner, bitmapId)) {
        // A window that was made and then refused has deleted its object already (PostNcDestroy), which
        // cleared the pointer: only an object still named is deleted here.
        if (c_pSplashWnd == splash) delete splash;
        return;
    }
    // Sends the pending WM_PAINT directly, so the picture appears even if the caller does not
    // return to its message loop for a while.
    splash->UpdateWindow();
}

BOOL CSplashWnd::FilterInputMessage(MSG* msg)
{
    if (c_pSplashWnd == nullptr) return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN: c_pSplashWnd->CloseSplash(); return TRUE;
    default: return FALSE;
    }
}

BOOL CSplashWnd::CreateSplash(CWnd* owner, UINT bitmapId)
{
    // Loaded before the window is made, because the window takes its size from the bitmap.
    if (!m_bitmap.LoadBitmap(bitmapId)) return FALSE;
    m_nBitmapId = bitmapId;
    BITMAP size{};
    m_bitmap.GetBitmap(&size);
    LPCWSTR windowClass = AfxRegisterWndClass(0, LoadCursorW(nullptr, IDC_ARROW));
    return CreateEx(0, windowClass, nullptr, WS_POPUP | WS_VISIBLE, 0, 0, size.bmWidth, size.bmHeight,
                    owner != nullptr ? owner->GetSafeHwnd() : nullptr, nullptr);
}

void CSplashWnd::CloseSplash() { DestroyWindow(); }

void CSplashWnd::PostNcDestroy() { delete this; }

int CSplashWnd::OnCreate(LPCREATESTRUCTW create)
{
    if (CWnd::OnCreate(create) == -1) return -1;
    CenterWindow();
    m_nTimer = SetTimer(timerId, showMilliseconds);
    return 0;
}

void CSplashWnd::OnPaint()
{
    CPaintDC dc(this);
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc)) return;
    BITMAP size{};
    m_bitmap.GetBitmap(&size);
    CBitmap* old = memory.SelectObject(&m_bitmap);
    dc.BitBlt(0, 0, size.bmWidth, size.bmHeight, &memory, 0, 0, SRCCOPY);
    // The bitmap has to leave the memory DC before that DC is destroyed, and the next paint
    // selects it again.
    memory.SelectObject(old);
}

void CSplashWnd::OnTimer(UINT_PTR id)
{
    if (id != timerId) return;
    if (m_nTimer != 0) {
        KillTimer(timerId);
        m_nTimer = 0;
    }
    // No member may be touched after this call: destroying the window ends in `delete this`.
    CloseSplash();
}
