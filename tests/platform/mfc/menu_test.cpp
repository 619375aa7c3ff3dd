// CMenu: the object owns the menu it made or attached and destroys it with
// itself; a detached menu outlives it; sub-menu wrappers do not own.

#include <gtest/gtest.h>

#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/afx_module_state.h"
#include "resources/menus.h"
#include "resources/string_table.h"

namespace {

// These tests check CMenu against the raw Win32 menu calls. The first follows handles past the
// life of their wrappers and asks IsMenu which menus survived; the second covers refused tracking.
// The rest load menus from resource tables, where flat rows with a nesting depth become a tree,
// and switch the current resource module to see where LoadMenu looks. Those tests enter the
// plug-in's module state first, because the lookup depends on it.
TEST(MenuTest, AMenuGoesWithItsObjectUnlessDetached)
{
    HMENU kept = nullptr, owned = nullptr, inner = nullptr;
    {
        // The block ends the lives of menu and other before the IsMenu checks that follow it; the
        // raw handles are kept outside for that purpose.
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        EXPECT_FALSE(menu.CreatePopupMenu()) << "one menu at a time";
        owned = menu.GetSafeHmenu();
        // This pop-up is made without a wrapper. Appending it with MF_POPUP hands it to the outer
        // menu, which takes it along when destroyed.
        inner = ::CreatePopupMenu();
        EXPECT_TRUE(menu.AppendMenu(MF_STRING, 11, L"One"));
        EXPECT_TRUE(menu.AppendMenu(MF_SEPARATOR));
        EXPECT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(inner), L"More"));
        // Inserting at position 0 shifts the rest, giving Zero, One, separator, More at positions
        // 0 to 3. A separator has the id 0.
        EXPECT_TRUE(menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, 10, L"Zero"));
        EXPECT_EQ(menu.GetMenuItemCount(), 4);
        EXPECT_EQ(menu.GetMenuItemID(0), 10u);
        EXPECT_EQ(menu.GetMenuItemID(1), 11u);
        EXPECT_EQ(menu.GetMenuItemID(2), 0u);
        wchar_t text[16] = {};
        // The answer is the length without the terminator, 3 for "One".
        EXPECT_EQ(menu.GetMenuString(11, text, 16, MF_BYCOMMAND), 3);
        EXPECT_STREQ(text, L"One");

        // Greying: the previous state back, then the new one kept.
        EXPECT_EQ(menu.EnableMenuItem(11, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(MF_ENABLED));
        EXPECT_EQ(menu.GetMenuState(11, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
        // An id that is not in the menu answers -1, which cannot be mistaken for a previous state.
        EXPECT_EQ(menu.EnableMenuItem(99, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(-1));

        CMenu* sub = menu.GetSubMenu(3);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->GetSafeHmenu(), inner);
        EXPECT_EQ(menu.GetSubMenu(0), nullptr) << "an item is no pop-up";

        CMenu other;
        ASSERT_TRUE(other.CreatePopupMenu());
        // After Detach the caller is responsible for the handle, and the destructor of other has
        // nothing to destroy. The menu is finally destroyed through adopted below.
        kept = other.Detach();
        EXPECT_EQ(other.GetSafeHmenu(), nullptr);
    }
    // The owned menu went with its pop-up; the detached one is still there.
    EXPECT_FALSE(::IsMenu(owned));
    EXPECT_FALSE(::IsMenu(inner));
    ASSERT_TRUE(::IsMenu(kept));

    CMenu adopted;
    // The refusal leaves adopted empty, so the Attach after it can still succeed.
    EXPECT_FALSE(adopted.Attach(owned)) << "a destroyed menu is not attached";
    ASSERT_TRUE(adopted.Attach(kept));
    EXPECT_FALSE(adopted.Attach(kept)) << "one menu at a time";
    EXPECT_TRUE(adopted.DestroyMenu());
    EXPECT_FALSE(::IsMenu(kept));
    EXPECT_FALSE(adopted.DestroyMenu()) << "nothing left to destroy";
}

TEST(MenuTest, TrackingWithoutMenuOrOwnerChoosesNothing)
{
    CMenu menu;
    CWnd nowhere;
    EXPECT_FALSE(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &nowhere)) << "no menu";
    ASSERT_TRUE(menu.CreatePopupMenu());
    // With an item in the menu, the two refusals below come from the owner alone.
    menu.AppendMenu(MF_STRING, 5, L"Five");
    EXPECT_FALSE(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr)) << "no owner";
    EXPECT_FALSE(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &nowhere)) << "an owner without window";
}

