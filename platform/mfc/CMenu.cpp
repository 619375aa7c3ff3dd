#include "platform/mfc/CMenu.h"

#include "platform/mfc/CWnd.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::~CMenu()
{
    delete m_sub;
    if (m_owned && m_hMenu != nullptr) ::DestroyMenu(m_hMenu);
}

BOOL CMenu::CreatePopupMenu()
{
    if (m_hMenu != nullptr) return FALSE;
    m_hMenu = ::CreatePopupMenu();
    m_owned = m_hMenu != nullptr;
    return m_owned ? TRUE : FALSE;
}

BOOL CMenu::CreateMenu()
{
    if (m_hMenu != nullptr) return FALSE;
    m_hMenu = ::CreateMenu();
    m_owned = m_hMenu != nullptr;
    return m_owned ? TRUE : FALSE;
}

BOOL CMenu::Attach(HMENU menu)
{
    if (m_hMenu != nullptr || !::IsMenu(menu)) return FALSE;
    m_hMenu = menu;
    m_owned = true;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    m_owned = false;
    return menu;
}

BOOL CMenu::DestroyMenu()
{
    HMENU menu = Detach();
    // A wrapper of a pop-up of the destroyed menu would name a dead handle.
    delete m_sub;
    m_sub = nullptr;
    return menu != nullptr && ::DestroyMenu(menu) ? TRUE : FALSE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCWSTR text) { return ::AppendMenuW(m_hMenu, flags, id, text); }

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, LPCWSTR text)
{
    return ::InsertMenuW(m_hMenu, position, flags, id, text);
}

BOOL CMenu::RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }

BOOL CMenu::DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }

UINT CMenu::EnableMenuItem(UINT item, UINT enable)
{
    return static_cast<UINT>(::EnableMenuItem(m_hMenu, item, enable));
}

UINT CMenu::CheckMenuItem(UINT item, UINT check) { return static_cast<UINT>(::CheckMenuItem(m_hMenu, item, check)); }

UINT CMenu::GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }

int CMenu::GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }

UINT CMenu::GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }

int CMenu::GetMenuString(UINT item, LPWSTR text, int max, UINT flags) const
{
    return ::GetMenuStringW(m_hMenu, item, text, max, flags);
}

CMenu* CMenu::GetSubMenu(int position)
{
    HMENU sub = ::GetSubMenu(m_hMenu, position);
    if (sub == nullptr) return nullptr;
    if (m_sub == nullptr) m_sub = new CMenu;
    // Not owned: the pop-up is destroyed with this menu.
    m_sub->m_hMenu = sub;
    m_sub->m_owned = false;
    return m_sub;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect)
{
    if (m_hMenu == nullptr || owner == nullptr || owner->GetSafeHwnd() == nullptr) return FALSE;
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner->GetSafeHwnd(), rect);
}
