// The folder chooser on the headless open-file dialog, answered by `select`
// and `click` lines: the folder comes back on Select, Cancel keeps the
// caller's string, the hidden controls refuse input, the list reaches down to
// the buttons, and the process's current folder never changes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "MFCExtensions/CFolderDialog.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"

namespace fs = std::filesystem;

namespace {

std::wstring W(const std::string& text) { return std::wstring(text.begin(), text.end()); }
std::string N(const CString& text)
{
    std::wstring w(static_cast<LPCWSTR>(text));
    return std::string(w.begin(), w.end());
}

RECT InDialog(HWND dialog, int id)
{
    RECT rect{};
    ::GetWindowRect(::GetDlgItem(dialog, id), &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<LPPOINT>(&rect), 2);
    return rect;
}

// Records the dialog as it stands once it has opened (the first folder change follows the ready notice).
class WatchedFolderDialog : public CFolderDialog {
public:
    using CFolderDialog::CFolderDialog;
    void OnFolderChange() override
    {
        if (seen) return;
        seen = true;
        HWND dialog = ::GetParent(m_hWnd);
        cancel = InDialog(dialog, IDCANCEL);
        ok = InDialog(dialog, IDOK);
        list = InDialog(dialog, 1120);
        wchar_t text[64] = {};
        ::GetDlgItemTextW(dialog, IDOK, text, 64);
        okText = text;
        ::GetWindowTextW(dialog, text, 64);
        title = text;
        for (int id : {1152, 1090, 1136, 1089}) hiddenAll = hiddenAll && !::IsWindowVisible(::GetDlgItem(dialog, id));
    }
    bool seen = false, hiddenAll = true;
    RECT cancel{}, ok{}, list{};
    std::wstring okText, title;
};

class FolderDialog : public snap_test::ScriptLinesTest {
protected:
    void SetUp() override
    {
        ScriptLinesTest::SetUp();
        root = fs::path(::testing::TempDir()) / ("kestrova_folder_dialog_" + std::to_string(getpid()));
        fs::create_directories(root / "A" / "Inner");
        fs::create_directories(root / "B");
        std::ofstream(root / "A" / "a1.bmp") << "x";
        before = fs::current_path();
    }
    void TearDown() override
    {
        EXPECT_EQ(fs::current_path(), before) << "the current folder never changes";
        std::error_code error;
        fs::remove_all(root, error);
        ScriptLinesTest::TearDown();
    }
    std::wstring Path(const char* relative) const { return W((root / relative).string()); }

    fs::path root, before;
};

TEST_F(FolderDialog, SelectReturnsTheFolder)
{
    const struct {
        const char* selected;
        const char* returned;
    } cases[] = {
        {"B", "B"},             // a folder selected in the list
        {"A/Inner", "A/Inner"}, // the same one level down
        {"A/a1.bmp", "A"},      // a file selected: the folder shown
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        CString chosen = L"unchanged";
        lines.Add(L"select " + Path(c.selected));
        lines.Add(L"click 1");
        CFolderDialog dialog(&chosen);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(N(chosen), (root / c.returned).string());
        EXPECT_TRUE(lines.failures.empty());
    }
    EXPECT_STREQ(CFolderDialog(nullptr).GetRuntimeClass()->m_lpszClassName, "CFolderDialog");
}

TEST_F(FolderDialog, CancelLeavesTheString)
{
    CString chosen = L"as it was";
    lines.Add(L"select " + Path("B"));
    lines.Add(L"click 2");
    CFolderDialog dialog(&chosen);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(chosen, CString(L"as it was"));
}

TEST_F(FolderDialog, HiddenControlsRefuseInputAndTheListEndsAboveTheButtons)
{
    CString chosen;
    lines.Add(L"set 1152 a1.bmp");
    lines.Add(L"choose 1136 0");
    lines.Add(L"click 2");
    WatchedFolderDialog dialog(&chosen);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(lines.failures.size(), 2u) << "the name edit and the type box are hidden";
    EXPECT_TRUE(chosen.IsEmpty());

    ASSERT_TRUE(dialog.seen);
    EXPECT_TRUE(dialog.hiddenAll);
    EXPECT_EQ(dialog.okText, L"Select");
    EXPECT_EQ(dialog.title, L"Choose folder");
    EXPECT_EQ(dialog.list.bottom, dialog.cancel.top - 4);
    EXPECT_EQ(dialog.ok.right, dialog.cancel.left - 4);
    EXPECT_EQ(dialog.ok.top, dialog.cancel.top);
}

} // namespace
