// The open and save dialogs answered by `select`, `file` and the other dialog
// lines: what the child dialog is told and in which order, what the caller's
// record holds afterwards, refusals, and the child template's place.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/mfc/afxwin.h"
#include "ocr_support.h"
#include "platform/mfc/snap_support.h"

namespace {

namespace fs = std::filesystem;

// Runs the real open and save dialogs with their input queued beforehand as script lines, then
// checks what the child dialog was told, what the caller's record holds and which messages were
// shown. The fixture lays out a small folder tree; a test queues its lines, calls DoModal, which
// works through them until one closes the dialog, and then looks at the results. RecordingDialog
// turns each notification into a string, so that order and content are compared together, and
// TemplateDialog adds the measurements for a child template. Lines have to be queued before
// DoModal, because it does not return while the dialog is open.
std::wstring W(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Two folders: A with a1.bmp, a2.bmp and notes.txt, B with b1.jpg.
class FileDialogTest : public snap_test::ScriptLinesTest {
protected:
    void SetUp() override
    {
        snap_test::ScriptLinesTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root = fs::path(::testing::TempDir()) / ("kestrova_file_dialog_" + std::to_string(getpid()));
        fs::create_directories(root / "A");
        fs::create_directories(root / "B");
        // Each stream is a temporary that closes at the end of its statement, so the files exist
        // before a dialog lists them.
        for (const char* name : {"A/a1.bmp", "A/a2.bmp", "A/notes.txt", "B/b1.jpg"})
            std::ofstream(root / name) << "x";
        a = W((root / "A").string());
        b = W((root / "B").string());
    }
    void TearDown() override
    {
        std::error_code error;
        // The overload with an error code does not throw, so the base class is torn down even if
        // removal fails.
        fs::remove_all(root, error);
        snap_test::ScriptLinesTest::TearDown();
    }

    fs::path root;
    // The folders A and B as wide paths without a trailing slash; tests append "/name". Records
    // point into these strings, which outlive the dialogs in the test body.
    std::wstring a, b;
};

// Records what the dialog tells it, with the path it reads back at each selection.
class RecordingDialog : public CFileDialog {
public:
    using CFileDialog::CFileDialog;

    BOOL OnInitDialog() override
    {
        // Recorded before the base class runs, so "init" stands ahead of anything the base call
        // may set off.
        events.push_back(L"init");
        return CFileDialog::OnInitDialog();
    }
    void OnInitDone() override { events.push_back(L"initdone"); }
    // Reads the folder and the list at the moment of the call, so the event also proves that the
    // list was already filled when the child was told.
    void OnFolderChange() override { events.push_back(L"folder " + Folder() + L" " + Listed()); }
    void OnFileNameChange() override
    {
        // Asks for the path while the dialog is still open, which checks the live answer and not
        // the one left in the record at the end.
        events.push_back(L"select " + std::wstring(GetPathName()) + L" " + std::wstring(GetFileName()));
    }
    void OnTypeChange() override { events.push_back(L"type " + Listed()); }

    std::wstring Folder() const
    {
        wchar_t text[512] = {};
        ::GetDlgItemTextW(::GetParent(m_hWnd), FILEDLG_FOLDER, text, 512);
        return text;
    }
    // The names the folder's list shows, joined by ','.
    std::wstring Listed() const
    {
        HWND list = ::GetDlgItem(::GetParent(m_hWnd), FILEDLG_FILES);
        std::wstring names;
        // An error comes back as -1, so the loop then does not run and the result is "[]", the
        // same as for an empty list.
        const LRESULT count = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            wchar_t text[256] = {};
            ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            names += (i > 0 ? L"," : L"") + std::wstring(text);
        }
        return L"[" + names + L"]";
    }

    // The notifications in order of arrival, each as a word followed by what was read at that
    // time.
    std::vector<std::wstring> events;
};

// Pairs of a label and a pattern, split by '|'. The patterns begin with a blank, which must not
// keep them from matching. In the record the filters count from 1: Bitmap is 1, All Files 2.
constexpr LPCWSTR pictureFilter = L"Bitmap (*.bmp)| *.bmp|All Files (*.*)| *.*|";

TEST_F(FileDialogTest, SelectAndFileTellTheChildInOrderAndFileEndsWithThePath)
{
    // The file line both names a file and confirms it, so no click on Open follows. b1.jpg does
    // not match the bitmap filter: the list of B is empty, yet the file can still be selected.
    Add({(L"select " + b + L"/b1.jpg").c_str(), (L"select " + b + L"/b1.jpg").c_str(),
         (L"file " + a + L"/missing.bmp").c_str()});
    RecordingDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, pictureFilter);
    dialog.m_ofn.lpstrInitialDir = a.c_str();
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(lines.failures.empty()) << (lines.failures.empty() ? "" : std::string(lines.failures[0].begin(), lines.failures[0].end()));
    // The start folder is announced before any line acts. Moving to another folder gives a folder
    // event first, then the selection.
    const std::vector<std::wstring> expected = {
        L"init",
        L"initdone",
        L"folder " + a + L" [a1.bmp,a2.bmp]",
        L"folder " + b + L" []",
        L"select " + b + L"/b1.jpg b1.jpg",
        L"select " + b + L"/b1.jpg b1.jpg", // same folder: no folder change
        L"folder " + a + L" [a1.bmp,a2.bmp]",
        L"select " + a + L"/missing.bmp missing.bmp",
    };
    EXPECT_EQ(dialog.events, expected);
    // Without OFN_FILEMUSTEXIST a missing file is chosen; the record says where its name and extension begin.
    const std::wstring chosen = a + L"/missing.bmp";
    EXPECT_EQ(std::wstring(dialog.GetPathName()), chosen);
    EXPECT_EQ(std::wstring(dialog.GetFileName()), L"missing.bmp");
    EXPECT_EQ(std::wstring(dialog.GetFileExt()), L"bmp");
    EXPECT_EQ(std::wstring(dialog.GetFileTitle()), L"missing");
    // With a path of n characters for the folder, the slash sits at index n and the name starts at
    // n + 1.
    EXPECT_EQ(dialog.m_ofn.nFileOffset, a.size() + 1);
    // The extension's index points past the dot, at the three letters "bmp".
    EXPECT_EQ(dialog.m_ofn.nFileExtension, chosen.size() - 3);
    EXPECT_STREQ(dialog.m_ofn.lpstrFileTitle, L"missing.bmp");
    EXPECT_EQ(dialog.m_ofn.nFilterIndex, 1u);
    // Once DoModal has returned, the object no longer has a window.
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

TEST_F(FileDialogTest, CancelGivesIdCancelAndLeavesTheNameAsItWas)
{
    // 2 is IDCANCEL, so the selection is made first and then given up.
    Add({(L"select " + a + L"/a1.bmp").c_str(), L"click 2"});
    RecordingDialog dialog(TRUE, nullptr, L"start.bmp", OFN_HIDEREADONLY, pictureFilter);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Zero tells a cancelled dialog from one that failed.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(dialog.m_ofn.lpstrFile, L"start.bmp");
    EXPECT_TRUE(lines.failures.empty());
    EXPECT_EQ(lines.Remaining(), 0);
}

TEST_F(FileDialogTest, TheTypeComboChangesTheListAndTheListSelects)
{
    // The combo's entries count from 0, so entry 1 is All Files and ends up as filter index 2 in
    // the record. The new filter has to be set first, since notes.txt is not in the list under the
    // bitmap filter.
    Add({(L"select " + a + L"/a1.bmp").c_str(), L"choose 1136 1", L"choose 1120 notes.txt", L"click 1"});
    RecordingDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, pictureFilter);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(lines.failures.empty());
    // Guards the index two from the end below, which would wrap round on a short list.
    ASSERT_GE(dialog.events.size(), 3u);
    EXPECT_EQ(dialog.events[dialog.events.size() - 2], L"type [a1.bmp,a2.bmp,notes.txt]");
    EXPECT_EQ(dialog.events.back(), L"select " + a + L"/notes.txt notes.txt");
    EXPECT_EQ(std::wstring(dialog.GetPathName()), a + L"/notes.txt");
    EXPECT_EQ(dialog.m_ofn.nFilterIndex, 2u);
}

