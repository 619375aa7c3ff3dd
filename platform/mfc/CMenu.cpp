#include "platform/mfc/CMenu.h"

#include <map>
#include <mutex>

#include "platform/mfc/CWnd.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/win32/cursor.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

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

CMenu::~CMenu()
{
    if (m_owned) DestroyMenu(); // frees the wrapper of its pop-up too
    delete m_sub;
}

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
    m_owned = true;
    Hold(menu, this);
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    if (menu != nullptr && m_owned) Hold(menu, nullptr);
    m_hMenu = nullptr;
    m_owned = false;
    return menu;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }

BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }

BOOL CMenu::LoadMenu(UINT id)
{
    if (m_hMenu != nullptr) return FALSE;
    HMENU menu = ::LoadMenuW(AfxFindResourceHandleForMenu(id), MAKEINTRESOURCEW(id));
    if (menu == nullptr) return FALSE;
    return Attach(menu);
}

BOOL CMenu::DestroyMenu()
{
    // A wrapper of a pop-up of the destroyed menu would name a dead handle.
    delete m_sub;
    m_sub = nullptr;
    if (m_hMenu == nullptr) return FALSE;
    return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCWSTR text) { return ::AppendMenuW(m_hMenu, flags, id, text); }

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, LPCWSTR text)
{
    return ::InsertMenuW(m_hMenu, position, flags, id, text);
}

CMenu* CMenu::GetSubMenu(int position)
{
    HMENU sub = ::GetSubMenu(m_hMenu, position);
    if (sub == nullptr) return nullptr;
    if (m_sub == nullptr) m_sub = new CMenu;
    // Not owned and not held: the pop-up is destroyed with this menu, and owner-drawn items of a tracked pop-up
    // go to the object that made or attached it.
    m_sub->m_hMenu = sub;
    return m_sub;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect)
{
    if (m_hMenu == nullptr || owner == nullptr || owner->GetSafeHwnd() == nullptr) return FALSE;
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner->GetSafeHwnd(), rect);
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}

void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
