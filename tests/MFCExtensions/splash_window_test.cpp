// The splash window under virtual time: it shows its bitmap centred over its
// owner, closes 3500 ms after it was made and not on a key or a click, shows
// once at a time, and shows nothing for a missing bitmap.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MFCExtensions/CSplashWnd.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"
#include "resources/pictures.h"
#include "splash_wait.h"

namespace {

using snap_test::Png;

class SplashWindow : public snap_test::ScriptLinesTest {
protected:
    void SetUp() override
    {
        ScriptLinesTest::SetUp();
        SetVirtualTime(TRUE);
        CSplashWnd::EnableSplashScreen(TRUE);
        owner.CreateEx(0, AfxRegisterWndClass(0), L"Splash owner", WS_POPUP | WS_VISIBLE, 100, 50, 800, 600, nullptr,
                       nullptr);
        ScriptRunToQuiescence();
    }
    void TearDown() override
    {
        if (CSplashWnd::c_pSplashWnd != nullptr) CSplashWnd::c_pSplashWnd->CloseSplash();
        owner.DestroyWindow();
        ScriptRunToQuiescence();
        CSplashWnd::EnableSplashScreen(FALSE);
        SetVirtualTime(FALSE);
        ScriptLinesTest::TearDown();
    }
    void Run(const wchar_t* text)
    {
        ScriptLine line;
        std::wstring reason;
        ASSERT_TRUE(ScriptSplitLine(text, &line.words, &reason));
        ASSERT_TRUE(ScriptRunDialogLine(line, &reason)) << std::string(reason.begin(), reason.end());
        ScriptRunToQuiescence();
    }

    CWnd owner;
};

TEST_F(SplashWindow, ShowsTheBitmapOverItsOwnerAndClosesByItsTimerOnly)
{
    const DWORD shown = GetTickCount();
    CSplashWnd::ShowSplashScreen(&owner, IDB_SPLASH);
    CSplashWnd* splash = CSplashWnd::c_pSplashWnd;
    ASSERT_NE(splash, nullptr);
    const HWND window = splash->GetSafeHwnd();
    EXPECT_TRUE(::IsWindowVisible(window));

    // Centred over its owner at the bitmap's size, painted from the bitmap before the call returned.
    CRect rect, ownerRect;
    ::GetWindowRect(window, &rect);
    ::GetWindowRect(owner.GetSafeHwnd(), &ownerRect);
    EXPECT_EQ(rect.Width(), 465);
    EXPECT_EQ(rect.Height(), 284);
    EXPECT_EQ(rect.left, ownerRect.left + (ownerRect.Width() - 465) / 2);
    EXPECT_EQ(rect.top, ownerRect.top + (ownerRect.Height() - 284) / 2);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(IDB_SPLASH));
    DIBSECTION section{};
    ASSERT_EQ(bitmap.GetObject(sizeof section, &section), static_cast<int>(sizeof section));
    const std::vector<POINT> probes = {{0, 0}, {232, 120}, {200, 90}, {260, 150}, {140, 200}, {464, 283}};
    std::vector<std::vector<int>> expected;
    for (const POINT& p : probes) {
        // Bottom-up rows of blue, green, red.
        const BYTE* pixel = static_cast<const BYTE*>(section.dsBm.bmBits) +
                            static_cast<size_t>(section.dsBm.bmHeight - 1 - p.y) * section.dsBm.bmWidthBytes + 3 * p.x;
        expected.push_back({pixel[2], pixel[1], pixel[0]});
    }
    Png png;
    ASSERT_TRUE(snap_test::Snap(L".", "splash", &png));
    for (std::size_t i = 0; i < probes.size(); ++i)
        EXPECT_EQ(png.At(probes[i].x, probes[i].y), expected[i]) << probes[i].x << "," << probes[i].y;
    EXPECT_NE(expected[2], expected[3]) << "the picture is lit: light and dark sides differ";

    // Keys and clicks leave it open, as does another timer's message.
    Run(L"key escape");
    Run(L"mouse . down 10 10");
    Run(L"mouse . up 10 10");
    ::SendMessageW(window, WM_TIMER, 7, 0);
    EXPECT_EQ(CSplashWnd::c_pSplashWnd, splash);
    EXPECT_TRUE(::IsWindow(window));

    // A second show while it is open changes nothing.
    CSplashWnd::ShowSplashScreen(&owner, IDB_SPLASH);
    EXPECT_EQ(CSplashWnd::c_pSplashWnd, splash);

    splash_wait::RunWhileSplashOpen(10000);
    EXPECT_EQ(GetTickCount() - shown, 3500u);
    EXPECT_EQ(CSplashWnd::c_pSplashWnd, nullptr);
    EXPECT_FALSE(::IsWindow(window));

    // After the close it shows again.
    CSplashWnd::ShowSplashScreen(nullptr, IDB_SPLASH);
    ASSERT_NE(CSplashWnd::c_pSplashWnd, nullptr);
    EXPECT_EQ(splash_wait::RunWhileSplashOpen(10000), 3500u);
    EXPECT_EQ(CSplashWnd::c_pSplashWnd, nullptr);
}

TEST_F(SplashWindow, NothingShowsWhenSwitchedOffOrWithoutItsBitmap)
{
    const auto topLevelCount = [] {
        int count = 0;
        EnumWindows([](HWND, LPARAM context) { ++*reinterpret_cast<int*>(context); return TRUE; },
                    reinterpret_cast<LPARAM>(&count));
        return count;
    };
    const int before = topLevelCount();
    CSplashWnd::ShowSplashScreen(&owner, 4242); // no such bitmap
    EXPECT_EQ(CSplashWnd::c_pSplashWnd, nullptr);
    EXPECT_EQ(topLevelCount(), before);

    CSplashWnd::EnableSplashScreen(FALSE);
    CSplashWnd::ShowSplashScreen(&owner, IDB_SPLASH);
    EXPECT_EQ(CSplashWnd::c_pSplashWnd, nullptr);
    EXPECT_EQ(topLevelCount(), before);
}

TEST_F(SplashWindow, InputFilterClosesAnOpenSplashOnKeysAndButtons)
{
    // Nothing in the system passes messages to it; called directly it closes on the input it lists.
    struct Case {
        UINT message;
        bool closes;
    };
    const Case cases[] = {{WM_KEYDOWN, true},     {WM_SYSKEYDOWN, true},    {WM_LBUTTONDOWN, true},
                          {WM_RBUTTONDOWN, true}, {WM_MBUTTONDOWN, true},   {WM_NCLBUTTONDOWN, true},
                          {WM_NCRBUTTONDOWN, true}, {WM_NCMBUTTONDOWN, true}, {WM_MOUSEMOVE, false},
                          {WM_KEYUP, false},      {WM_LBUTTONUP, false}};
    for (const Case& c : cases) {
        CSplashWnd::ShowSplashScreen(&owner, IDB_SPLASH);
        ASSERT_NE(CSplashWnd::c_pSplashWnd, nullptr);
        MSG msg{nullptr, c.message, 0, 0, 0, {}};
        EXPECT_EQ(CSplashWnd::FilterInputMessage(&msg), c.closes ? TRUE : FALSE) << c.message;
        EXPECT_EQ(CSplashWnd::c_pSplashWnd == nullptr, c.closes) << c.message;
        if (CSplashWnd::c_pSplashWnd != nullptr) CSplashWnd::c_pSplashWnd->CloseSplash();
    }
    MSG key{nullptr, WM_KEYDOWN, 0, 0, 0, {}};
    EXPECT_FALSE(CSplashWnd::FilterInputMessage(&key)) << "no splash: nothing to close";
}

} // namespace