// A double click on a folder's entry opens it, Up goes back to the folder above, a double click on a file's
// entry chooses it as Open does. Entries are 16 pixels high: the folders A and B, then in A a1.bmp and a2.bmp.
TEST_F(FileDialogTest, ADoubleClickOpensAFolderOrChoosesAFileAndUpGoesBack)
{
    const std::wstring top = W(root.string());
    // With entries 16 high, y 8 is the middle of the first and y 24 the middle of the second.
    // After Up the list shows A and B again, so the same click opens A once more; the last one
    // hits a2.bmp and ends the dialog.
    Add({L"mouse 1120 dblclick 40 8", L"click Up", L"mouse 1120 dblclick 40 8", L"mouse 1120 dblclick 40 24"});
    RecordingDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, pictureFilter);
    dialog.m_ofn.lpstrInitialDir = top.c_str();
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(lines.failures.empty());
    EXPECT_EQ(lines.Remaining(), 0);
    // The Up button gives a folder event with no selection before it, unlike the double clicks.
    const std::vector<std::wstring> expected = {
        L"init",
        L"initdone",
        L"folder " + top + L" [A,B]",
        L"select " + top + L"/A A", // the double click's first press selects the entry
        L"folder " + a + L" [a1.bmp,a2.bmp]",
        L"folder " + top + L" [A,B]",
        L"select " + top + L"/A A",
        L"folder " + a + L" [a1.bmp,a2.bmp]",
        L"select " + a + L"/a2.bmp a2.bmp",
    };
    EXPECT_EQ(dialog.events, expected);
    EXPECT_EQ(std::wstring(dialog.GetPathName()), a + L"/a2.bmp");
}