// A module of its own: a menu 6000 of other texts (as a language's resources hold), a menu that nests an item
// under a plain item, and one that skips a level.
const ResourceMenuItem otherItems[] = {
    {0, MF_POPUP, 0, L"Andere"},
    {1, MF_STRING, 33009, L"Browser zeigen"},
    {1, MF_POPUP, 0, L"Mehr"},
    {2, MF_STRING, 7, L"Sieben"},
    {1, MF_STRING, 8, L"Acht"},
    {0, MF_STRING, 9, L"Neun"},
};
// The first number is the depth. Depth 1 needs a pop-up in front of it, and a plain item cannot
// hold children.
const ResourceMenuItem underPlainItem[] = {
    {0, MF_STRING, 1, L"Plain"},
    {1, MF_STRING, 2, L"Under it"},
};
// The depth jumps from 0 to 2, though a pop-up at depth 0 can only take items at depth 1.
const ResourceMenuItem skippedLevel[] = {
    {0, MF_POPUP, 0, L"Pop-up"},
    {2, MF_STRING, 2, L"Two down"},
};
// Each entry gives id, rows and number of rows; the number has to be kept in step with its array.
const ResourceMenu otherMenus[] = {
    {6000, otherItems, 6},
    {1, underPlainItem, 2},
    {2, skippedLevel, 2},
};
const ResourceString otherStrings[] = {{1, L"unused"}};
const ResourceModule otherModule{otherStrings, 1, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                 otherMenus, 3};

std::wstring ItemText(HMENU menu, int position)
{
    // The zeroed buffer means that an item without text, such as a separator, gives an empty
    // string. Longer texts are cut to 63 characters.
    wchar_t text[64] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(position), text, 64, MF_BYPOSITION);
    return text;
}

TEST(MenuTest, ThePlugInMenuLoadsFromItsResources)
{
    // The macro switches the module state until the end of this scope and then restores the former
    // one.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_KESTROVA_MENU));
    EXPECT_FALSE(menu.LoadMenu(IDR_KESTROVA_MENU)) << "one menu at a time";
    ASSERT_EQ(menu.GetMenuItemCount(), 1);
    EXPECT_EQ(ItemText(menu, 0), L"Kestrova");
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);

    // Ids 0 are separators; texts in order; the Browser item comes checked.
    const struct {
        UINT id;
        const wchar_t* text;
    } expected[] = {{33009, L"Browser"}, {0, L""},          {33005, L"Getting Started"}, {33004, L"Help Topics"},
                    {0, L""},          {33007, L"Website"}, {0, L""},                 {33146, L"&Unload"},
                    {33011, L"&About ..."}};
    // This has to stop the test on a mismatch, since the loop walks both the menu and the nine
    // expected entries by the same index.
    ASSERT_EQ(popup->GetMenuItemCount(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(popup->GetMenuItemID(i), expected[i].id) << i;
        EXPECT_EQ(ItemText(*popup, i), expected[i].text) << i;
    }
    EXPECT_EQ(popup->GetMenuState(33009, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(popup->GetMenuState(33011, MF_BYCOMMAND) & MF_CHECKED, 0u);
    // The separators share the id 0, so this one can only be addressed by its position.
    EXPECT_EQ(popup->GetMenuState(1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    // The prompts of the items that have one.
    EXPECT_STREQ(AfxFindString(33005), L"Getting Started Guide");
}

TEST(MenuTest, AMenuComesFromTheCurrentResourcesFirstThenTheHosts)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The current handle is remembered here and put back at the end of the test.
    const HINSTANCE own = AfxGetResourceHandle();
    AfxSetResourceHandle(&otherModule);
    {
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(6000));
        // Six rows give two top-level entries: Andere, with three children, and Neun. Sieben sits
        // one level deeper, inside Mehr.
        ASSERT_EQ(menu.GetMenuItemCount(), 2);
        EXPECT_EQ(ItemText(menu, 0), L"Andere");
        EXPECT_EQ(ItemText(menu, 1), L"Neun");
        CMenu* popup = menu.GetSubMenu(0);
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(popup->GetMenuItemCount(), 3);
        EXPECT_EQ(popup->GetMenuItemID(0), 33009u);
        EXPECT_EQ(popup->GetMenuItemID(2), 8u) << "the item after the inner pop-up is back one level";
        HMENU inner = ::GetSubMenu(*popup, 1);
        ASSERT_NE(inner, nullptr);
        ASSERT_EQ(::GetMenuItemCount(inner), 1);
        EXPECT_EQ(::GetMenuItemID(inner, 0), 7u);

        // Badly nested items are no menu.
        CMenu bad;
        EXPECT_FALSE(bad.LoadMenu(1)) << "an item under a plain item";
        EXPECT_FALSE(bad.LoadMenu(2)) << "an item two levels down";
        // A failed load leaves no partly built menu in the wrapper.
        EXPECT_EQ(bad.GetSafeHmenu(), nullptr);
        EXPECT_FALSE(bad.LoadMenu(4242)) << "a menu nobody has";
    }
    // A current module without the menu: the host's (the plug-in's own resources here) serves.
    const ResourceModule noMenus{otherStrings, 1};
    // The handle now points to a local object, so the former handle must be set again before
    // noMenus goes out of scope.
    AfxSetResourceHandle(&noMenus);
    CMenu fallback;
    EXPECT_TRUE(fallback.LoadMenu(IDR_KESTROVA_MENU));
    EXPECT_EQ(ItemText(fallback, 0), L"Kestrova");
    AfxSetResourceHandle(own);
    EXPECT_EQ(::LoadMenuW(KestrovaResources(), nullptr), nullptr) << "no name";
}

} // namespace
