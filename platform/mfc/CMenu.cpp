#include "platform/mfc/CMenu.h"

#include <map>
#include <mutex>

#include "platform/mfc/CWnd.h"

IMPLEMENT_DYNAMIC(CMenu, CObject)

namespace {

// The objects that hold menu handles.
struct MenuObjects {
    std::mutex mutex;
    std::map<HMENU, CMenu*> objects;
};

MenuObjects& Objects()
{
    static MenuObjects* objects = new MenuObjects;
    return *objects;
}

void Hold(HMENU menu, CMenu* object)
{
    MenuObjects& table = Objects();
    std::lock_guard lock(table.mutex);
    if (object != nullptr)
        table.objects[menu] = object;
    else
        table.objects.erase(menu);
}

} // namespace

CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandlePermanent(HMENU menu)
{
    MenuObjects& table = Objects();
    std::lock_guard lock(table.mutex);
    auto found = table.objects.find(menu);
    return found != table.objects.end() ? found->second : nullptr;
}

BOOL CMenu::Attach(HMENU menu)
{
    if (m_hMenu != nullptr || !::IsMenu(menu)) return FALSE;
    m_hMenu = menu;
    Hold(menu, this);
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    if (menu != nullptr) Hold(menu, nullptr);
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }

BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }

BOOL CMenu::DestroyMenu()
{
    if (m_hMenu == nullptr) return FALSE;
    return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCWSTR text) { return ::AppendMenuW(m_hMenu, flags, id, text); }

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, LPCWSTR text)
{
    return ::InsertMenuW(m_hMenu, position, flags, id, text);
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect)
{
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner != nullptr ? owner->GetSafeHwnd() : nullptr, rect);
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}

void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