// Up is there while a folder lies above; at the top of the file system it is disabled.
TEST_F(FileDialogTest, UpStopsAtTheTopFolder)
{
    // The click on the disabled button is noted as a failure and the dialog goes on, so a second
    // line is needed to close it.
    Add({L"click Up", L"click 2"});
    RecordingDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, pictureFilter);
    dialog.m_ofn.lpstrInitialDir = L"/";
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(lines.failures.size(), 1u);
    EXPECT_NE(lines.failures[0].find(L"disabled"), std::wstring::npos);
}

TEST_F(FileDialogTest, RefusalsKeepTheDialogOpen)
{
    // One dialog run: the lines to play, the message it must show and the file it must end with.
    struct Case {
        const char* name;
        BOOL open;
        DWORD flags;
        LPCWSTR defaultExtension;
        std::vector<std::wstring> lines;
        std::wstring message; // the one message box shown, empty for none
        std::wstring chosen;  // under A
    };
    // A refused name leaves the dialog open for the next line. The default extension completes a
    // name that has none before the check for an existing file, so "a1" asks about a1.bmp and
    // "fresh" becomes fresh.bmp. In the last case "../B" is taken relative to the current folder A
    // and entered; the absolute path after it is the one chosen.
    const std::vector<Case> cases = {
        {"a file that must exist", TRUE, OFN_FILEMUSTEXIST, nullptr,
         {L"file " + a + L"/none.bmp", L"file " + a + L"/a2.bmp"},
         L"message: none.bmp\nFile not found.\nCheck the file name and try again.", L"a2.bmp"},
        {"an existing file to save over, declined", FALSE, OFN_OVERWRITEPROMPT, L"bmp",
         {L"file " + a + L"/a1", L"answer no", L"file " + a + L"/fresh"},
         L"message: a1.bmp already exists.\nDo you want to replace it?", L"fresh.bmp"},
        {"an existing file to save over, accepted", FALSE, OFN_OVERWRITEPROMPT, nullptr,
         {L"file " + a + L"/a1.bmp", L"answer yes"},
         L"message: a1.bmp already exists.\nDo you want to replace it?", L"a1.bmp"},
        {"a folder typed is entered", TRUE, 0, nullptr, {L"set 1152 ../B", L"click 1", L"set 1152 " + a + L"/a1.bmp", L"click 1"},
         L"", L"a1.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new queue drops the failures and printed messages of the previous case. This is the
        // fixture's queue, not the case's own list of the same name.
        lines = ScriptLineQueue();
        for (const std::wstring& text : c.lines) lines.Add(text);
        RecordingDialog dialog(c.open, c.defaultExtension, nullptr, c.flags, pictureFilter);
        dialog.m_ofn.lpstrInitialDir = a.c_str();
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(lines.failures.empty());
        EXPECT_EQ(lines.Remaining(), 0);
        // Compares the whole list, so a second message box or an unexpected one fails as well.
        EXPECT_EQ(lines.printed, c.message.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.message});
        EXPECT_EQ(std::wstring(dialog.m_ofn.lpstrFile), a + L"/" + c.chosen);
    }
}

