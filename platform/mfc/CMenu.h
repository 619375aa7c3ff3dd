#pragma once
// CMenu: a menu object over a menu handle (menu.h). A menu the object made
// or took with Attach is destroyed with it. Owner-drawn items of a pop-up
// that a window tracks are measured and drawn by the menu object of that
// pop-up: the window hands WM_MEASUREITEM and WM_DRAWITEM of menus (CtlType
// ODT_MENU) to MeasureItem and DrawItem of the object that holds the menu.
// GetSubMenu answers with a wrapper that does not own its pop-up: the pop-up
// goes with its parent menu.

#include "platform/mfc/CObject.h"
#include "platform/win32/controls.h"
#include "platform/win32/menu.h"

class CWnd;

class CMenu : public CObject {
    DECLARE_DYNCREATE(CMenu)
public:
    CMenu() = default;
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // ---- The handle ----
    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // Makes the menu resource `id`, found in the current module's resources, else the host's (LoadMenuW); FALSE
    // when the object holds a menu already or neither module has a well-formed menu `id`.
    BOOL LoadMenu(UINT id);
    // Takes a handle over (FALSE when the object holds one already or the handle is no menu).
    BOOL Attach(HMENU menu);
    // Gives the handle up without destroying it.
    HMENU Detach();
    BOOL DestroyMenu();
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return GetSafeHmenu(); }
    // The object that holds the handle (made or attached), or null.
    static CMenu* FromHandlePermanent(HMENU menu);

    // ---- Items ----
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr);
    BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
    BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
    UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
    UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
    UINT EnableMenuItem(UINT item, UINT enable) { return static_cast<UINT>(::EnableMenuItem(m_hMenu, item, enable)); }
    UINT CheckMenuItem(UINT item, UINT check) { return static_cast<UINT>(::CheckMenuItem(m_hMenu, item, check)); }
    int GetMenuString(UINT item, LPWSTR text, int max, UINT flags) const
    {
        return ::GetMenuStringW(m_hMenu, item, text, max, flags);
    }
    // The pop-up at `position`, as a wrapper that lives as long as this object and does not own it; null
    // when there is none.
    CMenu* GetSubMenu(int position);

    // ---- Showing ----
    // Tracks the pop-up for `owner` (TrackPopupMenu): with TPM_RETURNCMD the command chosen, else TRUE when a
    // command was posted to the owner; 0 when nothing was chosen or there is no menu or owner.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);

    // ---- Owner-drawn items ----
    // Draws an owner-drawn item; nothing here.
    virtual void DrawItem(LPDRAWITEMSTRUCT draw);
    // Sizes an owner-drawn item; nothing here (the item keeps the size the pop-up asked with).
    virtual void MeasureItem(LPMEASUREITEMSTRUCT measure);

    HMENU m_hMenu = nullptr;

private:
    bool m_owned = false;
    CMenu* m_sub = nullptr; // the last wrapper GetSubMenu handed out; freed with this object
};
