#pragma once
// CSplashWnd: a bitmap shown in a borderless pop-up window centred over its
// owner for 3.5 seconds. At most one splash shows at a time; it owns itself
// once its window exists and is deleted with it. It closes only when its
// timer fires (FilterInputMessage would close it on a key or a click, but
// nothing passes messages to it).

#include "platform/mfc/CDC.h"
#include "platform/mfc/CWnd.h"

class CSplashWnd : public CWnd {
public:
    static constexpr UINT_PTR timerId = 100;
    static constexpr UINT showMilliseconds = 3500;

    ~CSplashWnd() override;

    // Switches showing splashes on or off (off at first).
    static void EnableSplashScreen(BOOL enable);
    // Shows bitmap resource `bitmapId` over `owner` (may be null), painted before the call returns; nothing when
    // splashes are off or one shows already, or when the bitmap or the window cannot be made.
    static void ShowSplashScreen(CWnd* owner, UINT bitmapId);
    // Closes the splash on a key press or a mouse button going down (client or frame); TRUE when it did.
    static BOOL FilterInputMessage(MSG* msg);

    // Loads the bitmap and makes the window at its size; FALSE when either fails.
    BOOL CreateSplash(CWnd* owner, UINT bitmapId);
    void CloseSplash();

    int OnCreate(LPCREATESTRUCTW create);
    void OnPaint();
    void OnTimer(UINT_PTR id);

    UINT m_nBitmapId = 0;
    UINT_PTR m_nTimer = 0; // SetTimer's answer; 0 while no timer runs
    CBitmap m_bitmap;

    static BOOL c_bShowSplashWnd;       // whether splashes show
    static CSplashWnd* c_pSplashWnd;    // the splash showing; null when none

protected:
    CSplashWnd();
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