TEST_F(FileDialogTest, SelectAndFileFailOutsideAFileDialogAndForAMissingFolder)
{
    ScriptLine line;
    line.words = {L"select", a + L"/a1.bmp"};
    std::wstring reason;
    // Run directly and not through a dialog's loop, so here no dialog of any kind is open.
    EXPECT_FALSE(ScriptRunDialogLine(line, &reason));
    EXPECT_EQ(reason, L"select: no file dialog is open");

    // In another modal dialog the line fails too and the dialog goes on.
    Add({(L"file " + a + L"/a1.bmp").c_str(), L"click 2"});
    CColorDialog colour;
    EXPECT_EQ(colour.DoModal(), IDCANCEL);
    ASSERT_EQ(lines.failures.size(), 1u);
    // The leading "1: " is the number of the line in the queue.
    EXPECT_EQ(lines.failures[0], L"1: file: no file dialog is open");

    // Starts the line numbers and the failures afresh, so the next failure is again number 1.
    lines = ScriptLineQueue();
    Add({(L"select " + a + L"/gone/a1.bmp").c_str(), L"click 2"});
    RecordingDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, pictureFilter);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(lines.failures.size(), 1u);
    // The message quotes the path as it was given, file name included, although it is the folder
    // that is absent.
    EXPECT_EQ(lines.failures[0], L"1: select: there is no folder \"" + a + L"/gone/a1.bmp\"");
    EXPECT_EQ(lines.Remaining(), 0);
}

TEST_F(FileDialogTest, TheRecordIsCheckedBeforeTheDialogRuns)
{
    wchar_t name[8] = L"";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = 88; // another layout's size
    ofn.lpstrFile = name;
    ofn.nMaxFile = 8;
    // No line is queued yet: both bad records must be turned down before a dialog opens, for
    // nothing here would close it.
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
    ofn.lStructSize = sizeof(ofn);
    ofn.Flags = OFN_ENABLETEMPLATE;
    // The module handle is left null, so there is nowhere to find the name and the call ends with
    // a resource error.
    ofn.lpTemplateName = L"NO_SUCH_TEMPLATE";
    EXPECT_FALSE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_FINDRESFAILURE);

    // A path longer than the buffer: nothing chosen, the size needed in the first character.
    ofn.Flags = 0;
    lines.Add(L"file " + a + L"/a1.bmp");
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_EQ(static_cast<std::size_t>(name[0]), a.size() + 7 + 1); // "/a1.bmp" and the terminator
}

// ---- The child template ----

constexpr int idNote = 777;

// The placeholder marks the area that the dialog's own controls are to occupy. It ends at x = 5 +
// 356 = 361, so the note at 370 lies to its right, clear of them.
const DialogItemTemplate childItems[] = {
    {WC_STATIC, nullptr, SS_LEFT | WS_BORDER | WS_VISIBLE, 0, 5, 5, 356, 219, FILEDLG_PLACEHOLDER},
    {WC_STATIC, L"Note", SS_LEFT | WS_VISIBLE, 0, 370, 20, 40, 10, idNote},
};
const DialogTemplate childTemplates[] = {
    {4321, WS_CHILD | WS_CLIPSIBLINGS | DS_3DLOOK | DS_CONTROL, 0, 0, 0, 420, 230, nullptr, nullptr, childItems,
     static_cast<int>(std::size(childItems))},
};
// Ties the name to the template's number 4321; the lookup by name goes through this table.
const ResourceDialogName childNames[] = {{L"Child_Template", 4321}};
const ResourceString noStrings[] = {{1, L"-"}};
// Each array is followed by its count, so adding an entry to one means raising the number beside
// it. A dialog keeps a pointer to this module, which lives as long as the program.
const ResourceModule childModule{noStrings, 1, childTemplates, 1, nullptr, 0, nullptr, 0, nullptr, 0, childNames, 1};

