#pragma once
// CMenu: a menu (menu.h) named by handle. The object owns the menu it
// created or attached and destroys it with itself unless it was detached.
// GetSubMenu answers with a wrapper that does not own its pop-up: the pop-up
// goes with its parent menu.

#include "platform/mfc/CObject.h"
#include "platform/win32/menu.h"

class CWnd;

class CMenu : public CObject {
    DECLARE_DYNCREATE(CMenu)
public:
    CMenu() = default;
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    // FALSE when a menu is held already or none can be made.
    BOOL CreatePopupMenu();
    BOOL CreateMenu();
    // FALSE when a menu is held already or `menu` is no menu.
    BOOL Attach(HMENU menu);
    // The menu, no longer destroyed with the object.
    HMENU Detach();
    // Destroys the menu (and its pop-ups); TRUE when there was one.
    BOOL DestroyMenu();

    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr);
    BOOL RemoveMenu(UINT position, UINT flags);
    BOOL DeleteMenu(UINT position, UINT flags);
    // The previous flags, (UINT)-1 when there is no such item.
    UINT EnableMenuItem(UINT item, UINT enable);
    UINT CheckMenuItem(UINT item, UINT check);
    UINT GetMenuState(UINT item, UINT flags) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    int GetMenuString(UINT item, LPWSTR text, int max, UINT flags) const;
    // The pop-up at `position`, as a wrapper that lives as long as this object and does not own it; null
    // when there is none.
    CMenu* GetSubMenu(int position);

    // Tracks the pop-up for `owner` (TrackPopupMenu): with TPM_RETURNCMD the command chosen, else TRUE when a
    // command was posted to the owner; 0 when nothing was chosen or there is no menu or owner.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect = nullptr);

private:
    bool m_owned = false;
    CMenu* m_sub = nullptr; // the last wrapper GetSubMenu handed out; freed with this object
};
