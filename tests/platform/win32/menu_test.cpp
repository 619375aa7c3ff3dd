// Tracked pop-up menus: what the owner hears and what the caller gets, as the
// installed chooser picks an item or none.

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/windows.h"
#include "window_support.h"

using namespace win32_test;

namespace {

// A chooser callback plays the user: SetUp installs Choose with a Chosen record as its context,
// and Choose answers with the id a test put there while noting the menu and flag it was handed.
// The fixture's popup holds one plain item and one submenu, and its owner is a window that records
// its messages. Commands are posted, so they reach that record only after a Pump.
constexpr UINT idCut = 101;
constexpr UINT idDeep = 102;

struct Chosen {
    UINT id = 0;
    std::vector<HMENU> asked; // menus the chooser was given
    std::vector<BOOL> notify;
};

// Returning 0 means that nothing was picked, which is also the record's default.
UINT Choose(HMENU menu, HWND, BOOL notify, void* context)
{
    auto* chosen = static_cast<Chosen*>(context);
    chosen->asked.push_back(menu);
    chosen->notify.push_back(notify);
    return chosen->id;
}

class TrackPopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RecordingClass::Clear();
        owner = MakeRecordingWindow(WS_OVERLAPPED | WS_VISIBLE);
        popup = CreatePopupMenu();
        inner = CreatePopupMenu();
        AppendMenuW(popup, MF_STRING, idCut, L"Cu&t");
        AppendMenuW(inner, MF_STRING, idDeep, L"Deep");
        AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), L"More");
        previous = SetPopupMenuChooser(Choose, &chosen);
        Pump();
        // Drops the messages that creating and showing the window caused, so tests see only those
        // of the menu.
        RecordingClass::Clear();
    }
    void TearDown() override
    {
        // The installed context points at chosen, which ends with the fixture, so the chooser has
        // to be taken out here.
        SetPopupMenuChooser(previous, nullptr);
        // Destroys inner as well, since it is attached as a submenu.
        DestroyMenu(popup);
        DestroyWindow(owner);
        Pump();
        RecordingClass::Clear();
    }
    std::vector<WPARAM> CommandsPosted()
    {
        Pump();
        std::vector<WPARAM> ids;
        for (const Seen& seen : RecordingClass::Of(owner, WM_COMMAND)) ids.push_back(seen.wParam);
        return ids;
    }

    HWND owner = nullptr;
    HMENU popup = nullptr, inner = nullptr;
    Chosen chosen;
    PopupMenuChooserFn previous = nullptr;
};

TEST_F(TrackPopupTest, TheChoiceIsReturnedOrPostedAsACommand)
{
    struct Case {
        UINT flags;
        UINT choice;
        BOOL result;
        std::vector<WPARAM> posted;
    };
    // With TPM_RETURNCMD the id itself comes back and nothing is posted; without it the result is
    // TRUE and the id travels in a command whose high word is 0.
    const Case cases[] = {
        {TPM_RETURNCMD, idCut, static_cast<BOOL>(idCut), {}},
        {TPM_RETURNCMD | TPM_RIGHTBUTTON, idDeep, static_cast<BOOL>(idDeep), {}},
        {TPM_LEFTALIGN, idCut, TRUE, {MAKEWPARAM(idCut, 0)}},
        {TPM_RIGHTBUTTON, idDeep, TRUE, {MAKEWPARAM(idDeep, 0)}},
        {TPM_RETURNCMD, 0, 0, {}}, // nothing chosen
        {0, 0, FALSE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << ", choice " << c.choice);
        RecordingClass::Clear();
        // Assigned in place: the chooser keeps the address of chosen, so the new choice counts
        // without installing it again.
        chosen = Chosen{c.choice, {}, {}};
        EXPECT_EQ(TrackPopupMenu(popup, c.flags, 5, 6, 0, owner, nullptr), c.result);
        // Has to come before CommandsPosted, whose pump would deliver the posted command.
        EXPECT_EQ(RecordingClass::Of(owner, WM_COMMAND).size(), 0u) << "posted, not sent";
        EXPECT_EQ(CommandsPosted(), c.posted);
        ASSERT_EQ(chosen.asked.size(), 1u);
        EXPECT_EQ(chosen.asked[0], popup);
    }
}

TEST_F(TrackPopupTest, TheOwnerHearsTheMenuOpenUnlessTold)
{
    chosen.id = idCut;
    TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, owner, nullptr);
    // Read without a pump, so these messages were sent during the call.
    const std::vector<UINT> heard = RecordingClass::MessagesOf(owner);
    EXPECT_EQ(heard, (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP}));
    const std::vector<Seen> opened = RecordingClass::Of(owner, WM_INITMENUPOPUP);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].wParam, reinterpret_cast<WPARAM>(popup));
    EXPECT_EQ(chosen.notify, (std::vector<BOOL>{TRUE}));

    RecordingClass::Clear();
    chosen = Chosen{idCut, {}, {}};
    // TPM_NONOTIFY silences both opening messages and reaches the chooser as FALSE, but the choice
    // is still returned.
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, owner, nullptr), static_cast<BOOL>(idCut));
    EXPECT_TRUE(RecordingClass::MessagesOf(owner).empty());
    EXPECT_EQ(chosen.notify, (std::vector<BOOL>{FALSE}));
}

TEST_F(TrackPopupTest, BadMenusOwnersAndNoChooserGiveNothing)
{
    chosen.id = idCut;
    EXPECT_EQ(TrackPopupMenu(reinterpret_cast<HMENU>(UINT_PTR{0xBAD0}), TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr), 0);
    // Both calls failed before the chooser was asked, although it had an item ready.
    EXPECT_TRUE(chosen.asked.empty());
    // Without a chooser nobody picks: the menu is dismissed.
    SetPopupMenuChooser(nullptr, nullptr);
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
    EXPECT_EQ(TrackPopupMenu(popup, 0, 0, 0, 0, owner, nullptr), FALSE);
    EXPECT_TRUE(CommandsPosted().empty());
}

} // namespace