// Widens itself at its start and records its sizes and the dialog's.
class TemplateDialog : public RecordingDialog {
public:
    TemplateDialog() : RecordingDialog(TRUE)
    {
        // Added to the flags the base constructor set, not put in their place.
        m_ofn.Flags |= OFN_ENABLETEMPLATE;
        m_ofn.hInstance = &childModule;
        // Written in other capitals than the "Child_Template" in the table, so opening the dialog
        // also relies on a lookup that ignores case.
        m_ofn.lpTemplateName = L"CHILD_TEMPLATE";
    }
    BOOL OnInitDialog() override
    {
        RecordingDialog::OnInitDialog();
        CRect parent;
        GetParent()->GetWindowRect(&parent);
        CRect self;
        GetWindowRect(&self);
        // Taken before the child is widened, as the base for the expected width.
        parentWidthAtInit = parent.Width();
        // SWP_NOMOVE makes the two zeros meaningless: the child keeps its place and height and
        // grows to the dialog's width plus 256.
        SetWindowPos(nullptr, 0, 0, parent.Width() + 256, self.Height(), SWP_NOMOVE | SWP_NOZORDER);
        return TRUE;
    }
    // Measures here and not in OnInitDialog, because the dialog fits itself to the widened child
    // in between. It does not call the base version, so this class records no "initdone" event.
    void OnInitDone() override
    {
        CRect client;
        GetClientRect(&client);
        childSize = client.Size();
        CRect frameClient;
        GetParent()->GetClientRect(&frameClient);
        frameSize = frameClient.Size();
        // GetWindowRect gives screen coordinates, so controls of the child and of its parent can
        // be compared directly.
        GetDlgItem(FILEDLG_PLACEHOLDER)->GetWindowRect(&placeholder);
        GetParent()->GetDlgItem(IDOK)->GetWindowRect(&okButton);
        GetParent()->GetDlgItem(FILEDLG_NAME)->GetWindowRect(&nameEdit);
    }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        // WM_SIZE carries the new client width in the low word and the height in the high word.
        // The size is noted before the message goes on to its normal handling.
        if (message == WM_SIZE) sizes.push_back(CSize(LOWORD(lParam), HIWORD(lParam)));
        return RecordingDialog::OnWndMsg(message, wParam, lParam, result);
    }

    int parentWidthAtInit = 0;
    CSize childSize, frameSize;
    // Screen rectangles, filled in OnInitDone while the windows still exist.
    CRect placeholder, okButton, nameEdit;
    // The client sizes the child was told of, oldest first.
    std::vector<CSize> sizes;
};

TEST_F(FileDialogTest, AChildTemplateHoldsTheDialogsControlsAndTheDialogGrowsToIt)
{
    Add({L"click 2"});
    TemplateDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(lines.failures.empty());
    // Shows that the child's start-up code ran; otherwise the sums below would start from 0.
    ASSERT_GT(dialog.parentWidthAtInit, 0);
    // The child kept the width it gave itself, the parent's width + 256, and the dialog's client holds it.
    EXPECT_EQ(dialog.childSize.cx, dialog.parentWidthAtInit + 256);
    EXPECT_EQ(dialog.frameSize.cx, dialog.childSize.cx);
    EXPECT_EQ(dialog.frameSize.cy, dialog.childSize.cy);
    ASSERT_FALSE(dialog.sizes.empty());
    // The last size the child heard of must be the one it ended with, or a layout made on WM_SIZE
    // would be out of date.
    EXPECT_EQ(dialog.sizes.back(), dialog.childSize);
    // The dialog's own controls lie inside the placeholder.
    for (const CRect& r : {dialog.okButton, dialog.nameEdit}) {
        EXPECT_GE(r.left, dialog.placeholder.left);
        EXPECT_GE(r.top, dialog.placeholder.top);
        EXPECT_LE(r.right, dialog.placeholder.right);
        EXPECT_LE(r.bottom, dialog.placeholder.bottom);
    }
    EXPECT_EQ(dialog.events.front(), L"init");
}

