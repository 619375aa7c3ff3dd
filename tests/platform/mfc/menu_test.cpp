// CMenu: the object owns the menu it made or attached and destroys it with
// itself; a detached menu outlives it; sub-menu wrappers do not own.

#include <gtest/gtest.h>

#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWnd.h"

namespace {

TEST(MenuTest, AMenuGoesWithItsObjectUnlessDetached)
{
    HMENU kept = nullptr, owned = nullptr, inner = nullptr;
    {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        EXPECT_FALSE(menu.CreatePopupMenu()) << "one menu at a time";
        owned = menu.GetSafeHmenu();
        inner = ::CreatePopupMenu();
        EXPECT_TRUE(menu.AppendMenu(MF_STRING, 11, L"One"));
        EXPECT_TRUE(menu.AppendMenu(MF_SEPARATOR));
        EXPECT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(inner), L"More"));
        EXPECT_TRUE(menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, 10, L"Zero"));
        EXPECT_EQ(menu.GetMenuItemCount(), 4);
        EXPECT_EQ(menu.GetMenuItemID(0), 10u);
        EXPECT_EQ(menu.GetMenuItemID(1), 11u);
        EXPECT_EQ(menu.GetMenuItemID(2), 0u);
        wchar_t text[16] = {};
        EXPECT_EQ(menu.GetMenuString(11, text, 16, MF_BYCOMMAND), 3);
        EXPECT_STREQ(text, L"One");

        // Greying: the previous state back, then the new one kept.
        EXPECT_EQ(menu.EnableMenuItem(11, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(MF_ENABLED));
        EXPECT_EQ(menu.GetMenuState(11, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
        EXPECT_EQ(menu.EnableMenuItem(99, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(-1));

        CMenu* sub = menu.GetSubMenu(3);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->GetSafeHmenu(), inner);
        EXPECT_EQ(menu.GetSubMenu(0), nullptr) << "an item is no pop-up";

        CMenu other;
        ASSERT_TRUE(other.CreatePopupMenu());
        kept = other.Detach();
        EXPECT_EQ(other.GetSafeHmenu(), nullptr);
    }
    // The owned menu went with its pop-up; the detached one is still there.
    EXPECT_FALSE(::IsMenu(owned));
    EXPECT_FALSE(::IsMenu(inner));
    ASSERT_TRUE(::IsMenu(kept));

    CMenu adopted;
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
    menu.AppendMenu(MF_STRING, 5, L"Five");
    EXPECT_FALSE(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr)) << "no owner";
    EXPECT_FALSE(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &nowhere)) << "an owner without window";
}

} // namespace
