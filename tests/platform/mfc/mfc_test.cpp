/*
 * Checks message boxes, string look-ups, the application object's message pump and the module
 * state that decides whose resources answer. The message box tests install an observer that
 * records each box and answers it, so that text, caption, style and help id can be compared after
 * the call. The later tests call the look-ups and the pump directly. Resource handles and module
 * states outlast a test, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/mfc/afx_message_box.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxwin.h"
#include "resources/string_table.h"

namespace {

struct Box {
    std::wstring text;
    std::wstring caption;
    DWORD style;
    DWORD helpId;
};

// The context must be the fixture's vector. IDNO is an answer that a box with only an OK button
// cannot give, so a test that gets it back knows that the observer's result was passed through.
int RecordBox(const MSGBOXPARAMSW* params, void* context)
{
    static_cast<std::vector<Box>*>(context)->push_back(
        Box{params->lpszText, params->lpszCaption, params->dwStyle, params->dwContextHelpId});
    return IDNO;
}

class AfxMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { SetMessageBoxObserver(RecordBox, &boxes); }
    void TearDown() override
    {
        // The observer holds the address of boxes, which goes away with the fixture, so it has to
        // be removed here.
        SetMessageBoxObserver(nullptr, nullptr);
        // ResourceHandleCanBeSwitched leaves the handle on a module in its own stack frame;
        // without this line the next look-up would read a dead object.
        AfxSetResourceHandle(KestrovaResources());
    }
    std::vector<Box> boxes;
};

} // namespace

TEST_F(AfxMessageBoxTest, StringIdLoadsTextFromThePluginResources)
{
    EXPECT_EQ(AfxGetResourceHandle(), KestrovaResources());
    EXPECT_EQ(AfxMessageBox(61479u, MB_OK | MB_ICONSTOP, 61479u), IDNO);
    EXPECT_EQ(AfxMessageBox(62292u), IDNO); // help id defaults to the string id
    AfxMessageBox(62292u, MB_OK, 5u);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, L"There is not enough memory to complete the operation.");
    EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(boxes[0].helpId, 61479u);
    EXPECT_EQ(boxes[1].text, L"Rename");
    EXPECT_EQ(boxes[1].helpId, 62292u);
    EXPECT_EQ(boxes[2].helpId, 5u);
    EXPECT_EQ(boxes[0].caption, L"Kestrova");
}

TEST_F(AfxMessageBoxTest, TextBoxUsesApplicationNameAsCaption)
{
    CWinApp app(L"Relief Studio");
    AfxMessageBox(L"Saved.", MB_OK, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Saved.");
    EXPECT_EQ(boxes[0].caption, L"Relief Studio");
    EXPECT_EQ(boxes[0].helpId, 0u);
}

TEST_F(AfxMessageBoxTest, ResourceHandleCanBeSwitched)
{
    const ResourceString strings[] = {{61479, L"Kein Speicher."}};
    const ResourceModule language{strings, 1};
    AfxSetResourceHandle(&language);
    AfxMessageBox(61479u, MB_OK | MB_ICONSTOP, 61479u);
    // KestrovaResources has a text for 61480, so the empty box also shows that a replaced handle
    // is not backed by them.
    AfxMessageBox(61480u); // a string the module lacks shows empty
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"Kein Speicher.");
    EXPECT_EQ(boxes[1].text, L"");
}

TEST(StringTable, EveryStatusMessageIdHasAText)
{
    const UINT ids[] = {61477, 61478, 61479, 61480, 61481, 61482, 61483, 61484, 61485, 61486, 61487,
                        61488, 61489, 61490, 61495, 61496, 61497, 61498, 61499, 61500, 61501, 61502,
                        62006, 62008, 62009, 62010, 62011, 62012, 62022, 62034, 62036, 62043, 62051,
                        62080, 62081, 62083, 62084, 62085, 62097, 62098, 62099, 62100, 62101, 62102,
                        62185, 62196, 62218, 62219, 62228, 62231, 62235, 62265, 62266, 62267, 62268,
                        62283, 62292, 62293, 62294, 62295, 62296, 62326, 62327, 62328, 62329, 62633};
    for (UINT id : ids) {
        LPCWSTR text = FindResourceString(KestrovaResources(), id);
        ASSERT_NE(text, nullptr) << id;
        EXPECT_GT(std::wcslen(text), 0u) << id;
    }
    EXPECT_STREQ(FindResourceString(KestrovaResources(), 62638), L"Subtract");
    EXPECT_STREQ(FindResourceString(KestrovaResources(), 62639), L"Intersect");
}

TEST(WinApp, RegistersWhileAliveAndPumpsOneMessageAtATime)
{
    EXPECT_EQ(AfxGetApp(), nullptr);
    {
        CWinApp app;
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(AfxGetThread(), &app);
        EXPECT_EQ(GetInterfaceThreadId(), GetCurrentThreadId());
        // The quit message is delivered only once the posted messages are used up, so the first
        // PumpMessage gets WM_USER and the second gets WM_QUIT.
        PostMessageW(nullptr, WM_USER, 0, 0);
        PostQuitMessage(0);
        EXPECT_EQ(app.PumpMessage(), TRUE);
        EXPECT_EQ(app.PumpMessage(), FALSE); // WM_QUIT ends the loop
        EXPECT_EQ(app.OnIdle(0), TRUE);      // the idle update of commands, then more idle time
        EXPECT_EQ(app.OnIdle(1), FALSE);     // the temporary objects go; no more idle time wanted
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(GetInterfaceThreadId(), 0u);
}

namespace {

// 62292 is also an id of the plug-in, with the text "Rename", so it shows which module is asked
// first; 100 is found only here.
const ResourceString hostStrings[] = {{100, L"Host text"}, {62292, L"Host rename"}};
const DialogItemTemplate noItems[] = {{WC_STATIC, L"", SS_LEFT, 0, 0, 0, 10, 10, 0xFFFF}};
const DialogTemplate hostDialogs[] = {{900, WS_POPUP, 0, 0, 0, 50, 50, L"Host dialog", nullptr, noItems, 1}};
const ResourceModule hostModule{hostStrings, 2, hostDialogs, 1};

} // namespace

TEST(ModuleState, ResourcesComeFromTheCurrentModuleThenTheHosts)
{
    AFX_MODULE_STATE* app = AfxGetAppModuleState();
    HINSTANCE previous = app->m_hCurrentResourceHandle;
    app->m_hCurrentResourceHandle = &hostModule; // the host's own resources
    {
        // Outside the plug-in's managed scope the host's resources answer.
        EXPECT_EQ(AfxGetModuleState(), app);
        EXPECT_STREQ(AfxFindString(62292), L"Host rename");
        // The macro declares a local object that puts the former state back at the closing brace.
        // The host's look-up of 62292 therefore has to come before it, and the check after the
        // block sees the host's state again.
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        EXPECT_EQ(AfxGetModuleState(), AfxGetStaticModuleState());
        EXPECT_EQ(AfxGetResourceHandle(), KestrovaResources());
        EXPECT_STREQ(AfxFindString(62292), L"Rename");          // the plug-in's own first
        EXPECT_STREQ(AfxFindString(100), L"Host text");         // then the host's
        EXPECT_STREQ(AfxFindString(61713), L"Enter a number."); // then the framework's
        EXPECT_EQ(AfxFindString(2), nullptr);
        ASSERT_NE(AfxFindDialogTemplate(900), nullptr);
        EXPECT_STREQ(AfxFindDialogTemplate(900)->caption, L"Host dialog");
        EXPECT_EQ(AfxFindDialogTemplate(901), nullptr);
        CString text;
        EXPECT_TRUE(text.LoadString(100));
        EXPECT_STREQ(text, L"Host text");
    }
    EXPECT_EQ(AfxGetModuleState(), app);
    // Each thread has its own current module.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // This thread has just switched to the plug-in's state, yet the new thread still starts with
    // the host's. The join comes before the handle is put back, so the other thread never runs
    // alongside that change.
    std::thread other([app] { EXPECT_EQ(AfxGetModuleState(), app); });
    other.join();
    app->m_hCurrentResourceHandle = previous;
}