// The keyboard starts in the name, its text selected: a name typed at once takes its place and Return chooses it,
// in a save dialog with a name given and in an open dialog with a child template.
TEST_F(FileDialogTest, TheKeyboardStartsInTheNameItsTextSelected)
{
    RecordingDialog save(FALSE, L"bmp", L"start.bmp", OFN_HIDEREADONLY, pictureFilter);
    TemplateDialog open;
    struct Case {
        const char* name;
        RecordingDialog* dialog;
        // The save dialog has the default extension "bmp" and turns x7 into x7.bmp; the open
        // dialog has none and keeps x7.
        std::wstring chosen;
    };
    for (const Case& c : {Case{"save", &save, a + L"/x7.bmp"}, Case{"open with a child", &open, a + L"/x7"}}) {
        SCOPED_TRACE(c.name);
        // No line sets the focus or clears the field. If the name were not selected, "start.bmp"
        // would survive in the chosen path; if the keyboard were elsewhere, the letters would not
        // reach the name.
        Add({L"key x", L"key 7", L"key return"});
        c.dialog->m_ofn.lpstrInitialDir = a.c_str();
        EXPECT_EQ(c.dialog->DoModal(), IDOK);
        EXPECT_TRUE(lines.failures.empty());
        EXPECT_EQ(std::wstring(c.dialog->GetPathName()), c.chosen);
    }
}

TEST(FileDialogResources, TemplatesAreFoundByIdOrByNameWithoutRegardToCase)
{
    EXPECT_EQ(FindResourceDialogByName(&childModule, L"child_template"), &childTemplates[0]);
    // MAKEINTRESOURCEW packs a number into the pointer argument, so one function serves both kinds
    // of lookup.
    EXPECT_EQ(FindResourceDialogByName(&childModule, MAKEINTRESOURCEW(4321)), &childTemplates[0]);
    // The beginning of a name is no match; the whole name has to agree.
    EXPECT_EQ(FindResourceDialogByName(&childModule, L"CHILD"), nullptr);
    EXPECT_EQ(FindResourceDialogByName(&childModule, MAKEINTRESOURCEW(4322)), nullptr);
    EXPECT_EQ(FindResourceDialogByName(nullptr, L"CHILD_TEMPLATE"), nullptr);
}

} // namespace

TEST_F(FileDialogTest, TheListShowsFoldersThenFilesAndScrollsToTheLast)
{
    // Creates C as well as the folder Pictures inside it.
    fs::create_directories(root / "C" / "Pictures");
    for (int i = 0; i < 30; ++i) {
        char name[32];
        // The padding to two digits makes the order by name equal the order by number, so photo29
        // comes last.
        std::snprintf(name, sizeof name, "C/photo%02d.bmp", i);
        std::ofstream(root / name) << "x";
    }
    const std::wstring c = W((root / "C").string());
    const std::string top = snap_test::TempPng("files_top"), end = snap_test::TempPng("files_end");
    // Selecting a file in C opens that folder. One wheel notch is 120, so -2400 is 20 notches
    // down, meant to reach the end of 31 entries; the list is snapped before and after.
    Add({(L"select " + c + L"/photo00.bmp").c_str(), (L"snap 1120 " + W(top)).c_str(), L"wheel 1120 -2400",
         (L"snap 1120 " + W(end)).c_str(), L"click 2"});
    RecordingDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, pictureFilter);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(lines.failures.empty());
    std::map<std::string, std::string> texts;
    std::string error;
    ASSERT_TRUE(kestrova_test::OcrRead({top, end}, &texts, &error)) << error;
    // Folded as OCR tells glyphs apart: the digit 0 and the letter O look alike.
    using kestrova_test::OcrFold;
    const std::string first = OcrFold(texts[top]), last = OcrFold(texts[end]);
    // Removed before the checks, so a failed expectation leaves no pictures behind.
    std::remove(top.c_str());
    std::remove(end.c_str());
    // The names searched for are folded in the same way as the text read, or "photo01" could not
    // match.
    const std::size_t folder = first.find(OcrFold("Pictures")), file = first.find(OcrFold("photo01.bmp"));
    EXPECT_NE(folder, std::string::npos) << texts[top];
    EXPECT_NE(file, std::string::npos) << texts[top];
    // Positions in the recognised text stand for the order down the list.
    EXPECT_LT(folder, file) << "folders come first: " << texts[top];
    EXPECT_EQ(first.find(OcrFold("photo20.bmp")), std::string::npos) << "below the list's end: " << texts[top];
    EXPECT_NE(last.find(OcrFold("photo29.bmp")), std::string::npos) << "scrolled to the end: " << texts[end];
    // That the folder is gone from the second picture proves the list moved and did not merely
    // show more rows.
    EXPECT_EQ(last.find(OcrFold("Pictures")), std::string::npos) << "scrolled away: " << texts[end];
}
