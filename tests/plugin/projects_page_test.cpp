// The Projects page: hints build the tree and the operations list together,
// the selection makes operations current and shows their project, labels
// rename operations, and the list and the tree never disagree.
//
// The page is hosted in a dialog of the test, and every broadcast reaches the
// page's OnUpdate as the browser will hand it on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "database/CPhantomBoundingBox.h"
#include "database/MDataBase.h"
#include "database/model_fixtures.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"
#include "platform/mfc/tool_tip_support.h"
#include "platform/rhino/rhino_test_support.h"
#include "platform/win32/menu.h"
#include "platform/win32/message_box.h"
#include "platform/win32/resource_strings.h"
#include "platform/win32/wide_text.h"
#include "plugin/KesRasvecDlg.h"
#include "plugin/KesViewDlg.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ROpman.h"
#include "project/RasterImage.h"
#include "project/ReliefObject.h"
#include "project/Rop.h"
#include "project/rop_fixtures.h"
#include "resources/dialog_templates.h"
#include "resources/string_table.h"

namespace {

// The caption "Browser" is used as well as shown: the editing test sends its script lines back to
// this dialog with "window Browser" once a sheet has opened over it, so a new caption here has to
// be changed there too.
const DialogTemplate browserTemplate{4756, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 10, 10, 180, 220, L"Browser",
                                     nullptr, nullptr, 0};

// Failure messages and test traces are narrow streams, while labels, names and paths here are
// wide. Converting to UTF-8 lets a failed check print the names instead of a pointer.
std::string Narrow(const std::wstring& text) { return Utf8FromWide(text); }

std::string P(const ON_3dPoint& p)
{
    return std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
}

void FreeOperation(Rop* op)
{
    // Callers pass operations that no list holds. FreeData has to come first because it works on
    // the struct that std::free then gives back; a null pointer is accepted and does nothing.
    if (op == nullptr) return;
    op->FreeData();
    std::free(op);
}

// The names of the page's clipboard, space between; "-" when it is empty.
std::wstring ClipboardOf(const COperationTreePage& page)
{
    // The name is read through RopStoredName, not the operation's own name field, so a clipboard
    // check also sees what would be saved. Names follow the clipboard's order, which for several
    // operations taken together is expected to be their list order.
    std::wstring text;
    for (const Rop* op : page.clipboard) text += (text.empty() ? L"" : L" ") + std::wstring(RopStoredName(*op));
    return text.empty() ? L"-" : text;
}

// Empties the page's clipboard.
void DropClipboard(COperationTreePage& page)
{
    // Operations on a clipboard belong to the page, not to the manager's list, so clearing the
    // manager does not reach them. Between the loop and clear() the vector holds freed pointers;
    // nothing may read it there.
    for (Rop* op : page.clipboard) FreeOperation(op);
    page.clipboard.clear();
}

// An operation of the type named, with its block (a workspace 2 x 2 at `corner`, two nodes a unit).
Rop* MakeOperation(int type, const std::wstring& name, Point3 corner = Point3{0, 0, 0})
{
    // Every kind of parameter block is filled in, but Create is handed the one that fits the type
    // and null for the others. The workspace numbers show up again later as text: length 2, width
    // 2 and resolution 2 give the "(2 x 2 inches, 2 dots/inch)" that the Delete question quotes.
    RopWorkspaceParams workspace{};
    workspace.length = 2;
    workspace.width = 2;
    workspace.resolution = 2;
    workspace.corner1 = corner;
    RopReliefParams relief{};
    RopRasVecParams rasVec{};
    RopSweepParams sweep{};
    RopPuffParams puff{};
    // The blocks start zeroed and at most ROP_NAME_CHARS - 1 characters are copied, so the last
    // character stays zero and a name that fills the field is still terminated. The name is
    // written to the block as well as passed to Create because both copies are compared by the
    // rename tests.
    std::wcsncpy(relief.name, name.c_str(), ROP_NAME_CHARS - 1);
    std::wcsncpy(rasVec.name, name.c_str(), ROP_NAME_CHARS - 1);
    std::wcsncpy(sweep.name, name.c_str(), ROP_NAME_CHARS - 1);
    std::wcsncpy(puff.name, name.c_str(), ROP_NAME_CHARS - 1);
    Rop* rop = nullptr;
    // EXPECT is used because an ASSERT cannot return from a function that has a value. If Create
    // fails, the failure is recorded and the caller gets whatever Create left in rop, which
    // started as null.
    EXPECT_EQ(Rop::Create(type, name.c_str(), type == ROP_WORKSPACE ? &workspace : nullptr,
                          type == ROP_RELIEF ? &relief : nullptr, type == ROP_RASTER_TO_VECTOR ? &rasVec : nullptr,
                          type == ROP_SWEEP ? &sweep : nullptr, type == ROP_PUFF ? &puff : nullptr, &rop),
              KRT_OK);
    return rop;
}

// A relief of a white picture `side` pixels square placed over 2 x 2 units, `height` high, united: one its build computes.
Rop* MakeRelief(const std::wstring& name, double height, int side = 8)
{
    // A white picture reaches the full height, so the expected top of the project can be read from
    // the argument: height 1.5 is checked later as a highest grid value of 1.5. The default of 8
    // pixels keeps a build short; the cancel test asks for 300 to make it long.
    RopReliefParams relief{};
    std::wcsncpy(relief.name, name.c_str(), ROP_NAME_CHARS - 1);
    relief.combineMode = COMBINE_UNITE;
    relief.weightRed = relief.weightGreen = relief.weightBlue = 255;
    relief.height = height;
    relief.sizeX = 2;
    relief.sizeY = 2;
    // The picture is handed over with the parameter block and is not deleted here. A caller
    // therefore frees nothing of it, only the operation itself, and that only when no list has
    // taken it.
    auto* picture = new CRasterImage();
    EXPECT_TRUE(picture->Create(DWORD(side), DWORD(side), 24));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) picture->SetPixelColor(x, y, RGBQUAD{255, 255, 255, 0});
    relief.image = picture;
    // The relief uses no curves, but it gets an allocated, zeroed reference list instead of a null
    // pointer. The selection test gives its relief a list in the same way before it collects a
    // curve into it.
    relief.curves = static_cast<RopObjectRefs*>(std::calloc(1, sizeof(RopObjectRefs)));
    Rop* rop = nullptr;
    EXPECT_EQ(Rop::Create(ROP_RELIEF, name.c_str(), nullptr, &relief, nullptr, nullptr, nullptr, &rop), KRT_OK);
    return rop;
}
int TypeNamed(const std::wstring& word)
{
    // These are the first words of the steps the tests are written in. The map is built once, on
    // the first call, since each step of each case looks a word up.
    static const std::map<std::wstring, int> types = {{L"ws", ROP_WORKSPACE},
                                                      {L"relief", ROP_RELIEF},
                                                      {L"rasvec", ROP_RASTER_TO_VECTOR},
                                                      {L"sweep", ROP_SWEEP},
                                                      {L"puff", ROP_PUFF}};
    const auto found = types.find(word);
    // Zero stands for an unknown word. Steps asserts that the result is not zero before it makes
    // anything, so a misspelt step fails with its own text instead of creating some other kind of
    // operation.
    return found != types.end() ? found->second : 0;
}

// The browser's part: the commands of the page's menus come to the dialog, which hands them to the page.
class RoutingHost : public CDialog {
public:
    // A plain pointer, not an owner: the fixture owns the page. TearDown sets it to null before it
    // destroys the page's window, so a command that arrives during the closing goes to the dialog
    // alone.
    CKesViewDlg* page = nullptr;
    CKesRasvecDlg* vectors = nullptr; // while set, its tab is shown: the commands go to it
    // Ids in the order they arrived, noted before any page is asked. A command that no page takes
    // is therefore recorded too, and a test can tell "never came back to the browser" from "came
    // back and was refused".
    std::vector<UINT> commands;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Menu commands carry lParam 0, while a control's notification carries its window there,
        // so those are left to the dialog. IDOK and IDCANCEL are left to it too, since they also
        // arrive with Enter and Escape and are no page's command.
        const UINT id = LOWORD(wParam);
        if (lParam == 0 && id != IDOK && id != IDCANCEL) {
            commands.push_back(id);
            // Once the Vectors page is set, the Projects page is not tried, even for a command the
            // Vectors page turns down. That is the behaviour of one shown tab; a test that wants
            // the Projects menu to work has to set vectors to null first.
            if (vectors != nullptr) {
                if (vectors->RunCommand(id)) return TRUE;
            } else if (page != nullptr && page->RunCommand(id)) {
                return TRUE;
            }
        }
        return CDialog::OnCommand(wParam, lParam);
    }
};

// The base of all the tests here. It replaces what a user and the program would supply: script
// lines for input, observers that answer message boxes, and Forward in place of the browser's
// distribution of hints. Each replaced hook is saved in SetUp and put back in TearDown. The
// handler is a singleton, so it is released after each test; the windows and page objects have to
// be gone by then because they point to its operations.
class ProjectsPageTest : public rhino_test::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // From here on input comes from the queue in lines. The source and the quiet limit belong
        // to the process, not to this test, so the earlier values are kept for TearDown.
        m_previousSource = ScriptSetLineSource(&lines);
        m_previousLimit = ScriptGetQuietLimit();
        ScriptSetQuietLimit(200);
        // With the observers in place a message box does not wait for a user: NoteBox notes its
        // text and returns a button. Both are set before the pages exist, so a box shown while a
        // page is being created is caught too.
        m_previousBox = SetMessageBoxObserver(NoteBox, this);
        m_previousBeep = SetMessageBeepObserver(NoteBeep, this);
        handler = CKestrovaCmdHandler::GetInstance();
        ASSERT_NE(handler, nullptr);
        // The tests compare the whole list with literal names, such as "W1 R1", so it has to start
        // empty.
        handler->opman->ClearOperations();
        // Set before the page is created, so that hints sent during creation already come through
        // Forward. Forward therefore checks that page is set before it passes anything on.
        m_previousReceiver = CKdrDoc::GetInstance()->SetHintReceiver(Forward, this);
        host = std::make_unique<RoutingHost>();
        ASSERT_TRUE(host->CreateIndirect(&browserTemplate));
        // The host learns of the page before the page's window is created, so no command sent
        // during creation misses it. Parent and host are the same dialog, which is also the owner
        // of the menus the page tracks.
        page = std::make_unique<CKesViewDlg>(host.get());
        host->page = page.get();
        ASSERT_TRUE(page->Create(IDD_KES_VIEW, host.get()));
        page->ShowWindow(SW_SHOW);
        // Creation leaves messages in the queue and may broadcast hints. Both are dealt with here,
        // so that the first hint a test sees comes from its own first step.
        ScriptRunToQuiescence();
        hints.clear();
    }
    void TearDown() override
    {
        // Forward has to go first: destroying the windows can still broadcast, and the pages must
        // not be updated while they are being taken apart. The host's pointers follow for the same
        // reason, this time for commands.
        CKdrDoc::GetInstance()->SetHintReceiver(m_previousReceiver, nullptr);
        if (host) host->page = nullptr;
        if (host) host->vectors = nullptr;
        if (vectors) vectors->DestroyWindow();
        if (page) page->DestroyWindow();
        if (host) host->DestroyWindow();
        // Messages posted while the windows were destroyed are run while the C++ objects still
        // exist. Only then are the objects deleted, the pages before the dialog that is their
        // parent.
        ScriptRunToQuiescence();
        vectors.reset();
        page.reset();
        host.reset();
        // This comes after both pages are deleted. A page frees the operations on its own
        // clipboard when it goes, and its items refer to operations of the manager, so the handler
        // has to outlive them.
        CKestrovaCmdHandler::ReleaseInstance();
        // The hooks are restored in the reverse order of SetUp. The earlier context was not handed
        // back when the hook was set, so null is passed for it.
        SetMessageBeepObserver(m_previousBeep, nullptr);
        SetMessageBoxObserver(m_previousBox, nullptr);
        ScriptSetQuietLimit(m_previousLimit);
        ScriptSetLineSource(m_previousSource);
        DocumentTest::TearDown();
    }

    // Takes the place of the browser. The hint is noted before the pages see it, so "current" is
    // what was current when the hint went out, not what the pages made of it. A broadcast sent by
    // a page from inside its update is appended after the one that caused it. The Projects page is
    // updated first, then the Vectors page.
    static void Forward(void* context, void* sender, int hint, void* object)
    {
        auto* test = static_cast<ProjectsPageTest*>(context);
        // GetCurrentOperation gives null when nothing is current and also when several operations
        // are, so "-" stands for both. The name is copied, because the operation may be freed
        // before the test looks at the notes.
        const Rop* current = test->handler->GetCurrentOperation();
        test->hints.push_back({sender, hint, current != nullptr ? std::wstring(current->name) : L"-"});
        if (test->page) test->page->OnUpdate(sender, hint, object);
        if (test->vectors) test->vectors->OnUpdate(sender, hint, object);
    }
    // A box returns the button in answer, or its own default button while answer is 0. A test that
    // needs a Yes has to set answer before the step and put it back, or later questions would be
    // agreed to as well.
    static int NoteBox(const MSGBOXPARAMSW* params, void* context)
    {
        auto* test = static_cast<ProjectsPageTest*>(context);
        test->boxes.push_back(params->lpszText);
        return test->answer != 0 ? test->answer : MessageBoxDefaultButton(params->dwStyle);
    }
    // Beeps are counted so that a test can show that a refusal was explained in a box rather than
    // with a sound.
    static void NoteBeep(UINT, void* context) { ++static_cast<ProjectsPageTest*>(context)->beeps; }

    CTreeCtrl& Tree() { return page->tree; }

    // "Projects [0] / W1 [1] / R1 [2*^]": each visible item's label and image, * selected, ^ the caret.
    std::wstring Printed()
    {
        // The walk follows expanded items from the root, so an item under a collapsed parent is
        // missing from the text. Selection and caret are printed apart because they can differ:
        // after a refresh, "Renamed [2*] / S1 [4^]" has one item selected and another as caret.
        std::wstring text;
        for (HTREEITEM item = Tree().GetRootItem(); item != nullptr; item = Tree().GetNextVisibleItem(item)) {
            int image = 0, selected = 0;
            Tree().GetItemImage(item, image, selected);
            text += (text.empty() ? L"" : L" / ") + std::wstring(Tree().GetItemText(item).GetString()) + L" [" +
                    std::to_wstring(image);
            if (Tree().GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) text += L"*";
            if (Tree().GetSelectedItem() == item) text += L"^";
            text += L"]";
        }
        return text;
    }
    // The list's operations by name.
    std::wstring Listed()
    {
        // The operation's own name is used, in list order, and operations this tree does not show
        // are named as well. A list that does not exist and an empty one both give "".
        std::wstring text;
        Ring* list = handler->GetOperationList();
        if (list != nullptr)
            LSTForEachNode(list->head, [&text](RNode* node) {
                text += (text.empty() ? L"" : L" ") + std::wstring(RopFromNode(node)->name);
            });
        return text;
    }
    // The current operations by name, in their order.
    std::wstring Current()
    {
        // Several operations can be current together, and they are named in the order of the ring.
        // No ring and an empty ring both read as "".
        std::wstring text;
        if (Ring* current = handler->GetCurrentOperations())
            LSTForEachNode(current->head, [&text](RNode* node) {
                text += (text.empty() ? L"" : L" ") + std::wstring(RopFromNode(node)->name);
            });
        return text;
    }
    // Tree and list agree: the visible operation items, from the top, are the list's operations in order.
    ::testing::AssertionResult Agree()
    {
        // The operations are compared by address, not by name, so two operations with one name in
        // the wrong order are still noticed. A raster-to-vector operation in the list makes this
        // fail, as this tree has no item for it; tests that list such operations filter them out
        // themselves.
        std::vector<const Rop*> shown, listed;
        for (HTREEITEM item = Tree().GetRootItem(); item != nullptr; item = Tree().GetNextVisibleItem(item))
            if (page->IsOperationItem(item)) shown.push_back(page->OperationOf(item));
        if (Ring* list = handler->GetOperationList())
            LSTForEachNode(list->head, [&listed](RNode* node) { listed.push_back(RopFromNode(node)); });
        if (shown == listed) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "tree " << Narrow(Printed()) << " | list " << Narrow(Listed());
    }
    HTREEITEM Item(const std::wstring& label)
    {
        // The first item from the top with this label, or null. Of two items with the same label
        // the lower one cannot be reached this way.
        for (HTREEITEM item = Tree().GetRootItem(); item != nullptr; item = Tree().GetNextVisibleItem(item))
            if (std::wstring(Tree().GetItemText(item).GetString()) == label) return item;
        return nullptr;
    }

    void Hint(int code, Rop* op = nullptr)
    {
        // The sender is null, so notes of the test's own hints can be told from those a page or
        // the handler sends. The message loop is then run until it is quiet, because a page may
        // post part of its work.
        CKdrDoc::GetInstance()->UpdateAllViews(nullptr, code, op);
        ScriptRunToQuiescence();
    }
    // The end of a commit: the operation computed, announced, then freed when no list took it, else made current.
    void Commit(Rop* op)
    {
        // Marked as computed so that its item gets the plain image of its type and not the marked
        // one. The order then matters: the page decides during the hint whether the list takes the
        // operation, so ContainsOperation can only be asked afterwards. A relief without a
        // project, or a tracing while there is no Vectors page, is in no list and is freed here;
        // the caller's pointer is dead then.
        op->computed = 1;
        Hint(HINT_OPERATION_ADDED, op);
        if (!handler->opman->ContainsOperation(op))
            FreeOperation(op);
        else
            handler->SetCurrentOperation(op);
    }
    // As a document read hands them on: listed in order, then each announced as read.
    void Read(const std::vector<Rop*>& ops)
    {
        // The trees are emptied first, and all operations are in the list before the first is
        // announced. The page then finds each one listed and has only to add its item, which it
        // marks as not computed until HINT_DOCUMENT_OPENED.
        Hint(HINT_REBUILD_TREES);
        for (Rop* op : ops) ASSERT_EQ(handler->opman->AddOperation(op), KRT_OK);
        for (Rop* op : ops) Hint(HINT_OPERATION_READ, op);
    }
    std::wstring Run(const std::vector<std::wstring>& texts)
    {
        // The lines run one at a time, each until the messages it caused are done, since the next
        // may need a window or a caret the last one produced. The first line that fails ends the
        // run and is returned with its reason; an empty result means that all of them ran.
        for (const std::wstring& text : texts) {
            ScriptLine line;
            std::wstring reason;
            ScriptSplitLine(text, &line.words, &reason);
            if (!ScriptRunDialogLine(line, &reason)) return text + L": " + reason;
            ScriptRunToQuiescence();
        }
        return L"";
    }
    std::wstring Click(const std::wstring& path, bool ctrl = false)
    {
        // The path is quoted because labels may contain spaces. 6001 is the Projects tree in the
        // script's lines; press and release are separate lines, so anything the press starts is
        // finished before the release.
        const std::wstring quoted = L"\"" + path + L"\"" + (ctrl ? L" ctrl" : L"");
        return Run({L"mouse 6001 down " + quoted, L"mouse 6001 up " + quoted});
    }
    // Steps of a case: "ws W1" (a committed new operation of that type), "click P/W1", "ctrl P/W1/R1",
    // "hint N".
    void Steps(const std::vector<std::wstring>& steps)
    {
        for (const std::wstring& step : steps) {
            // Only the first space divides a step, so names may hold more: "rasvec Vector one"
            // makes an operation called "Vector one". The hints are given by number, 6 for
            // HINT_REBUILD_TREES and 2013 for HINT_SELECT_NEXT_ITEM.
            const std::size_t space = step.find(L' ');
            const std::wstring verb = step.substr(0, space), rest = step.substr(space + 1);
            if (verb == L"click" || verb == L"ctrl") {
                ASSERT_EQ(Click(rest, verb == L"ctrl"), L"");
            } else if (verb == L"hint") {
                Hint(std::stoi(rest));
            } else {
                // A failed ASSERT leaves Steps but not the test that called it. The long random
                // tests therefore ask HasFatalFailure after each round.
                ASSERT_NE(TypeNamed(verb), 0) << Narrow(step);
                Commit(MakeOperation(TypeNamed(verb), rest));
            }
        }
    }
    const CPhantomBoundingBox* Phantom()
    {
        // The box is looked up in the document by its fixed id on each call. Null means that none
        // is drawn, so tests check for it before they read the corners.
        return dynamic_cast<const CPhantomBoundingBox*>(doc().LookupObject(MDataBaseRHINO::GetPhantomId()));
    }

    // Sender is only compared with the page or the handler and is never followed as a pointer
    // here. The current operation is held as text because later steps may free it.
    struct Heard {
        void* sender;
        int hint;
        std::wstring current; // the current operation when it went out, or "-"
    };
    std::wstring HeardCodes()
    {
        std::wstring text;
        // Redraws are left out because a selection broadcasts them besides its own hint, and the
        // tests check them separately. Hints 57, 0 and 2002 therefore read "57 2002".
        for (const Heard& h : hints)
            if (h.hint != HINT_REDRAW) text += (text.empty() ? L"" : L" ") + std::to_wstring(h.hint);
        return text;
    }

    // Borrowed from the singleton, not owned: TearDown gives it back with ReleaseInstance. Calls
    // on it after that would reach a released object.
    CKestrovaCmdHandler* handler = nullptr;
    std::unique_ptr<RoutingHost> host;
    std::unique_ptr<CKesViewDlg> page;
    std::unique_ptr<CKesRasvecDlg> vectors; // made by the Vectors page's tests
    ScriptLineQueue lines;
    // Grows until a test clears it. The usual pattern is to prepare the case, clear, run the one
    // step of interest and then compare.
    std::vector<Heard> hints;
    std::vector<std::wstring> boxes;
    int answer = 0; // the button every box is answered with; 0: its default
    int beeps = 0;

private:
    ScriptLineSource* m_previousSource = nullptr;
    DWORD m_previousLimit = 0;
    MessageBoxObserverFn m_previousBox = nullptr;
    MessageBeepObserverFn m_previousBeep = nullptr;
    KdrHintReceiverFn m_previousReceiver = nullptr;
};

// ---- The page ----

TEST_F(ProjectsPageTest, ThePageIsItsTemplateWithATreeThatGrowsAndImagesOfItsOwn)
{
    // The tree in dialog units 7, 7, 146 by 183; the markers hidden in the corners.
    RECT expected{7, 7, 7 + 146, 7 + 183};
    // The template gives the place in dialog units, which depend on the page's font. Converting
    // the expected rectangle through the page itself keeps the check free of any particular font
    // or resolution.
    page->MapDialogRect(&expected);
    CRect tree;
    Tree().GetWindowRect(&tree);
    // Window rectangles come back in screen coordinates. Each is turned into the page's own
    // coordinates before comparing, so the place of the dialog on the screen plays no part.
    page->ScreenToClient(&tree);
    EXPECT_EQ(tree, CRect(expected));
    for (UINT id : {IDC_KES_VIEW_TOP_LEFT, IDC_KES_VIEW_TOP_RIGHT, IDC_KES_VIEW_BOTTOM_LEFT, IDC_KES_VIEW_BOTTOM_RIGHT}) {
        ASSERT_NE(page->GetDlgItem(static_cast<int>(id)), nullptr) << id;
        EXPECT_FALSE(page->GetDlgItem(static_cast<int>(id))->IsWindowVisible()) << id;
    }
    const DWORD wanted = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS;
    // The mask leaves other styles free; only these five have to be present. Without
    // TVS_EDITLABELS the rename tests could open no edit.
    EXPECT_EQ(Tree().GetStyle() & wanted, wanted);
    // One image for the root, one for each of the five types and a marked one for each type: 1 + 5
    // + 5 = 11. The index is the type for a computed operation and type + 5 for a marked one, so a
    // relief shows 2 or 7 and a sweep 4 or 9. The numbers in the printed trees below are these.
    EXPECT_EQ(page->imageList.GetImageCount(), 11);
    EXPECT_EQ(Printed(), L"Projects [0*^]");

    // Grown by 40 x 30 pixels: the tree grows by as much, the bottom-right marker moves by as much.
    CRect client;
    page->GetClientRect(&client);
    CRect marker;
    page->GetDlgItem(IDC_KES_VIEW_BOTTOM_RIGHT)->GetWindowRect(&marker);
    page->ScreenToClient(&marker);
    CRect topLeft;
    page->GetDlgItem(IDC_KES_VIEW_TOP_LEFT)->GetWindowRect(&topLeft);
    page->ScreenToClient(&topLeft);
    // The new size is built from the client area, so the page grows by exactly 40 by 30 only
    // because its window has no border of its own. The tree must keep its left and top and the
    // top-left marker must not move at all.
    page->MoveWindow(0, 0, client.Width() + 40, client.Height() + 30);
    ScriptRunToQuiescence();
    CRect grown, moved, stayed;
    Tree().GetWindowRect(&grown);
    page->ScreenToClient(&grown);
    page->GetDlgItem(IDC_KES_VIEW_BOTTOM_RIGHT)->GetWindowRect(&moved);
    page->ScreenToClient(&moved);
    page->GetDlgItem(IDC_KES_VIEW_TOP_LEFT)->GetWindowRect(&stayed);
    page->ScreenToClient(&stayed);
    EXPECT_EQ(grown, CRect(tree.left, tree.top, tree.right + 40, tree.bottom + 30));
    EXPECT_EQ(moved, CRect(marker.left + 40, marker.top + 30, marker.right + 40, marker.bottom + 30));
    EXPECT_EQ(stayed, topLeft);

    // Info tips: an operation's display text over its label.
    Steps({L"ws W1", L"relief R1"});
    // Earlier output is dropped, so the last line printed after the hover is the tip of R1. It is
    // compared with the operation's display text, which is not the label the tree already shows.
    lines.printed.clear();
    ASSERT_EQ(Run({L"hover 6001 Projects/W1/R1"}), L"");
    ASSERT_FALSE(lines.printed.empty());
    EXPECT_EQ(lines.printed.back(), L"tooltip: " + std::wstring(page->OperationOf(Item(L"R1"))->GetDisplayText()));

    // Its strings.
    wchar_t text[128] = {};
    // String 1 is the root's label, and 62634 is what the page says when an operation arrives with
    // no project to join. Both are read from the program's resources here, while the other tests
    // compare the shown text with literals.
    LoadStringW(KestrovaResources(), 1, text, 128);
    EXPECT_STREQ(text, L"Projects");
    LoadStringW(KestrovaResources(), 62634, text, 128);
    EXPECT_STREQ(text, L"Create Workspace Before Performing Any Operation");
    // Enter and Escape leave the page open.
    page->SendMessage(WM_COMMAND, IDOK);
    page->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_TRUE(page->IsWindowVisible());
}

// ---- Hints ----

TEST_F(ProjectsPageTest, HintsBuildTheTreeAndTheListTogether)
{
    // Each case is a list of steps with the whole state it must lead to: tree, list and the first
    // message. Checking tree and list as full texts shows an item in the wrong place as well as a
    // missing one.
    struct Case {
        const char* what;
        std::vector<std::wstring> steps;
        const wchar_t* printed;
        const wchar_t* listed;
        const wchar_t* message; // the message box shown, or ""
    };
    // Two rules place a new item, and the list has to follow both. With a project as caret the
    // sweep becomes its first operation, so W1 R1 turns into W1 S1 R1; with R1 as caret it goes
    // right behind it, so W1 R1 U1 turns into W1 R1 S1 U1. With the root as caret the last project
    // takes it and the caret does not move.
    const Case cases[] = {
        {"a workspace goes under the root and becomes the caret", {L"ws W1"}, L"Projects [0] / W1 [1*^]", L"W1", L""},
        {"an operation on a project's caret goes first under it and after its workspace",
         {L"ws W1", L"relief R1", L"click Projects/W1", L"sweep S1"},
         L"Projects [0] / W1 [1] / S1 [4*^] / R1 [2]", L"W1 S1 R1", L""},
        {"an operation on an operation's caret goes right after it",
         {L"ws W1", L"relief R1", L"puff U1", L"click Projects/W1/R1", L"sweep S1"},
         L"Projects [0] / W1 [1] / R1 [2] / S1 [4*^] / U1 [5]", L"W1 R1 S1 U1", L""},
        {"an operation on the root's caret goes under the last project; the caret stays",
         {L"ws W1", L"ws W2", L"click Projects", L"relief R1"},
         L"Projects [0*^] / W1 [1] / W2 [1] / R1 [2]", L"W1 W2 R1", L""},
        {"a second workspace follows the first project's operations",
         {L"ws W1", L"relief R1", L"ws W2"}, L"Projects [0] / W1 [1] / R1 [2] / W2 [1*^]", L"W1 R1 W2", L""},
        {"without a project an operation is refused and freed", {L"relief R1"}, L"Projects [0*^]", L"",
         L"Create Workspace Before Performing Any Operation"},
        {"a raster-to-vector operation has no item here", {L"ws W1", L"rasvec V1"}, L"Projects [0] / W1 [1*^]",
         L"W1", L""},
        {"6 leaves the root alone", {L"ws W1", L"relief R1", L"hint 6"}, L"Projects [0*^]", L"W1 R1", L""},
        {"2013 selects the root, not the item after it", {L"ws W1", L"relief R1", L"hint 2013"},
         L"Projects [0*^] / W1 [1] / R1 [2]", L"W1 R1", L""},
        {"2012 changes nothing", {L"ws W1", L"hint 2012"}, L"Projects [0] / W1 [1*^]", L"W1", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rebuild hint empties the tree but not the list, as the case "6 leaves the root
        // alone" shows with W1 and R1 still listed. Both have to be cleared for a case to start
        // from nothing.
        Hint(HINT_REBUILD_TREES);
        handler->opman->ClearOperations();
        boxes.clear();
        Steps(c.steps);
        EXPECT_EQ(Printed(), c.printed);
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(boxes.empty() ? L"" : boxes.front(), std::wstring(c.message));
        // A bare root is skipped because the rebuild case ends with an empty tree over a list of
        // two. In each other case tree and list must hold the same operations.
        if (std::wstring(c.printed) != L"Projects [0*^]") {
            EXPECT_TRUE(Agree());
        }
    }
}

TEST_F(ProjectsPageTest, AnOperationAlreadyInTheTreeIsRefreshedNotAddedAgain)
{
    // The name is changed directly in the operation, so the label is out of date until the hint
    // comes. The refresh finds the existing item, takes the new name and selects the item, because
    // the relief is the current operation; the caret stays on S1.
    Steps({L"ws W1", L"relief R1", L"sweep S1"});
    Rop* relief = page->OperationOf(Item(L"R1"));
    ASSERT_NE(relief, nullptr);
    std::wcscpy(relief->name, L"Renamed");
    handler->SetCurrentOperation(relief);
    Hint(HINT_OPERATION_ADDED, relief);
    EXPECT_EQ(Printed(), L"Projects [0] / W1 [1] / Renamed [2*] / S1 [4^]");
    EXPECT_EQ(Listed(), L"W1 Renamed S1");
    // Read twice: one item still.
    Hint(HINT_OPERATION_READ, relief);
    EXPECT_EQ(Printed(), L"Projects [0] / W1 [1] / Renamed [2*] / S1 [4^]");
}

TEST_F(ProjectsPageTest, TwoReadProjectsAreRecomputedInTreeOrderAndLoseTheirRedChecks)
{
    // The sweep and the puff use no curves: they cannot be computed, and stay marked.
    std::vector<Rop*> read = {MakeOperation(ROP_WORKSPACE, L"W1"), MakeRelief(L"R1", 1.0),
                              MakeOperation(ROP_SWEEP, L"S1"), MakeOperation(ROP_WORKSPACE, L"W2", Point3{5, 0, 0}),
                              MakeOperation(ROP_PUFF, L"U2")};
    // Read puts all five in the list and announces them, so both projects exist before anything is
    // computed. S1 and U2 have no curves and are there to show what a failed computation leaves
    // behind.
    Read(read);
    // Every item as read: image type + 5, in list order under its project.
    std::wstring images;
    for (HTREEITEM item = Tree().GetRootItem(); item != nullptr; item = Tree().GetNextVisibleItem(item))
        images += std::to_wstring(page->ImageOf(item)) + L" ";
    // Workspace is type 1, relief 2, sweep 4 and puff 5, so with 5 added the items read 6 7 9 for
    // the first project and 6 10 for the second. The root is no operation and keeps 0.
    EXPECT_EQ(images, L"0 6 7 9 6 10 ");
    EXPECT_TRUE(Agree());

    // The picture: red checks beside every operation label, none beside the root.
    const auto redAt = [this](const snap_test::Png& png, const wchar_t* label) {
        // Counts the red pixels in the strip 18 wide and 16 high to the left of an item's label,
        // where its image is drawn. TRUE asks for the label's rectangle alone; with the whole row
        // the strip would lie outside the picture. Pixels left of the picture's edge are skipped.
        RECT rect{};
        Tree().GetItemRect(Item(label), &rect, TRUE);
        int red = 0;
        for (int y = rect.top; y < rect.top + 16 && y < png.height; ++y)
            for (int x = rect.left - 18; x < rect.left; ++x) {
                if (x < 0) continue;
                const std::vector<int> p = png.At(x, y);
                if (p[0] > 200 && p[1] < 60 && p[2] < 60) ++red;
            }
        return red;
    };
    snap_test::Png before;
    ASSERT_TRUE(snap_test::Snap(L"6001", "projects_read", &before));
    EXPECT_EQ(redAt(before, L"Projects"), 0);
    // More than 20 red pixels are asked for instead of an exact count, so the check does not
    // depend on how the edges of the mark are drawn.
    for (const wchar_t* label : {L"W1", L"R1", L"S1", L"W2", L"U2"}) EXPECT_GT(redAt(before, label), 20) << label;

    // The notes are cleared so that only the recomputation is seen. The opened hint makes the page
    // walk its tree, make each operation current in turn and compute it.
    hints.clear();
    Hint(HINT_DOCUMENT_OPENED);
    // Each became current in turn, in tree order: the redraw each selection broadcasts names it.
    std::wstring order, last;
    for (const Heard& h : hints)
        if (h.hint == HINT_REDRAW && h.sender == page.get() && h.current != last) {
            order += (order.empty() ? L"" : L" ") + h.current;
            last = h.current;
        }
    EXPECT_EQ(order, L"W1 R1 S1 W2 U2");
    // W1, R1 and W2 lose their mark: 6 becomes 1 and 7 becomes 2. The sweep and the puff keep 9
    // and 10, because they could not be computed, but they stay in the tree and in the list.
    EXPECT_EQ(Printed(), L"Projects [0] / W1 [1] / R1 [2] / S1 [9] / W2 [1] / U2 [10*^]");
    EXPECT_TRUE(Agree());
    snap_test::Png after;
    ASSERT_TRUE(snap_test::Snap(L"6001", "projects_computed", &after));
    for (const wchar_t* label : {L"W1", L"R1", L"W2"}) EXPECT_EQ(redAt(after, label), 0) << label;
    for (const wchar_t* label : {L"S1", L"U2"}) EXPECT_GT(redAt(after, label), 20) << label << " not computed";
}

TEST_F(ProjectsPageTest, AReadOperationTheManagerDropsLeavesTheTreeAndTheWalkGoesOn)
{
    // The sweep was read but no list holds it: its failed computation frees it.
    Read({MakeOperation(ROP_WORKSPACE, L"W1"), MakeRelief(L"R1", 1.0)});
    // The sweep is announced as read but is not given to the manager, unlike the others. It still
    // gets an item, placed under W1 because the tree puts it behind the caret.
    Rop* sweep = MakeOperation(ROP_SWEEP, L"S1");
    Hint(HINT_OPERATION_READ, sweep);
    for (Rop* op : {MakeOperation(ROP_WORKSPACE, L"W2"), MakeRelief(L"R2", 1.0)}) {
        ASSERT_EQ(handler->opman->AddOperation(op), KRT_OK);
        Hint(HINT_OPERATION_READ, op);
    }
    EXPECT_EQ(Printed(), L"Projects [0] / W1 [6] / R1 [7] / S1 [9] / W2 [6] / R2 [7*^]");
    boxes.clear();
    // During this hint the sweep is freed, so the pointer above must not be used any more. The
    // walk has to have its next item before the sweep's item goes, otherwise W2 and R2 would keep
    // their marks.
    Hint(HINT_DOCUMENT_OPENED);
    EXPECT_EQ(Printed(), L"Projects [0] / W1 [1] / R1 [2] / W2 [1] / R2 [2*^]");
    EXPECT_TRUE(Agree());
    EXPECT_EQ(Current(), L"R2");
    // One box only: no message may be added by the page for an operation the manager has already
    // reported.
    EXPECT_EQ(boxes.size(), 1u) << "the manager's own message for the sweep";
}

TEST_F(ProjectsPageTest, AnOperationDraggedOutIsKeptForPasteAndGoesWithThePage)
{
    Steps({L"ws W1", L"relief R1", L"sweep S1"});
    // The drag asks before it cuts, so the answer has to be set before the line runs. With the
    // default button the result would depend on the box.
    answer = IDYES;
    ASSERT_EQ(Run({L"drag 6001 Projects/W1/R1 outside"}), L"");
    EXPECT_EQ(ClipboardOf(*page), L"R1");
    EXPECT_EQ(Listed(), L"W1 S1");
    EXPECT_TRUE(Agree());
    // A null slot tells the caller that the page takes care of the cut for this type. The
    // operation is then found on the page's clipboard, where Paste looks for it.
    EXPECT_EQ(page->CutOperationSlot(ROP_SWEEP), nullptr) << "the page cuts it itself";
    // The page frees what it still keeps when it goes (the leak checker watches).
}

// ---- Selection ----

TEST_F(ProjectsPageTest, SelectingMakesOperationsCurrentAndShowsTheirProject)
{
    // Two real curves are added to the document and to the database, so that the test can see
    // which of them a selection picks. The database keeps pointers to the objects, and the test
    // deletes them at the end.
    MDataBase& db = *handler->GetModelDataBase();
    model_test::ObjectList made{};
    db.AddHostObject(doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 0, 0))), &made);
    db.AddHostObject(doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, 1, 0), ON_3dPoint(2, 1, 0))), &made);
    const std::vector<CObject*> curves = model_test::entriesOf(made);
    ASSERT_EQ(curves.size(), 2u);

    Steps({L"ws W1"});
    Rop* relief = MakeOperation(ROP_RELIEF, L"R1");
    // MakeOperation leaves the relief without a curve list, so one is allocated before the second
    // curve is collected into it. R1 thus refers to curve 1, and selecting R1 must select that
    // curve.
    relief->relief->curves = static_cast<RopObjectRefs*>(std::calloc(1, sizeof(RopObjectRefs)));
    model_test::ObjectList second{curves[1]};
    handler->CollectCurves(relief->relief->curves, &second);
    Commit(relief);
    Steps({L"ws W2", L"sweep S2"});
    // The corner is moved after the commit, so the expected box can only come from the workspace
    // as it is at the time of the click.
    page->OperationOf(Item(L"W2"))->workspace->corner1 = Point3{-4, 1, 2};
    // W1 computed, and a grid for R1, 1.5 high, combined into it: its project's display mesh will show it.
    Rop* w1 = page->OperationOf(Item(L"W1"));
    // Building the workspace gives it a grid and a display mesh. The relief gets a flat grid of
    // the same nx and ny, 1.5 high, since two grids can only be combined node by node when they
    // have the same size.
    ASSERT_EQ(handler->opman->BuildWorkspace(w1), KRT_OK);
    ASSERT_NE(w1->grid, nullptr);
    ASSERT_NE(w1->workspace->meshVertices, nullptr);
    relief->grid = rop_test::FlatGrid(w1->grid->nx, w1->grid->ny, 1.5f);
    ASSERT_EQ(CReliefObject::CombineGrids(w1->grid, relief->grid, COMBINE_UNITE), KRT_OK);

    struct Case {
        const char* what;
        const wchar_t* before;  // clicked first, or null
        const wchar_t* clicked; // then clicked
        bool ctrl;              // with Ctrl
        bool curveSelected;     // curve 0 selected beforehand
        const wchar_t* current;
        bool box;
        ON_3dPoint min, max; // of the phantom box
        const wchar_t* selection; // the curves selected afterwards: "", "0", "1"
        const wchar_t* heard;     // hints other than 0
    };
    // The corner plus the size 2 gives the far side. W1 at 0, 0, 0 spans 0 to 2 in x and y; W2 at
    // -4, 1, 2 spans -4 to -2 and 1 to 3. The height comes from the largest of the three sums: for
    // W2 -2, 3 and 4, so the box runs from -4 to 4, and for W1 from -2 to 2.
    const ON_3dPoint w1Min(0, 0, -2), w1Max(2, 2, 2), w2Min(-4, 1, -4), w2Max(-2, 3, 4);
    // The last two cases select the same pair in opposite order. The current operations read "R1
    // S2" both times, in tree order, while the box and the curves follow the item clicked last,
    // which is the caret.
    const Case cases[] = {
        {"the root clears the current operations and the box", L"Projects/W1/R1", L"Projects", false, true, L"", false,
         {}, {}, L"0", L""},
        {"an operation: current, its project's box, its curves selected", L"Projects", L"Projects/W1/R1", false, true,
         L"R1", true, w1Min, w1Max, L"1", L"2002"},
        {"a workspace empties the curve selection", L"Projects", L"Projects/W1", false, true, L"W1", true, w1Min,
         w1Max, L"", L"2009"},
        {"a negative origin: the top is the largest sum", L"Projects", L"Projects/W2/S2", false, false, L"S2", true,
         w2Min, w2Max, L"", L""},
        {"two items: both current, the box of the caret's project", L"Projects/W1/R1", L"Projects/W2/S2", true, false,
         L"R1 S2", true, w2Min, w2Max, L"", L"57"},
        {"two items clicked upwards: still in tree order", L"Projects/W2/S2", L"Projects/W1/R1", true, false,
         L"R1 S2", true, w1Min, w1Max, L"1", L"57 2002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before != nullptr) {
            ASSERT_EQ(Click(c.before), L"");
        }
        // The click before may itself have selected curves, so the selection is emptied after it.
        // Curve 0 is then selected by hand: "0" afterwards means the click left the selection
        // alone, "1" that it was replaced by the curve of R1, and "" that it was emptied.
        handler->ClearCurveSelection();
        if (c.curveSelected) {
            model_test::ObjectList first{curves[0]};
            db.SelectCurveList(&first);
        }
        // Cleared after the preparation, because the first click and the curve selection broadcast
        // hints too.
        hints.clear();
        ASSERT_EQ(Click(c.clicked, c.ctrl), L"");
        EXPECT_EQ(Current(), c.current);
        const std::wstring current = c.current;
        // There is a single current operation only when exactly one is selected. For none and for
        // two the getter has to give null, and the space in "R1 S2" is how the case tells that
        // there are two.
        EXPECT_EQ(handler->GetCurrentOperation() == nullptr, current.empty() || current.find(L' ') != std::wstring::npos);
        const CPhantomBoundingBox* phantom = Phantom();
        // An ASSERT, since the box is read right below. A case that expects no box passes here
        // with a null pointer and skips the corners.
        ASSERT_EQ(phantom != nullptr, c.box);
        if (c.box) {
            EXPECT_EQ(P(phantom->GetBox().Min()), P(c.min));
            EXPECT_EQ(P(phantom->GetBox().Max()), P(c.max));
        }
        std::wstring selection;
        for (POSITION at = db.m_curveSelection.GetHeadPosition(); at != nullptr;) {
            CObject* curve = db.m_curveSelection.GetNext(at);
            selection += curve == curves[0] ? L"0" : (curve == curves[1] ? L"1" : L"?");
        }
        EXPECT_EQ(selection, c.selection);
        // Whichever of its operations is current, the project's mesh shows the project: R1 combined into it.
        if (std::wstring(c.current) == L"R1" || std::wstring(c.current) == L"W1") {
            // 1.5 is the height of the flat grid combined into W1 above. The value is looked up in
            // the project's mesh even when R1 is the operation selected, because the project is
            // what gets drawn.
            EXPECT_EQ((*w1->workspace->meshVertices)[2], 1.5);
        }
        EXPECT_EQ(HeardCodes(), c.heard);
        ASSERT_FALSE(hints.empty());
        // The redraw has to be the last hint. If it went out before the box and the curve
        // selection were in place, the views would draw the earlier state.
        EXPECT_EQ(hints.back().hint, HINT_REDRAW);
    }
    // The database does not own its objects.
    db.m_curveList.RemoveAll();
    // Both lists are emptied before the objects are deleted, so that the database is not left with
    // pointers to freed curves when the fixture takes it down.
    db.m_curveSelection.RemoveAll();
    for (CObject* curve : curves) delete curve;
}

TEST_F(ProjectsPageTest, ApplySelectionShowsTheCaretsProjectFromItsBase)
{
    Steps({L"ws W1", L"relief R1"});
    page->OperationOf(Item(L"W1"))->workspace->corner1 = Point3{1, 2, 3};
    // The caret stays on R1 but nothing is current, a state no click produces. ApplySelection then
    // has to make the tree's selection current again without any change of selection.
    handler->SetCurrentOperation(nullptr);
    page->ApplySelection();
    EXPECT_EQ(Current(), L"R1");
    ASSERT_NE(Phantom(), nullptr);
    EXPECT_EQ(P(Phantom()->GetBox().Min()), P(ON_3dPoint(1, 2, 3)));
    // The corner 1, 2, 3 plus the size 2 gives 3, 4, 5. Here the box starts at the height of the
    // project's corner, 3, and not at the negative of its top as it does after a click.
    EXPECT_EQ(P(Phantom()->GetBox().Max()), P(ON_3dPoint(3, 4, 5)));
    // The root as caret: nothing current.
    ASSERT_EQ(Click(L"Projects"), L"");
    // An operation is made current behind the tree's back. With the root as caret ApplySelection
    // must take that away again.
    handler->SetCurrentOperation(page->OperationOf(Item(L"R1")));
    page->ApplySelection();
    EXPECT_EQ(Current(), L"");
}

TEST_F(ProjectsPageTest, WhileASheetIsOpenSelectionChangesNothing)
{
    Steps({L"ws W1", L"relief R1", L"click Projects"});
    // This marks a sheet as open without opening one, which is all the page looks at.
    KRTBeginOperation();
    // The result is kept and checked after KRTEndOperation. An ASSERT right here would leave the
    // test on failure with the operation still marked as running, and the tests after it would
    // find everything refused.
    const std::wstring clicked = Click(L"Projects/W1/R1");
    KRTEndOperation();
    ASSERT_EQ(clicked, L"");
    EXPECT_EQ(Current(), L"");
    EXPECT_EQ(Phantom(), nullptr);
    // The same kind of click works once the sheet is closed, so the refusal above came from the
    // open sheet and not from the click.
    ASSERT_EQ(Click(L"Projects/W1"), L"");
    EXPECT_EQ(Current(), L"W1");
}

// ---- The page's own drag hooks, which nothing calls ----

TEST_F(ProjectsPageTest, TheMoveAndCopyHooksRelinkTheOperationAfterTheTarget)
{
    struct Case {
        const char* what;
        const wchar_t* dragged;
        const wchar_t* target; // null: none; "Projects": an item without operation
        bool copy;
        const wchar_t* listed;
    };
    // All cases start from W1 R1 S1 U1. Moving R1 behind S1 gives W1 S1 R1 U1, and without a
    // target S1 goes to the head. A target that is not an operation has no place in the list, so
    // U1 is taken out and not put back.
    const Case cases[] = {
        {"after the target's operation", L"R1", L"S1", false, L"W1 S1 R1 U1"},
        {"no target: at the head", L"S1", nullptr, false, L"S1 W1 R1 U1"},
        {"a target without operation: left out", L"U1", L"Projects", false, L"W1 R1 S1"},
        {"a copy: current and linked after the target", L"R1", L"U1", true, L"W1 R1 S1 U1 R1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hint(HINT_REBUILD_TREES);
        handler->opman->ClearOperations();
        Steps({L"ws W1", L"relief R1", L"sweep S1", L"puff U1"});
        HTREEITEM dragged = Item(c.dragged);
        HTREEITEM target = c.target != nullptr ? Item(c.target) : nullptr;
        Rop* moved = page->OperationOf(dragged);
        if (c.copy) {
            // The copy hook works on an item that already exists: the caller inserts it and the
            // hook gives it the clone as its operation. The clone is a separate operation, current
            // at once and linked behind the target.
            HTREEITEM copy = Tree().InsertItem(L"copy", Tree().GetParentItem(dragged));
            page->CopyOperation(dragged, target, copy);
            Rop* clone = page->OperationOf(copy);
            ASSERT_NE(clone, nullptr);
            EXPECT_NE(clone, moved);
            EXPECT_EQ(handler->GetCurrentOperation(), clone);
        } else {
            page->MoveOperation(dragged, target);
        }
        EXPECT_EQ(Listed(), c.listed);
        // Once it is in no list, the manager will not free it. It is dropped as the current
        // operation first, then its item goes, then the memory, so that neither the handler nor
        // the tree points to it when it is freed.
        if (!handler->opman->ContainsOperation(moved)) {
            // Left out of the list: its item goes, and the test frees it.
            handler->SetCurrentOperation(nullptr);
            page->tree.DeleteItem(dragged);
            FreeOperation(moved);
        }
    }
    // The root cannot be dragged, while a project can; its operations are a matter for the drag
    // itself.
    EXPECT_FALSE(page->QueryDragTarget());
    EXPECT_FALSE(page->CanDragItem(Item(L"Projects")));
    EXPECT_TRUE(page->CanDragItem(Item(L"W1")));
}

// ---- Renaming ----

TEST_F(ProjectsPageTest, RenamingKeepsNamesUniqueAndShort)
{
    Steps({L"ws W1", L"relief R1", L"sweep S1"});
    // Two more characters than a name keeps, so the last case can show where the name is cut.
    const std::wstring long130(130, L'x');
    const std::wstring taken = L"Another operation is named \"R1\": each operation needs a name of its own.";
    const std::wstring empty = L"An operation needs a name: the name cannot be empty.";
    struct Case {
        const char* what;
        std::vector<std::wstring> lines; // after the second click on S1's label
        std::wstring printed;
        std::vector<std::wstring> said; // the messages, each saying why the name was refused
        bool renamed; // hint 59 heard
    };
    // The cases run one after the other on the same operation, so each starts from the name the
    // last one left. The first turns S1 into Rails, and for that reason the later lines type into
    // an item called Rails. Changing the order or adding a case in the middle means changing those
    // lines.
    const Case cases[] = {
        {"a new name", {L"type S1 \"Rails\"", L"key enter"}, L"Projects [0] / W1 [1] / R1 [2] / Rails [4*^]", {}, true},
        {"another operation's name", {L"type Rails \"R1\"", L"key enter"},
         L"Projects [0] / W1 [1] / R1 [2] / Rails [4*^]", {taken}, false},
        {"an empty name", {L"key Delete", L"key enter"}, L"Projects [0] / W1 [1] / R1 [2] / Rails [4*^]", {empty},
         false},
        {"spaces alone", {L"type Rails \"   \"", L"key enter"}, L"Projects [0] / W1 [1] / R1 [2] / Rails [4*^]",
         {empty}, false},
        {"its own name", {L"type Rails \"Rails\"", L"key enter"}, L"Projects [0] / W1 [1] / R1 [2] / Rails [4*^]", {},
         false},
        {"Escape", {L"type Rails \"Other\"", L"key escape"}, L"Projects [0] / W1 [1] / R1 [2] / Rails [4*^]", {}, false},
        {"130 characters keep 128", {L"type Rails \"" + long130 + L"\"", L"key enter"},
         L"Projects [0] / W1 [1] / R1 [2] / " + std::wstring(128, L'x') + L" [4*^]", {}, true},
    };
    // A second click on the label edits it once the double-click time has passed.
    tip_test::VirtualTime virtualTime;
    std::wstring label = L"S1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        beeps = 0;
        boxes.clear();
        const std::wstring path = L"Projects/W1/" + label;
        // The project is clicked first so that the next click selects the label and the one after
        // it is the second click on a selected label. Two clicks right away on an item that was
        // already the caret would not show which of them opened the edit.
        ASSERT_EQ(Click(L"Projects/W1"), L"");
        ASSERT_EQ(Click(path), L"");
        hints.clear();
        ASSERT_EQ(Click(path), L"");
        // The edit waits for the double-click time, because a second press within it would be a
        // double click. Time is virtual here, so the timers pass without any real delay.
        tip_test::LetTimersPass();
        ASSERT_NE(Tree().GetEditControl(), nullptr);
        // The busy count is 1 exactly as long as the edit is open. It has to be back at 0 after a
        // refusal and after Escape too, and no operation may be kept for renaming.
        EXPECT_EQ(page->busy, 1);
        ASSERT_EQ(Run(c.lines), L"");
        EXPECT_EQ(Tree().GetEditControl(), nullptr);
        EXPECT_EQ(page->busy, 0);
        EXPECT_EQ(page->renameOp, nullptr);
        EXPECT_EQ(Printed(), c.printed);
        EXPECT_EQ(boxes, c.said);
        EXPECT_EQ(beeps, 0) << "a refusal says why";
        // Hint 59 goes out for a changed name. Typing the same name again, a refused name and
        // Escape change nothing, so the other pages are not told.
        EXPECT_EQ(HeardCodes().find(L"59") != std::wstring::npos, c.renamed);
        const Rop* op = page->OperationOf(Tree().GetSelectedItem());
        // Takes the label for the next case from the operation instead of the table, so the path
        // stays right after a name has been cut. Shown label, name and stored name must all be the
        // same text.
        label = op->name;
        EXPECT_EQ(std::wstring(Tree().GetItemText(Tree().GetSelectedItem()).GetString()), label);
        EXPECT_EQ(std::wstring(RopStoredName(*op)), label) << "the name is stored as it is shown";
    }
    // 130 characters were typed and 128 remain, with no message.
    EXPECT_EQ(label.size(), 128u);
    // The root and a selection of two are never edited.
    ASSERT_EQ(Click(L"Projects"), L"");
    ASSERT_EQ(Click(L"Projects"), L"");
    tip_test::LetTimersPass();
    EXPECT_EQ(Tree().GetEditControl(), nullptr);
    ASSERT_EQ(Click(L"Projects/W1/R1"), L"");
    ASSERT_EQ(Click(L"Projects/W1", true), L"");
    // Called directly, because a click would first reduce the selection to one item. With two
    // items selected the page has to refuse the edit itself.
    page->tree.EditLabel(Item(L"W1"));
    EXPECT_EQ(Tree().GetEditControl(), nullptr);
    EXPECT_EQ(page->busy, 0);
}

// ---- Tree and list never disagree ----

TEST_F(ProjectsPageTest, RandomHintsAndSelectionsKeepTheTreeInTheListsOrder)
{
    // A fixed seed and a generator whose sequence the standard defines, so each run takes the same
    // steps. A failure names its step and can be reached again by running the test.
    std::mt19937 random(5600);
    int names = 0;
    const int types[] = {ROP_WORKSPACE, ROP_RELIEF, ROP_SWEEP, ROP_PUFF, ROP_RASTER_TO_VECTOR};
    for (int step = 0; step < 500; ++step) {
        // Of ten values 0 to 3 commit an operation, or start a new document once 12 are listed; 4
        // to 6 click, 6 with Ctrl; 7 refreshes, 8 selects the root and 9 reads the document again.
        // The limit keeps the tree small enough for clicks to reach all parts of it.
        const int action = static_cast<int>(random() % 10);
        std::vector<HTREEITEM> visible;
        for (HTREEITEM item = Tree().GetFirstVisibleItem(); item != nullptr; item = Tree().GetNextVisibleItem(item))
            visible.push_back(item);
        std::wstring what;
        Ring* list = handler->GetOperationList();
        if (action <= 3 && list != nullptr && LSTCount(list) >= 12) { // a new document
            what = L"new document";
            // The list goes first and the tree follows, in the opposite order from the cases
            // above. The tree thus has to survive a moment in which its items refer to operations
            // that are gone.
            handler->opman->ClearOperations();
            Hint(HINT_REBUILD_TREES);
        } else if (action <= 3) { // a new operation committed
            const int type = types[random() % 5];
            what = L"commit " + std::to_wstring(type);
            // The counter gives each operation a name of its own, so a path leads to one item
            // only.
            Commit(MakeOperation(type, L"N" + std::to_wstring(++names)));
        } else if (action <= 6 && !visible.empty()) { // a click, or a Ctrl click
            HTREEITEM item = visible[random() % visible.size()];
            std::wstring path;
            // The path is built from the item upwards, each parent put in front: for a relief
            // "R1", then "W1/R1", then "Projects/W1/R1". A script line needs this full path from
            // the root.
            for (HTREEITEM up = item; up != nullptr; up = Tree().GetParentItem(up))
                path = std::wstring(Tree().GetItemText(up).GetString()) + (path.empty() ? L"" : L"/") + path;
            what = L"click " + path;
            ASSERT_EQ(Click(path, action == 6), L"") << step;
            // A click on the caret's label opens its editing once the double-click time has passed: not what this
            // walk is after.
            if (Tree().GetEditControl() != nullptr) Tree().EndEditLabelNow(TRUE);
        } else if (action == 7) { // refresh of a listed operation
            if (list != nullptr && LSTCount(list) > 0) {
                RNode* node = list->head;
                // Takes up to LSTCount - 1 steps from the head, so the node stays within the list.
                // The list is known not to be empty here.
                for (int k = static_cast<int>(random() % LSTCount(list)); k > 0; --k) node = node->next;
                what = L"refresh";
                Hint(HINT_OPERATION_ADDED, RopFromNode(node));
            }
        } else if (action == 8) {
            what = L"select root";
            Hint(HINT_SELECT_NEXT_ITEM);
        } else { // the document read again: rebuilt, every operation announced as read, recomputed
            what = L"reread";
            std::vector<Rop*> listed;
            // The operations are noted before the rebuild and then announced in list order. They
            // stay in the manager's list all the time; only the tree is emptied and filled again.
            if (Ring* list = handler->GetOperationList())
                LSTForEachNode(list->head, [&listed](RNode* node) { listed.push_back(RopFromNode(node)); });
            Hint(HINT_REBUILD_TREES);
            for (Rop* op : listed) Hint(HINT_OPERATION_READ, op);
            Hint(HINT_DOCUMENT_OPENED);
        }
        // Raster-to-vector operations are listed but never shown here; they take no part in the order.
        std::vector<const Rop*> shown, listed;
        // Collected again after each step, since items and operations may both have changed. The
        // comparison is an ASSERT: after the first disagreement later steps would only add noise.
        for (HTREEITEM item = Tree().GetRootItem(); item != nullptr; item = Tree().GetNextVisibleItem(item))
            if (page->IsOperationItem(item)) shown.push_back(page->OperationOf(item));
        if (Ring* list = handler->GetOperationList())
            LSTForEachNode(list->head, [&listed](RNode* node) {
                if (RopFromNode(node)->type != ROP_RASTER_TO_VECTOR) listed.push_back(RopFromNode(node));
            });
        ASSERT_EQ(shown, listed) << "step " << step << " " << Narrow(what) << ": " << Narrow(Printed()) << " | "
                                 << Narrow(Listed());
    }
}

// ---- Commands on the tree ----

class ProjectsCommandsTest : public ProjectsPageTest {
protected:
    // ProjectsPageTest's steps, and "cmd cut" (a menu command as the browser hands it on), "key Ctrl+C",
    // "running" / "done" (an operation's sheet opens and closes), "answer yes" / "answer no" (what the next
    // questions are answered; their default buttons otherwise).
    void Do(const std::vector<std::wstring>& steps)
    {
        // "delete" and "delete no" are the same command; the word decides only how the question is
        // answered. Edit, Export and Properties are not here because their tests call them
        // directly.
        static const std::map<std::wstring, UINT> commands = {
            {L"rename", CKesViewDlg::cmdRename}, {L"cut", CKesViewDlg::cmdCut},
            {L"copy", CKesViewDlg::cmdCopy},     {L"paste", CKesViewDlg::cmdPaste},
            {L"delete", CKesViewDlg::cmdDelete}, {L"delete no", CKesViewDlg::cmdDelete},
            {L"regenerate", CKesViewDlg::cmdRegenerate}, {L"regenerate all", CKesViewDlg::cmdRegenerateAll}};
        for (const std::wstring& step : steps) {
            const std::size_t space = step.find(L' ');
            // A step without a space, such as "running", has the whole text as its verb and
            // nothing after it. This case has to be caught, since adding 1 to npos gives 0 and
            // would return the whole step as its argument.
            const std::wstring verb = step.substr(0, space), rest = space == std::wstring::npos ? L"" : step.substr(space + 1);
            if (verb == L"cmd") {
                ASSERT_TRUE(commands.count(rest)) << Narrow(step);
                // Delete asks first: "cmd delete" agrees, "cmd delete no" does not.
                const int answered = answer;
                // The answer is changed for this one command and then put back, so an "answer yes"
                // given earlier in the steps still holds for a key pressed later.
                if (rest.rfind(L"delete", 0) == 0) answer = rest == L"delete no" ? IDNO : IDYES;
                // The page reports a command as taken even when it then refuses it because a sheet
                // is open. False would mean the command is not the page's at all and would send it
                // on to the dialog.
                EXPECT_TRUE(page->RunCommand(commands.at(rest)));
                answer = answered;
                ScriptRunToQuiescence();
            } else if (verb == L"key") {
                // Keys go to the window with the focus, and an earlier step may have moved it.
                // Commands need no focus, because they are handed to the page itself.
                Tree().SetFocus();
                ASSERT_EQ(Run({L"key " + rest}), L"");
            } else if (verb == L"click" || verb == L"ctrl") {
                Steps({step});
                // A click on the caret's label opens its editing once the double-click time has passed; the
                // commands are what is looked at here.
                if (Tree().GetEditControl() != nullptr) Tree().EndEditLabelNow(TRUE);
            } else if (verb == L"answer") {
                // Whatever is not "yes" counts as No. The answer stays until another step or the
                // test changes it.
                answer = rest == L"yes" ? IDYES : IDNO;
            } else if (verb == L"running") {
                KRTBeginOperation();
            } else if (verb == L"done") {
                KRTEndOperation();
            } else {
                Steps({step});
            }
        }
    }
    // A right click on the item at `path`, the menu answered with `choice`.
    std::wstring Menu(const std::wstring& path, const std::wstring& choice)
    {
        // The middle of the label, as a user aims.
        HTREEITEM item = Item(path.substr(path.rfind(L'/') + 1));
        CRect rect;
        // Only the last part of the path is used to find the item, so it should be a label that
        // occurs once. A missing item gives a non-empty text, which fails the caller's comparison
        // with "".
        if (item == nullptr || !Tree().GetItemRect(item, &rect, TRUE)) return L"no item " + path;
        const std::wstring at = std::to_wstring(rect.CenterPoint().x) + L" " + std::to_wstring(rect.CenterPoint().y);
        // The choice has to be in the queue before the mouse line runs. The release opens the
        // menu, and the menu takes its answer from the next line while it is being tracked.
        lines.Add(L"menu \"" + choice + L"\"");
        return Run({L"mouse 6001 rdown " + at, L"mouse 6001 rup " + at});
    }
    std::wstring Clipboard() { return ClipboardOf(*page); }
    // A case starts from nothing: no operation, nothing kept by either page, nothing shown or heard.
    void StartCase()
    {
        // The current operations are dropped before the list is cleared, so that the handler does
        // not refer to operations being freed. The clipboards are separate because clearing the
        // manager does not reach them, and the Vectors page may not exist.
        handler->SetCurrentOperation(nullptr);
        handler->opman->ClearOperations();
        for (COperationTreePage* each : {static_cast<COperationTreePage*>(page.get()),
                                         static_cast<COperationTreePage*>(vectors.get())})
            if (each != nullptr) DropClipboard(*each);
        Hint(HINT_REBUILD_TREES);
        boxes.clear();
        hints.clear();
        host->commands.clear();
    }
};

// The state each command must leave behind. The clipboard is "-" when nothing is kept, and the
// caret is marked in the printed tree.
struct CommandCase {
    const char* what;
    std::vector<std::wstring> steps;
    std::wstring listed, printed, clipboard, current;
};

// Each command changes the list and the tree together. A paste keeps the clipboard (it pastes copies) and makes
// the first pasted operation the caret; a cut keeps copies of everything it took, in list order, and the caret
// goes to the nearest item before them, its project when nothing of the project is left before it, so that the
// project stays shown and a new operation has a project to join.
TEST_F(ProjectsCommandsTest, CommandsChangeTheListAndTheTreeTogether)
{
    // One project is listed in each case that deletes everything, which is why the question speaks
    // of "the project".
    const std::wstring deleteAll = L"Delete the project and every operation in it?";
    // A pasted operation gets a number behind its name when the name is taken: R1 becomes R10, the
    // next copy R11. Pasting twice with R1 as caret each time gives R1 R11 R10, since each goes
    // right behind R1; pasting twice in a row gives R1 R10 R11, because the first copy has become
    // the caret. An operation that was cut finds its name free and keeps it.
    const std::vector<CommandCase> cases = {
        {"copy and paste twice: numbered after the copied operation",
         {L"ws W1", L"relief R1", L"click Projects/W1/R1", L"cmd copy", L"cmd paste", L"click Projects/W1/R1",
          L"cmd copy", L"cmd paste"},
         L"W1 R1 R11 R10", L"Projects [0] / W1 [1] / R1 [2] / R11 [2*^] / R10 [2]", L"R1", L"R11"},
        {"pasted twice from one copy: each paste after the one before",
         {L"ws W1", L"relief R1", L"click Projects/W1/R1", L"cmd copy", L"cmd paste", L"cmd paste"},
         L"W1 R1 R10 R11", L"Projects [0] / W1 [1] / R1 [2] / R10 [2] / R11 [2*^]", L"R1", L"R11"},
        {"cut and paste back: its own name, at the end of the project the caret stands for",
         {L"ws W1", L"relief R1", L"sweep S1", L"click Projects/W1/R1", L"cmd cut", L"cmd paste"},
         L"W1 S1 R1", L"Projects [0] / W1 [1] / S1 [4] / R1 [2*^]", L"R1", L"R1"},
        {"paste on the root ends the last project",
         {L"ws W1", L"relief R1", L"ws W2", L"sweep S2", L"click Projects/W1/R1", L"cmd cut", L"click Projects",
          L"cmd paste"},
         L"W1 W2 S2 R1", L"Projects [0] / W1 [1] / W2 [1] / S2 [4] / R1 [2*^]", L"R1", L"R1"},
        {"three cut together: the clipboard keeps all three, pasted back together in their order",
         {L"ws W1", L"relief R1", L"relief R2", L"relief R3", L"click Projects/W1/R1", L"ctrl Projects/W1/R2",
          L"ctrl Projects/W1/R3", L"cmd cut", L"cmd paste"},
         L"W1 R1 R2 R3", L"Projects [0] / W1 [1] / R1 [2*^] / R2 [2] / R3 [2]", L"R1 R2 R3", L"R1"},
        {"two copied together paste after the caret, together",
         {L"ws W1", L"relief R1", L"sweep S1", L"puff P1", L"click Projects/W1/R1", L"ctrl Projects/W1/S1",
          L"key Ctrl+C", L"click Projects/W1/P1", L"key Ctrl+V"},
         L"W1 R1 S1 P1 R10 S10", L"Projects [0] / W1 [1] / R1 [2] / S1 [4] / P1 [5] / R10 [2*^] / S10 [4]", L"R1 S1",
         L"R10"},
        {"the Delete command takes it out", {L"ws W1", L"relief R1", L"click Projects/W1/R1", L"cmd delete"}, L"W1",
         L"Projects [0] / W1 [1*^]", L"-", L"W1"},
        {"the Delete command answered No keeps it",
         {L"ws W1", L"relief R1", L"click Projects/W1/R1", L"cmd delete no"}, L"W1 R1",
         L"Projects [0] / W1 [1] / R1 [2*^]", L"-", L"R1"},
        {"the Delete key cuts", {L"ws W1", L"relief R1", L"sweep S1", L"click Projects/W1/S1", L"key Delete"},
         L"W1 R1", L"Projects [0] / W1 [1] / R1 [2*^]", L"S1", L"R1"},
        {"Ctrl+C and Ctrl+V copy and paste",
         {L"ws W1", L"relief R1", L"click Projects/W1/R1", L"key Ctrl+C", L"key Ctrl+V"}, L"W1 R1 R10",
         L"Projects [0] / W1 [1] / R1 [2] / R10 [2*^]", L"R1", L"R10"},
        {"Ctrl+X cuts", {L"ws W1", L"relief R1", L"click Projects/W1/R1", L"key Ctrl+X"}, L"W1",
         L"Projects [0] / W1 [1*^]", L"R1", L"W1"},
        {"deleting a project takes its operations with it, the next project shown",
         {L"ws W1", L"relief R1", L"ws W2", L"puff P2", L"click Projects/W1", L"cmd delete"}, L"W2 P2",
         L"Projects [0] / W2 [1*^] / P2 [5]", L"-", L"W2"},
        {"a project with operations is not cut",
         {L"ws W1", L"relief R1", L"click Projects/W1", L"cmd cut"}, L"W1 R1",
         L"Projects [0] / W1 [1*^] / R1 [2]", L"-", L"W1"},
        {"an empty project is cut and pasted back as the last project",
         {L"ws W1", L"ws W2", L"relief R2", L"click Projects/W1", L"cmd cut", L"click Projects/W2/R2",
          L"cmd paste"},
         L"W2 R2 W1", L"Projects [0] / W2 [1] / R2 [2] / W1 [1*^]", L"W1", L"W1"},
        {"Delete All: the Delete key on the root asks, and Yes takes every operation",
         {L"ws W1", L"relief R1", L"rasvec V1", L"click Projects/W1/R1", L"cmd copy", L"click Projects",
          L"answer yes", L"key Delete"},
         L"", L"Projects [0*^]", L"R1", L""},
        {"Delete All answered No keeps everything",
         {L"ws W1", L"relief R1", L"click Projects", L"answer no", L"key Ctrl+X"}, L"W1 R1",
         L"Projects [0*^] / W1 [1] / R1 [2]", L"-", L""},
        {"paste with nothing to paste does nothing",
         {L"ws W1", L"relief R1", L"click Projects/W1/R1", L"cmd paste"}, L"W1 R1",
         L"Projects [0] / W1 [1] / R1 [2*^]", L"-", L"R1"},
        {"a project is not copied", {L"ws W1", L"click Projects/W1", L"cmd copy"}, L"W1", L"Projects [0] / W1 [1*^]",
         L"-", L"W1"},
        {"while a sheet is open nothing changes",
         {L"ws W1", L"relief R1", L"click Projects/W1/R1", L"cmd copy", L"running", L"cmd cut", L"cmd paste",
          L"cmd delete", L"cmd rename", L"key Delete", L"key Ctrl+V", L"done"},
         L"W1 R1", L"Projects [0] / W1 [1] / R1 [2*^]", L"R1", L"R1"},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Current operations, list, clipboard and tree are emptied one by one, as each of them
        // would carry something over into the next case.
        handler->SetCurrentOperation(nullptr);
        handler->opman->ClearOperations();
        DropClipboard(*page);
        Hint(HINT_REBUILD_TREES);
        boxes.clear();
        answer = 0;
        Do(c.steps);
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(Printed(), c.printed);
        EXPECT_EQ(Clipboard(), c.clipboard);
        EXPECT_EQ(Current(), c.current);
        EXPECT_TRUE(Agree());
        EXPECT_EQ(Tree().GetEditControl(), nullptr);
        // Which messages are expected is decided by words in the case's description: "sheet",
        // "Delete All", or neither. Rewording a description can therefore change what the case
        // checks.
        if (std::string(c.what).find("sheet") != std::string::npos) {
            wchar_t refused[128] = {};
            LoadStringW(KestrovaResources(), 62050, refused, 128);
            // Six because the case tries six things while the sheet is marked as open: cut, paste,
            // delete, rename, the Delete key and Ctrl+V. Each is refused with the same text, and
            // the copy made before does not count.
            EXPECT_EQ(boxes, std::vector<std::wstring>(6, refused));
        } else if (std::string(c.what).find("Delete All") != std::string::npos) {
            EXPECT_EQ(boxes, std::vector<std::wstring>{deleteAll}) << "naming how many projects go";
        } else {
            // Each Delete asked first.
            const auto asked = std::count_if(c.steps.begin(), c.steps.end(), [](const std::wstring& step) {
                return step.rfind(L"cmd delete", 0) == 0;
            });
            // The steps are counted instead of writing a number into each case. The Delete key on
            // an operation cuts without asking, so only the steps that begin with "cmd delete" are
            // counted.
            EXPECT_EQ(boxes.size(), static_cast<size_t>(asked));
            for (const std::wstring& box : boxes) EXPECT_EQ(box.rfind(L"Okay to Delete ", 0), 0u) << Narrow(box);
        }
    }
    answer = 0;
}

// Every new project has the same name: Delete asks about the one it would take by its place among the projects, with
// its name and its workspace as Project Setup shows it, so that two of one name and one size are told apart; about an
// operation, with its project's place.
TEST_F(ProjectsCommandsTest, DeleteAsksAboutTheProjectByItsPlaceAmongTheProjects)
{
    // After the second "ws W" the caret is on the second project, so the first question says 2 of
    // 2. A click on the path Projects/W finds the upper one, 1 of 2, and R lies in that one. Each
    // question is answered No, so all three operations are still there for the next.
    Do({L"ws W", L"relief R", L"ws W", L"cmd delete no", L"click Projects/W", L"cmd delete no", L"click Projects/W/R",
        L"cmd delete no"});
    EXPECT_EQ(boxes, (std::vector<std::wstring>{
                         L"Okay to Delete project 2 of 2, \"W\" (2 x 2 inches, 2 dots/inch), with all it holds?",
                         L"Okay to Delete project 1 of 2, \"W\" (2 x 2 inches, 2 dots/inch), with all it holds?",
                         L"Okay to Delete \"R\" from project 1 of 2, \"W\"?"}));
    EXPECT_EQ(Listed(), L"W R W") << "No keeps them all";
}

TEST_F(ProjectsCommandsTest, BothMenusListTheirItemsInOrderWithPasteGreyedWhileTheClipboardIsEmpty)
{
    // Turns a menu into one line of text: label, command id and "grey" for an item that cannot be
    // chosen. Order, ids and state are then compared in one go.
    auto items = [](HMENU menu) {
        std::wstring text;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            const UINT id = GetMenuItemID(menu, i);
            wchar_t label[64] = {};
            GetMenuStringW(menu, static_cast<UINT>(i), label, 64, MF_BYPOSITION);
            text += (text.empty() ? L"" : L", ") + std::wstring(label) + L" " + std::to_wstring(id);
            if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) text += L" grey";
        }
        return text;
    };
    const std::wstring project = L"Generate Project 62170, Export to Rhino 33002, Edit 32972, Rename 62292, Paste 32976";
    const std::wstring operation = L"Generate 62169, Export All 33002, Edit 32972, Rename 62292, Cut 62621, Copy 32975, "
                                   L"Paste 32976";
    // The pass with an empty clipboard has to come first, because the second pass fills it by
    // copying R1 and nothing empties it in between.
    for (bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "something kept" : "nothing kept");
        if (kept) Do({L"ws W1", L"relief R1", L"click Projects/W1/R1", L"cmd copy"});
        HMENU projectMenu = page->BuildProjectMenu(), operationMenu = page->BuildOperationMenu();
        // "grey" belongs directly behind Paste, so it is put in before the rest of the menu is
        // added.
        EXPECT_EQ(items(projectMenu), project + (kept ? L"" : L" grey") + L", Delete Project 32973");
        EXPECT_EQ(items(operationMenu), operation + (kept ? L"" : L" grey") + L", Properties 62171");
        // Nobody tracks these menus, so the test destroys them itself.
        DestroyMenu(projectMenu);
        DestroyMenu(operationMenu);
    }
    // Export and Properties are not the page's.
    EXPECT_FALSE(page->RunCommand(CKesViewDlg::cmdExport));
    EXPECT_FALSE(page->RunCommand(CKesViewDlg::cmdProperties));
}

TEST_F(ProjectsCommandsTest, CutAndPasteTellTheOtherPagesAndDeleteAllRebuildsThem)
{
    Do({L"ws W1", L"relief R1", L"click Projects/W1/R1"});
    // The notes are cleared before each command, so the codes compared are those of that command
    // alone.
    hints.clear();
    Do({L"cmd cut"});
    // A cut sends 60 and a paste 61, while deleting one project sends no code at all. Deleting
    // everything sends 6 first, so the other pages rebuild, and then 60.
    EXPECT_EQ(HeardCodes(), L"60");
    ASSERT_FALSE(hints.empty());
    EXPECT_EQ(hints.back().hint, HINT_REDRAW) << "the menu command redraws after";
    hints.clear();
    Do({L"click Projects/W1", L"cmd paste"});
    EXPECT_EQ(HeardCodes(), L"61");
    EXPECT_EQ(hints.back().sender, page.get());
    hints.clear();
    Do({L"cmd delete"});
    EXPECT_EQ(HeardCodes(), L"") << "deleting tells nobody";
    // W2 is needed because the project before was deleted, and the root has to be the caret for
    // the Delete key to mean all operations.
    Do({L"ws W2", L"click Projects", L"answer yes"});
    hints.clear();
    Do({L"key Delete"});
    EXPECT_EQ(HeardCodes(), L"6 60");
    EXPECT_EQ(Listed(), L"");
    EXPECT_EQ(Printed(), L"Projects [0*^]");
}

TEST_F(ProjectsCommandsTest, PastingNeedsAProjectAndNumbersANameThatFits)
{
    // A long name: the number replaces its last characters.
    const std::wstring longName(ROP_NAME_CHARS - 1, L'n');
    Do({L"ws W1"});
    // The name is longer than a step should spell out, so it is committed directly; its length is
    // ROP_NAME_CHARS - 1, the most that fits.
    Commit(MakeOperation(ROP_RELIEF, longName));
    ASSERT_EQ(Listed(), L"W1 " + longName);
    Do({L"click Projects/W1/" + longName, L"cmd copy", L"cmd paste"});
    // There is no room behind the name for a number, so the name is cut by one character and 0
    // takes its place. The result is as long as the original and still differs from it.
    EXPECT_EQ(Listed(), L"W1 " + longName + L" " + longName.substr(0, ROP_NAME_CHARS - 2) + L"0");
    EXPECT_TRUE(Agree());

    // Cut to the clipboard, then every project gone: the root paste asks for one and keeps what it holds.
    Do({L"click Projects/W1", L"click Projects/W1/" + longName, L"cmd cut", L"click Projects/W1", L"cmd delete", L"click Projects",
        L"cmd paste"});
    wchar_t first[128] = {};
    LoadStringW(KestrovaResources(), 62634, first, 128);
    // Two messages: the question before the project is deleted, then the refusal of the paste. The
    // operation was cut before the project went, so it is still on the clipboard and can be pasted
    // once there is a project.
    EXPECT_EQ(boxes,
              (std::vector<std::wstring>{
                  L"Okay to Delete project 1 of 1, \"W1\" (2 x 2 inches, 2 dots/inch), with all it holds?", first}));
    EXPECT_EQ(Clipboard(), longName);
    EXPECT_EQ(Listed(), L"");
    EXPECT_EQ(Printed(), L"Projects [0*^]");
}

// ---- Regenerating ----

class ProjectsRegenerateTest : public ProjectsCommandsTest {
protected:
    // A relief of a grey picture over the 2 x 2 project at the origin, raised by `height` where it is white.
    static float Highest(const Rop* project)
    {
        // Gives the largest height in the project's grid, into which its reliefs are combined. A
        // project without a grid gives -1e30, far from any expected height, so a build that did
        // not happen fails the comparison instead of crashing the test.
        float top = -1e30f;
        if (project == nullptr || project->grid == nullptr) return top;
        for (int i = 0; i < project->grid->nx * project->grid->ny; ++i) top = std::max(top, project->grid->heights[i]);
        return top;
    }
    Rop* Op(const std::wstring& label) { return page->OperationOf(Item(label)); }
};

TEST_F(ProjectsRegenerateTest, RegeneratingAnOperationTwiceCombinesItOnce)
{
    Do({L"ws W1"});
    Commit(MakeRelief(L"R1", 1.5));
    Do({L"click Projects/W1", L"cmd regenerate all"});
    const Rop* project = Op(L"W1");
    ASSERT_EQ(project->computed, 1);
    const float once = Highest(project);
    // The grid is computed, so a small tolerance is allowed here. The later passes are compared
    // with this first result, not with 1.5.
    EXPECT_NEAR(once, 1.5f, 1e-3);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        Do({L"click Projects/W1/R1", L"cmd regenerate"});
        EXPECT_EQ(Op(L"R1")->computed, 1);
        // Combining adds heights, as the next test shows with 1.0 and 2.0 giving 3.0. If the
        // project kept the old result of R1 while the new one was combined, 1.5 would grow to 3.0
        // on the first pass and higher on the second.
        EXPECT_FLOAT_EQ(Highest(project), once);
        EXPECT_EQ(Current(), L"R1");
        EXPECT_EQ(Printed(), L"Projects [0] / W1 [1] / R1 [2*^]");
    }
    EXPECT_EQ(boxes, std::vector<std::wstring>());
}

TEST_F(ProjectsRegenerateTest, RegenerateAllStopsAtTheNextProjectAndACancelEndsIt)
{
    // The cancelled reliefs lie on grids of many columns. A progress dialog takes the Abort line when its loop
    // first runs dry, which the progress steps (each repainting the bar) put off until the build works between
    // them; the build then looks for the Abort at every column, so it sees it long before it could end.
    Do({L"ws W1"});
    // Two units at 250 nodes a unit make a grid of about 500 columns. R2 keeps the small picture,
    // as it is not one of those that get cancelled.
    Op(L"W1")->workspace->resolution = 250;
    Commit(MakeRelief(L"R1", 1.0, 300));
    Commit(MakeRelief(L"R2", 2.0));
    Do({L"ws W2"});
    Op(L"W2")->workspace->resolution = 250;
    Commit(MakeRelief(L"R3", 3.0, 300));
    // None has been computed yet: Regenerate All is what computes them.
    for (const wchar_t* name : {L"W1", L"R1", L"R2", L"W2", L"R3"}) Op(name)->computed = 0;
    hints.clear();
    Do({L"click Projects/W1", L"cmd regenerate all"});
    // The walk covers the project that is the caret and its operations and ends at the next
    // project, so W2 and R3 still have computed at 0.
    EXPECT_EQ(Op(L"W1")->computed, 1);
    EXPECT_EQ(Op(L"R1")->computed, 1);
    EXPECT_EQ(Op(L"R2")->computed, 1);
    EXPECT_EQ(Op(L"W2")->computed, 0) << "the next project is not computed";
    EXPECT_EQ(Op(L"R3")->computed, 0);
    // 1.0 from R1 and 2.0 from R2 make 3.0. A relief left out or combined twice would give another
    // sum.
    EXPECT_NEAR(Highest(Op(L"W1")), 3.0f, 1e-3) << "both reliefs united once";
    EXPECT_EQ(Printed(), L"Projects [0] / W1 [1*^] / R1 [2] / R2 [2] / W2 [1] / R3 [2]");
    bool heard = false;
    // The page has to tell the others itself, so the sender is compared as well as the code.
    for (const Heard& h : hints) heard = heard || (h.hint == HINT_TREES_ACCEPT && h.sender == page.get());
    EXPECT_TRUE(heard);
    EXPECT_TRUE(Agree());

    // Cancelled at its first relief: that one is marked as not computed, the walk ends there. It had never been
    // computed, so its project holds nothing of it and is marked as not generated too (its export says so).
    Do({L"click Projects/W2"});
    // The line has to be queued before the command, as the command does not return until the
    // progress dialog is gone. The dialog takes it while the build is running.
    lines.Add(L"click 6007");
    Do({L"cmd regenerate all"});
    EXPECT_EQ(Op(L"W2")->computed, 0);
    EXPECT_EQ(Op(L"R3")->computed, 0);
    EXPECT_EQ(Printed(), L"Projects [0] / W1 [1] / R1 [2] / R2 [2] / W2 [6*^] / R3 [7]");
    // A cancelled Regenerate of one operation keeps its item, marked, and its last heights in its project.
    const float highest = Highest(Op(L"W1"));
    // Up to now W1 has all its heights, 3.0 in total. The second cancel hits a relief that had
    // been computed before, unlike R3.
    Do({L"click Projects/W1/R1"});
    lines.Add(L"click 6007");
    Do({L"cmd regenerate"});
    EXPECT_EQ(Op(L"R1")->computed, 0);
    // R1 gets its mark, 7, but W1 keeps 1, because the project still holds the last complete
    // result. W2 above was marked 6, since it had none.
    EXPECT_EQ(Printed(), L"Projects [0] / W1 [1] / R1 [7*^] / R2 [2] / W2 [6] / R3 [7]");
    EXPECT_EQ(Highest(Op(L"W1")), highest);
    Do({L"click Projects/W1/R2", L"cmd regenerate"});
    EXPECT_EQ(Highest(Op(L"W1")), highest) << "R1's last heights are combined again with R2's";
    EXPECT_TRUE(Agree());
    // Both Abort lines were taken. If a build had ended before its dialog read the line, it would
    // still be in the queue and could answer some later dialog.
    EXPECT_EQ(lines.Remaining(), 0);

    // Not while a sheet is open.
    boxes.clear();
    // Two refusals for two commands; the click between them says nothing. R1 stays uncomputed, so
    // neither command did any work before it was refused.
    Do({L"running", L"cmd regenerate", L"click Projects/W1", L"cmd regenerate all", L"done"});
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(Op(L"R1")->computed, 0);
}

// ---- Editing ----

// The captions of the visible top-level windows but `except`: the sheets an edit opened.
std::vector<std::wstring> OpenWindows(HWND except)
{
    // The host's main frame is no sheet: it lives as long as the process once a test has made it (the browser's
    // and the load's tests do), so it is left out like the browser's dialog.
    const CRhinoMainFrame* mainFrame = RhinoApp().MainFrame();
    // EnumWindows takes a plain function, so the lambda can capture nothing and everything it
    // needs is passed through this struct. The enumeration ends before the call returns, so a
    // local object is enough.
    struct Found {
        HWND except, mainFrame;
        std::vector<std::wstring> captions;
    } found{except, mainFrame != nullptr ? mainFrame->GetSafeHwnd() : nullptr, {}};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* f = reinterpret_cast<Found*>(context);
            wchar_t text[128] = {};
            // Hidden windows and windows without a caption are passed over, which leaves out
            // helper windows that are no sheet.
            if (window != f->except && window != f->mainFrame && IsWindowVisible(window) &&
                GetWindowTextW(window, text, 128) > 0)
                f->captions.push_back(text);
            // TRUE asks for the next window; FALSE would end the enumeration at the first one.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.captions;
}

// A case names the sheet that must be open once its steps are done. The comparison is with the
// whole list of open windows, so a second sheet would fail it too.
struct EditCase {
    const char* what;
    std::vector<std::wstring> steps;
    std::wstring sheet; // the caption of the one sheet open afterwards; "" for none
    int refused;        // messages 62050 shown
};

TEST_F(ProjectsRegenerateTest, EditAndDoubleClicksOpenTheCaretsSheetAndAreRefusedWhileOneIsOpen)
{
    // The captions begin with a space, and one ends with a space too. They have to be quoted in
    // script lines, or the words would be split without them.
    const std::wstring setup = L" Project Setup ", relief = L" Create 3D Relief";
    // The refusal differs by how the edit was asked for: the command answers with message 62050, a
    // double click says nothing. A double click needs an item under the cursor, whereas a right
    // double click edits the caret wherever it lands.
    const std::vector<EditCase> cases = {
        {"Edit on a project opens its setup sheet", {L"click Projects/W1", L"cmd edit"}, setup, 0},
        {"Edit on an operation opens the sheet of its kind", {L"click Projects/W1/R1", L"cmd edit"}, relief, 0},
        {"Edit while a sheet is open: 62050 and nothing more",
         {L"click Projects/W1", L"cmd edit", L"click Projects/W1/R1", L"cmd edit"}, setup, 1},
        {"Edit on the root: nothing", {L"click Projects", L"cmd edit"}, L"", 0},
        {"the Edit command through the page's own messages", {L"click Projects/W1/R1", L"page edit"}, relief, 0},
        {"a double click on a label edits the caret", {L"click Projects/W1/R1", L"dblclick Projects/W1/R1"}, relief,
         0},
        {"a double click beside every item: nothing", {L"click Projects/W1/R1", L"dblclick below"}, L"", 0},
        {"a double click while a sheet is open says nothing",
         {L"click Projects/W1", L"cmd edit", L"dblclick Projects/W1/R1"}, setup, 0},
        {"a right double click edits the caret wherever it lands", {L"click Projects/W1/R1", L"rdblclick below"},
         relief, 0},
    };
    wchar_t refusedText[128] = {};
    LoadStringW(KestrovaResources(), 62050, refusedText, 128);
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        StartCase();
        Do({L"ws W1"});
        Commit(MakeRelief(L"R1", 1));
        boxes.clear();
        for (const std::wstring& step : c.steps) {
            // With a sheet open the lines still go to the browser's page.
            if (KRTIsOperationRunning()) {
                // A sheet that opens becomes the window the script talks to. Without this line the
                // next click would look for the tree in the sheet.
                ASSERT_EQ(Run({L"window Browser"}), L"");
            }
            if (step == L"page edit") {
                // Sent as a message to the page, so it passes through the page's own message
                // handling instead of RunCommand.
                page->SendMessage(WM_COMMAND, CKesViewDlg::cmdEdit, 0);
                ScriptRunToQuiescence();
            } else if (step == L"cmd edit") {
                EXPECT_TRUE(page->RunCommand(CKesViewDlg::cmdEdit));
                ScriptRunToQuiescence();
            } else if (step.rfind(L"dblclick ", 0) == 0 || step.rfind(L"rdblclick ", 0) == 0) {
                const std::size_t space = step.find(L' ');
                std::wstring at = L"\"" + step.substr(space + 1) + L"\"";
                if (step.substr(space + 1) == L"below") {
                    CRect last;
                    ASSERT_TRUE(Tree().GetItemRect(Item(L"R1"), &last, FALSE));
                    // R1 is the last item, so 20 pixels under its row there is no item. The whole
                    // row is asked for here, because only its lower edge matters.
                    at = L"5 " + std::to_wstring(last.bottom + 20);
                }
                const bool right = step[0] == L'r';
                ASSERT_EQ(Run({L"mouse 6001 " + step.substr(0, space) + L" " + at}), L"");
                // The double click may already have opened a sheet, so the script is sent back to
                // the browser before the release. The release has to be of the same button as the
                // press.
                ASSERT_EQ(Run({L"window Browser", L"mouse 6001 " + std::wstring(right ? L"rup " : L"up ") + at}), L"");
            } else {
                Do({step});
            }
        }
        const std::vector<std::wstring> open = OpenWindows(host->GetSafeHwnd());
        EXPECT_EQ(open, c.sheet.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.sheet});
        EXPECT_EQ(KRTIsOperationRunning(), !c.sheet.empty()) << "an open sheet holds the others back";
        // Without a display the relief sheet's picture windows say they have no pixel format; that is theirs.
        std::vector<std::wstring> shown;
        for (const std::wstring& box : boxes)
            if (box != L"ChoosePixelFormat Failed") shown.push_back(box);
        EXPECT_EQ(shown, std::vector<std::wstring>(c.refused, refusedText));
        EXPECT_EQ(Listed(), L"W1 R1") << "editing changes nothing until Generate";
        EXPECT_TRUE(Agree());
        if (!c.sheet.empty()) {
            // Cancel closes the sheet and ends the running operation. If that failed, each later
            // case would be refused, so the check below it stops the test.
            ASSERT_EQ(Run({L"window \"" + c.sheet + L"\"", L"click Cancel"}), L"");
        }
        ASSERT_FALSE(KRTIsOperationRunning());
    }

    // The notifications' own answers, the cursor over W1's label: the double click 0, the right one 1 while the
    // tree has a caret, the root's too, which opens nothing.
    Do({L"click Projects/W1"});
    // Sent by hand because the value returned by the page cannot be seen through a script line.
    // The same header is used for both codes.
    NMHDR header{Tree().GetSafeHwnd(), IDC_KES_VIEW_TREE, NM_DBLCLK};
    for (UINT code : {NM_DBLCLK, NM_RDBLCLK}) {
        header.code = code;
        EXPECT_EQ(page->SendMessage(WM_NOTIFY, IDC_KES_VIEW_TREE, reinterpret_cast<LPARAM>(&header)),
                  code == NM_RDBLCLK ? 1 : 0);
        EXPECT_EQ(OpenWindows(host->GetSafeHwnd()), std::vector<std::wstring>{setup});
        ASSERT_EQ(Run({L"window \"" + setup + L"\"", L"click Cancel"}), L"");
    }
    // With the root as caret the answer is still 1, so the tree does no more with the click, but
    // no sheet opens.
    Tree().SelectItem(page->FindRootItem());
    header.code = NM_RDBLCLK;
    EXPECT_EQ(page->SendMessage(WM_NOTIFY, IDC_KES_VIEW_TREE, reinterpret_cast<LPARAM>(&header)), 1);
    EXPECT_FALSE(KRTIsOperationRunning());
}

TEST_F(ProjectsCommandsTest, TheContextMenuFitsTheItemAndItsChoiceComesBackThroughTheBrowser)
{
    Do({L"ws W1", L"relief R1", L"ws W2", L"sweep S2"});
    // Copy from R1's menu, Paste from W1's: the copy ends W1's project, where Ctrl+V with W1 as caret puts it too.
    ASSERT_EQ(Menu(L"Projects/W1/R1", L"Copy"), L"");
    EXPECT_EQ(Clipboard(), L"R1");
    EXPECT_EQ(Current(), L"R1");
    // Paste from W1's menu puts the copy at the end of W1's run, so R10 stands between R1 and W2
    // and not at the end of the list.
    ASSERT_EQ(Menu(L"Projects/W1", L"Paste"), L"");
    EXPECT_EQ(Listed(), L"W1 R1 R10 W2 S2");
    EXPECT_TRUE(Agree());
    // The project menu deletes the project once the user agrees; the operation menu cuts.
    answer = IDYES;
    ASSERT_EQ(Menu(L"Projects/W2", L"Delete Project"), L"");
    // Set back at once, so that the cut that follows would show it if it asked a question.
    answer = 0;
    EXPECT_EQ(boxes, std::vector<std::wstring>{
                         L"Okay to Delete project 2 of 2, \"W2\" (2 x 2 inches, 2 dots/inch), with all it holds?"});
    ASSERT_EQ(Menu(L"Projects/W1/R1", L"Cut"), L"");
    EXPECT_EQ(Listed(), L"W1 R10");
    EXPECT_EQ(Clipboard(), L"R1");
    // Four choices arrived at the dialog, in this order. The page does not carry out a menu choice
    // by itself; the command goes to the browser and comes back.
    EXPECT_EQ(host->commands, (std::vector<UINT>{CKesViewDlg::cmdCopy, CKesViewDlg::cmdPaste,
                                                   CKesViewDlg::cmdDelete, CKesViewDlg::cmdCut}));
    EXPECT_TRUE(Agree());

    // The root has no menu: the menu line is left for whatever comes next.
    lines.Add(L"menu Paste");
    ASSERT_EQ(Run({L"mouse 6001 rdown \"Projects\"", L"mouse 6001 rup \"Projects\""}), L"");
    EXPECT_EQ(lines.Remaining(), 1);
    // The unused line is removed, otherwise the next menu would take it as its answer.
    lines.TakeLine();
    EXPECT_EQ(host->commands.size(), 4u);

    // The item hit is the one under the cursor: on a short label's last pixels too, which the tree's offset in the
    // page once pushed beside the label.
    Do({L"relief R2"});
    HTREEITEM upper = Item(L"R10"), lower = Item(L"R2");
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    CRect lowerRect;
    Tree().GetItemRect(lower, &lowerRect, TRUE);
    // The right edge is not part of the rectangle, so right - 1 is the last pixel of the label.
    // Both points have to hit the same item.
    for (const int x : {lowerRect.CenterPoint().x, lowerRect.right - 1}) {
        SCOPED_TRACE(x);
        // The upper item is made the caret before each press, so that a menu for the wrong item
        // would copy R10 and not R2.
        Do({L"click Projects/W1/R10"});
        const std::wstring at = std::to_wstring(x) + L" " + std::to_wstring(lowerRect.CenterPoint().y);
        lines.Add(L"menu Copy");
        ASSERT_EQ(Run({L"mouse 6001 rdown " + at, L"mouse 6001 rup " + at}), L"");
        EXPECT_EQ(Tree().GetSelectedItem(), lower);
        EXPECT_EQ(Clipboard(), L"R2") << "the menu was the clicked item's";
    }
}

// What a press on the page beside the tree offers: the menu tracked (its items, owner and place), answered by
// choosing the item whose text is `choice`.
struct PagePress {
    // Set by the test; the other fields are filled in while the menu is being tracked.
    std::wstring choice;
    std::wstring items; // "Generate Project, Export to Rhino, ..."; "" when no menu was tracked
    HWND owner = nullptr;
    POINT at{};
    // Called in place of the user's choice. The window's place can be read only while the menu is
    // up, so it is noted here and compared afterwards. If no item has the wanted text, 0 is
    // returned and nothing is chosen.
    static UINT Choose(HMENU menu, HWND owner, BOOL, void* context)
    {
        auto* press = static_cast<PagePress*>(context);
        press->owner = owner;
        if (HWND window = GetTrackedPopupWindow()) {
            RECT placed{};
            GetWindowRect(window, &placed);
            press->at = POINT{placed.left, placed.top};
        }
        UINT chosen = 0;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            wchar_t label[64] = {};
            GetMenuStringW(menu, static_cast<UINT>(i), label, 64, MF_BYPOSITION);
            press->items += (press->items.empty() ? L"" : L", ") + std::wstring(label);
            if (label == press->choice) chosen = GetMenuItemID(menu, i);
        }
        return chosen;
    }
};

// Empty items mean that no menu may appear; list and clipboard must then be as the steps left
// them.
struct PressCase {
    const char* what;
    std::vector<std::wstring> steps;
    std::wstring choice, items, listed, clipboard;
};

TEST_F(ProjectsCommandsTest, APressOnThePageBesideTheTreeOffersTheCaretsMenu)
{
    const std::wstring projectMenu = L"Generate Project, Export to Rhino, Edit, Rename, Paste, Delete Project";
    const std::wstring operationMenu = L"Generate, Export All, Edit, Rename, Cut, Copy, Paste, Properties";
    // The caret decides which menu appears. With the root as caret the page looks further: one
    // operation selected and current gives that operation's menu, and without the current one
    // there is none.
    const std::vector<PressCase> cases = {
        {"an operation as caret gets its own menu, whose Cut takes it",
         {L"ws W1", L"relief R1", L"sweep S1", L"click Projects/W1/R1"}, L"Cut", operationMenu, L"W1 S1", L"R1"},
        {"a project as caret: Paste comes back to the page, which pastes at the project's end",
         {L"ws W1", L"relief R1", L"click Projects/W1/R1", L"cmd copy", L"click Projects/W1"}, L"Paste", projectMenu,
         L"W1 R1 R10", L"R1"},
        {"the root as caret with nothing selected: no menu", {L"ws W1", L"relief R1", L"click Projects"}, L"Paste",
         L"", L"W1 R1", L"-"},
        {"the root as caret, one operation selected and current: the operation menu",
         {L"ws W1", L"relief R1", L"click Projects", L"current R1", L"hint 2011 R1"}, L"Copy", operationMenu,
         L"W1 R1", L"R1"},
        {"the root as caret, the operation selected but none current: no menu",
         {L"ws W1", L"relief R1", L"click Projects", L"current R1", L"hint 2011 R1", L"current -"}, L"Copy", L"",
         L"W1 R1", L"-"},
        {"while a sheet is open: no menu", {L"ws W1", L"relief R1", L"click Projects/W1/R1", L"running"},
         L"Delete Project", L"", L"W1 R1", L"-"},
    };
    CRect tree;
    Tree().GetWindowRect(&tree);
    page->ScreenToClient(&tree);
    // Half of the margin beside the tree. The check that the margin is more than one pixel makes
    // this point at least 1 and still to the left of the tree.
    const CPoint beside(tree.left / 2, tree.top / 2 + 1); // on the page, outside the tree
    ASSERT_GT(tree.left, 1);
    ASSERT_FALSE(tree.PtInRect(beside));
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.what);
        StartCase();
        for (const std::wstring& step : c.steps) {
            // Sets the current operation without touching the tree, which no click can do.
            // "current -" clears it while the item stays selected.
            if (step.rfind(L"current ", 0) == 0) {
                const std::wstring name = step.substr(8);
                HTREEITEM item = name == L"-" ? nullptr : Item(name);
                handler->SetCurrentOperation(item != nullptr ? page->OperationOf(item) : nullptr);
            } else if (step.rfind(L"hint 2011 ", 0) == 0) {
                // The refresh selects the item of the current operation and leaves the caret on
                // the root, which is the state these cases need. It works only after the "current"
                // step.
                Hint(HINT_OPERATION_ADDED, page->OperationOf(Item(step.substr(10))));
            } else {
                Do({step});
            }
        }
        PagePress press;
        press.choice = c.choice;
        PopupMenuChooserFn previous = SetPopupMenuChooser(PagePress::Choose, &press);
        // Posted, not sent, so the press arrives through the message loop as one from the mouse
        // does. The chooser is in place before the loop runs and is taken away as soon as it is
        // quiet.
        page->PostMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(beside.x, beside.y));
        ScriptRunToQuiescence();
        SetPopupMenuChooser(previous, nullptr);
        // Run for each case, so the one that marked a sheet as open does not hold back the next.
        Do({L"done"});
        EXPECT_EQ(press.items, c.items);
        if (!c.items.empty()) {
            EXPECT_EQ(press.owner, host->GetSafeHwnd()) << "the browser's dialog hands the choice back";
            CPoint screen = beside;
            page->ClientToScreen(&screen);
            EXPECT_EQ(press.at.x, screen.x);
            EXPECT_EQ(press.at.y, screen.y);
            // Exactly one command came back through the dialog, the one chosen. The menu's corner
            // must be the point of the press, turned into screen coordinates.
            EXPECT_EQ(host->commands.size(), 1u);
        } else {
            EXPECT_TRUE(host->commands.empty());
        }
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(Clipboard(), c.clipboard);
        EXPECT_TRUE(Agree());
    }
}

TEST_F(ProjectsCommandsTest, RandomCommandsAndHintsKeepTheTreeInTheListsOrderAndHoldNothingFreed)
{
    std::mt19937 random(0x5600);
    int names = 0;
    const int types[] = {ROP_WORKSPACE, ROP_RELIEF, ROP_SWEEP, ROP_PUFF, ROP_RASTER_TO_VECTOR};
    const std::vector<std::wstring> commands = {L"cmd cut",       L"cmd copy",  L"cmd paste", L"cmd delete",
                                                L"key Delete",    L"key Ctrl+X", L"key Ctrl+C", L"key Ctrl+V"};
    answer = IDOK;
    int pasted = 0, cut = 0;
    for (int step = 0; step < 2000; ++step) {
        // A copy of the pointers, kept only to be compared. A cut may free these operations, so
        // they must not be followed afterwards.
        const std::vector<Rop*> before = page->clipboard;
        // Of sixteen values 0 to 2 commit, 3 to 6 click, 7 and 8 send hints and 9 to 15 run a
        // command, so commands make up nearly half. With 14 operations listed, 0 to 2 fall through
        // to the click, which keeps the list from growing without end.
        const int action = static_cast<int>(random() % 16);
        const std::wstring listedBefore = Listed();
        std::vector<HTREEITEM> visible;
        for (HTREEITEM item = Tree().GetFirstVisibleItem(); item != nullptr; item = Tree().GetNextVisibleItem(item))
            visible.push_back(item);
        std::wstring what;
        Ring* list = handler->GetOperationList();
        if (action <= 2 && (list == nullptr || LSTCount(list) < 14)) {
            const int type = types[random() % 5];
            what = L"commit " + std::to_wstring(type);
            Commit(MakeOperation(type, L"N" + std::to_wstring(++names)));
        } else if (action <= 6 && !visible.empty()) {
            HTREEITEM item = visible[random() % visible.size()];
            std::wstring path;
            for (HTREEITEM up = item; up != nullptr; up = Tree().GetParentItem(up))
                path = std::wstring(Tree().GetItemText(up).GetString()) + (path.empty() ? L"" : L"/") + path;
            what = L"click " + path;
            Do({(action == 6 ? L"ctrl " : L"click ") + path});
        } else if (action == 7) {
            what = L"hint 2013";
            Hint(HINT_SELECT_NEXT_ITEM);
        } else if (action == 8 && list != nullptr && LSTCount(list) > 0) {
            RNode* node = list->head;
            for (int k = static_cast<int>(random() % LSTCount(list)); k > 0; --k) node = node->next;
            what = L"hint 2011";
            Hint(HINT_OPERATION_ADDED, RopFromNode(node));
        } else {
            what = commands[random() % commands.size()];
            Do({what});
        }
        // The checks inside Do end only Do. Without this line the walk would go on after a failed
        // step and report something else.
        ASSERT_FALSE(HasFatalFailure()) << step;
        std::vector<const Rop*> shown, listed;
        for (HTREEITEM item = Tree().GetRootItem(); item != nullptr; item = Tree().GetNextVisibleItem(item))
            if (page->IsOperationItem(item)) shown.push_back(page->OperationOf(item));
        if (Ring* ops = handler->GetOperationList())
            LSTForEachNode(ops->head, [&listed](RNode* node) {
                if (RopFromNode(node)->type != ROP_RASTER_TO_VECTOR) listed.push_back(RopFromNode(node));
            });
        ASSERT_EQ(shown, listed) << "step " << step << " " << Narrow(what) << ": " << Narrow(Printed()) << " | "
                                 << Narrow(Listed());
        // The clipboard holds an operation of no list; every item's operation is alive (the sanitizer reads
        // each name) and listed.
        const std::wstring kept = Clipboard(); // read: a freed clipboard would be caught here
        // An operation that is both listed and on the clipboard would have two owners and be freed
        // twice.
        for (const Rop* op : page->clipboard)
            ASSERT_FALSE(handler->opman->ContainsOperation(op)) << step << " " << Narrow(kept);
        for (HTREEITEM item = Tree().GetRootItem(); item != nullptr; item = Tree().GetNextVisibleItem(item))
            if (const Rop* op = page->OperationOf(item)) {
                ASSERT_TRUE(handler->opman->ContainsOperation(op)) << step << " " << Narrow(op->name);
            }
        // Counts a paste only when there was something to paste and the list changed, so refused
        // pastes do not count. The comparison is made on names, which is enough because a pasted
        // operation adds one.
        if (what == L"cmd paste" || what == L"key Ctrl+V") pasted += !before.empty() && Listed() != listedBefore;
        if (what == L"cmd cut" || what == L"key Delete" || what == L"key Ctrl+X")
            cut += !page->clipboard.empty() && page->clipboard != before;
        // The current operations are checked as well, since a deleted one must not stay current.
        if (Ring* current = handler->GetCurrentOperations())
            LSTForEachNode(current->head, [&](RNode* node) {
                EXPECT_TRUE(handler->opman->ContainsOperation(RopFromNode(node))) << step;
            });
    }
    // The walk did reach the commands that move operations.
    EXPECT_GT(pasted, 0);
    // Guards the test itself: if a change in the steps made all cuts and pastes do nothing, the
    // checks above would still pass.
    EXPECT_GT(cut, 0);
}

// ---- The Vectors page ----

class VectorsPageTest : public ProjectsCommandsTest {
protected:
    // Adds the second page to the fixture. From the moment vectors is set, Forward hands it each
    // hint after the Projects page, and an operation committed as a tracing finds a page that
    // lists it. The base class destroys this window too.
    void SetUp() override
    {
        ProjectsCommandsTest::SetUp();
        vectors = std::make_unique<CKesRasvecDlg>(host.get());
        ASSERT_TRUE(vectors->Create(IDD_KES_RASVEC, host.get()));
        // Both shown, one over the other: each tree takes its own lines.
        vectors->ShowWindow(SW_SHOW);
        // From here on menu commands go to the Vectors page. Tests that use the menu of the
        // Projects tree have to set this to null for that time.
        host->vectors = vectors.get();
        ScriptRunToQuiescence();
        hints.clear();
    }
    CTreeCtrl& VTree() { return vectors->tree; }
    std::wstring VPrinted()
    {
        // The same form as Printed, read from the other tree. Images are 3 for a computed tracing
        // and 8, which is 3 + 5, for a marked one.
        std::wstring text;
        for (HTREEITEM item = VTree().GetRootItem(); item != nullptr; item = VTree().GetNextVisibleItem(item)) {
            int image = 0, selected = 0;
            VTree().GetItemImage(item, image, selected);
            text += (text.empty() ? L"" : L" / ") + std::wstring(VTree().GetItemText(item).GetString()) + L" [" +
                    std::to_wstring(image);
            if (VTree().GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) text += L"*";
            if (VTree().GetSelectedItem() == item) text += L"^";
            text += L"]";
        }
        return text;
    }
    std::wstring VClipboard()
    {
        return ClipboardOf(*vectors);
    }
    std::wstring VClick(const std::wstring& path, bool ctrl = false)
    {
        // 6029 is the Vectors tree in the script's lines.
        const std::wstring quoted = L"\"" + path + L"\"" + (ctrl ? L" ctrl" : L"");
        const std::wstring done = Run({L"mouse 6029 down " + quoted, L"mouse 6029 up " + quoted});
        // A second click on the chosen label may open its edit, and that would swallow the keys of
        // the next step. TRUE ends it without taking the text. Under virtual time the edit is not
        // open yet at this point, so the rename test can still wait for it.
        if (VTree().GetEditControl() != nullptr) VTree().EndEditLabelNow(TRUE);
        return done;
    }
    // The visible operation items are the list's raster-to-vector operations in order.
    ::testing::AssertionResult VAgree()
    {
        // Together with PAgree this covers the whole list: each listed operation belongs to
        // exactly one of the two trees, and each tree has its share in list order.
        std::vector<const Rop*> shown, listed;
        for (HTREEITEM item = VTree().GetRootItem(); item != nullptr; item = VTree().GetNextVisibleItem(item))
            if (vectors->OperationOf(item) != nullptr) shown.push_back(vectors->OperationOf(item));
        if (Ring* list = handler->GetOperationList())
            LSTForEachNode(list->head, [&listed](RNode* node) {
                if (RopFromNode(node)->type == ROP_RASTER_TO_VECTOR) listed.push_back(RopFromNode(node));
            });
        if (shown == listed) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "tree " << Narrow(VPrinted()) << " | list " << Narrow(Listed());
    }
    // The Projects tree's operation items are the list's other operations in order.
    ::testing::AssertionResult PAgree()
    {
        // Agree cannot be used once tracings are listed, as it compares the tree with the whole
        // list. Here they are left out of the list's side.
        std::vector<const Rop*> shown, listed;
        for (HTREEITEM item = Tree().GetRootItem(); item != nullptr; item = Tree().GetNextVisibleItem(item))
            if (page->IsOperationItem(item)) shown.push_back(page->OperationOf(item));
        if (Ring* list = handler->GetOperationList())
            LSTForEachNode(list->head, [&listed](RNode* node) {
                if (RopFromNode(node)->type != ROP_RASTER_TO_VECTOR) listed.push_back(RopFromNode(node));
            });
        if (shown == listed) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "tree " << Narrow(Printed()) << " | list " << Narrow(Listed());
    }
    void VDo(const std::vector<std::wstring>& steps)
    {
        // Keys and commands go to the Vectors page here, while the words it does not know, "click"
        // and "ws" among them, are passed on to Do and so to the Projects page. A command of the
        // Projects page therefore has to be given through Do.
        for (const std::wstring& step : steps) {
            if (step.rfind(L"vclick ", 0) == 0) {
                ASSERT_EQ(VClick(step.substr(7)), L"");
            } else if (step.rfind(L"vctrl ", 0) == 0) {
                ASSERT_EQ(VClick(step.substr(6), true), L"");
            } else if (step.rfind(L"key ", 0) == 0) {
                VTree().SetFocus();
                ASSERT_EQ(Run({step}), L"");
            } else if (step.rfind(L"cmd ", 0) == 0) {
                static const std::map<std::wstring, UINT> ids = {
                    {L"cut", CKesViewDlg::cmdCut},     {L"copy", CKesViewDlg::cmdCopy},
                    {L"paste", CKesViewDlg::cmdPaste}, {L"delete", CKesViewDlg::cmdDelete},
                    {L"rename", CKesViewDlg::cmdRename}, {L"regenerate all", CKesViewDlg::cmdRegenerateAll}};
                ASSERT_TRUE(ids.count(step.substr(4))) << Narrow(step);
                // True means that the command belongs to this page, not that it did something:
                // Regenerate All is taken here and changes nothing.
                EXPECT_TRUE(vectors->RunCommand(ids.at(step.substr(4))));
                ScriptRunToQuiescence();
            } else {
                Do({step});
            }
        }
    }
};

TEST_F(VectorsPageTest, ThePageListsRasterToVectorOperationsOnlyAndTakesTheHints)
{
    // Template 6012: the tree at 7, 7, 146 by 183 dialog units, markers hidden.
    RECT expected{7, 7, 7 + 146, 7 + 183};
    vectors->MapDialogRect(&expected);
    CRect placed;
    VTree().GetWindowRect(&placed);
    vectors->ScreenToClient(&placed);
    EXPECT_EQ(placed, CRect(expected));
    for (UINT id : {IDC_KES_RASVEC_TOP_LEFT, IDC_KES_RASVEC_TOP_RIGHT, IDC_KES_RASVEC_BOTTOM_LEFT,
                    IDC_KES_RASVEC_BOTTOM_RIGHT})
        EXPECT_FALSE(vectors->GetDlgItem(static_cast<int>(id))->IsWindowVisible()) << id;
    EXPECT_EQ(VPrinted(), L"Vectors [0*^]");

    Do({L"ws W1", L"rasvec V1", L"relief R1", L"rasvec V2"});
    // Each page shows its own kind only, and each has a caret of its own. Committing V1 leaves the
    // Projects caret on W1, so R1 goes right behind W1 and before V1, although it came later.
    EXPECT_EQ(VPrinted(), L"Vectors [0] / V1 [3] / V2 [3*^]");
    EXPECT_EQ(Printed(), L"Projects [0] / W1 [1] / R1 [2*^]");
    EXPECT_EQ(Listed(), L"W1 R1 V1 V2") << "R1 follows the Projects tree's caret";
    EXPECT_TRUE(VAgree());
    EXPECT_EQ(vectors->CutOperationSlot(ROP_RASTER_TO_VECTOR), nullptr) << "the page cuts it itself";

    // 2013 selects the root; 2014 inserts as loaded, marked, an operation item all the same.
    Hint(HINT_SELECT_NEXT_ITEM);
    EXPECT_EQ(VPrinted(), L"Vectors [0*^] / V1 [3] / V2 [3]");
    // Added to the list first and then announced as read, the order a document read uses. The item
    // gets image 8, and Copy and Cut have to take it like any other.
    Rop* loaded = MakeOperation(ROP_RASTER_TO_VECTOR, L"L1");
    ASSERT_EQ(handler->opman->AddOperation(loaded), KRT_OK);
    Hint(HINT_OPERATION_READ, loaded);
    EXPECT_EQ(VPrinted(), L"Vectors [0] / V1 [3] / V2 [3] / L1 [8*^]");
    VDo({L"cmd copy"});
    EXPECT_EQ(VClipboard(), L"L1") << "an item as read is copied";
    VDo({L"cmd cut"});
    EXPECT_EQ(VClipboard(), L"L1");
    EXPECT_EQ(Listed(), L"W1 R1 V1 V2") << "an item as read is cut";
    // 6 rebuilds.
    Hint(HINT_REBUILD_TREES);
    // Only the tree is checked; the rebuild hint leaves the list as it is.
    EXPECT_EQ(VPrinted(), L"Vectors [0*^]");
}

TEST_F(VectorsPageTest, ReadOperationsAreRecomputedInOrderAndOneTheManagerDropsLeavesTheTree)
{
    // A 2 x 2 tracing of an 8 x 8 picture with a dark square; without a picture the trace fails.
    auto tracing = [](const std::wstring& name, bool withPicture) {
        Rop* op = MakeOperation(ROP_RASTER_TO_VECTOR, name);
        RopRasVecParams& block = *op->rasVec;
        // Size, resolution and far corner fit each other: 2 by 2 units from the origin, the far
        // corner at 2, 2. The picture is 8 pixels wide, so resolution 4 over 2 units matches it.
        block.sizeX = block.sizeY = 2;
        block.resolution = 4;
        block.threshold = 128;
        block.tolerance = block.arcFitTolerance = 0.05;
        block.corner2 = Point3{2, 2, 0};
        if (withPicture) {
            auto* picture = new CRasterImage();
            EXPECT_TRUE(picture->Create(8, 8, 24));
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    // Pixels 2 to 5 in both directions are 20, the rest 255. The threshold of 128
                    // lies well between them, so the trace finds one dark square of 4 by 4 pixels.
                    const BYTE v = x >= 2 && x < 6 && y >= 2 && y < 6 ? 20 : 255;
                    picture->SetPixelColor(x, y, RGBQUAD{v, v, v, 0});
                }
            block.image = picture;
        }
        return op;
    };
    // V2 was read but no list holds it: its failed trace frees it. V4 is listed: it fails and stays.
    Rop* v1 = tracing(L"V1", true);
    Rop* v2 = tracing(L"V2", false);
    Rop* v3 = tracing(L"V3", true);
    Rop* v4 = tracing(L"V4", false);
    Read({MakeOperation(ROP_WORKSPACE, L"W1"), v1});
    // V2 is announced without being added to the manager. Only Read and the loop below put
    // operations in the list.
    Hint(HINT_OPERATION_READ, v2);
    for (Rop* op : {v3, v4}) {
        ASSERT_EQ(handler->opman->AddOperation(op), KRT_OK);
        Hint(HINT_OPERATION_READ, op);
    }
    EXPECT_EQ(VPrinted(), L"Vectors [0] / V1 [8] / V2 [8] / V3 [8] / V4 [8*^]");
    EXPECT_EQ(Printed(), L"Projects [0] / W1 [6*^]");
    // As read, the page's commands take them as any other.
    VDo({L"vclick Vectors/V1", L"cmd copy", L"vclick Vectors"});
    EXPECT_EQ(VClipboard(), L"V1");

    hints.clear();
    Hint(HINT_DOCUMENT_OPENED);
    // V1 and V3 are computed and lose their mark. V2 is gone with its item, and V4 failed in the
    // same way but stays, because the manager holds it.
    EXPECT_EQ(VPrinted(), L"Vectors [0] / V1 [3] / V3 [3] / V4 [8*^]") << "V4 could not be computed: marked";
    EXPECT_EQ(Printed(), L"Projects [0] / W1 [1*^]");
    EXPECT_TRUE(VAgree());
    EXPECT_TRUE(PAgree());
    EXPECT_EQ(Listed(), L"W1 V1 V3 V4");
    // The pointer v2 is not read here: the operation was freed during the hint.
    EXPECT_EQ(v1->computed, 1);
    EXPECT_EQ(v3->computed, 1);
    EXPECT_EQ(v4->computed, 0);
    // Each of this page's operations became current in turn, in tree order, the dropped one left out.
    std::wstring order, last;
    for (const Heard& h : hints)
        if (h.hint == HINT_REDRAW && h.sender == vectors.get() && h.current != last) {
            order += (order.empty() ? L"" : L" ") + h.current;
            last = h.current;
        }
    EXPECT_EQ(order, L"V1 V3 V4");
    // Computed now, Copy and Paste take them alike.
    VDo({L"vclick Vectors/V3", L"key Ctrl+C", L"key Ctrl+V"});
    // The copy of V3 is V30, placed behind V3 and before V4. It comes from a computed operation
    // and shows 3.
    EXPECT_EQ(VPrinted(), L"Vectors [0] / V1 [3] / V3 [3] / V30 [3*^] / V4 [8]") << "V4 never computed, as marked";
    EXPECT_TRUE(VAgree());
}

// A project leaves with its whole run, the tracings the Vectors tree shows included, whether Delete Project
// takes it or its item is dragged out of the tree; nothing of it stays listed or shown, and the phantom box of
// the project that was current goes with it.
TEST_F(VectorsPageTest, AProjectLeavesWithItsTracingsAndThePhantomBoxGoesWithTheCurrentOne)
{
    const std::wstring byMenu = L"Delete Project", byDrag = L"drag";
    // Both ways of leaving are tried for the last project and for the one that is left, because
    // the next caret differs: W1 takes over after W2, but after W1 nothing is left but the root.
    for (const bool menuFirst : {true, false}) {
        SCOPED_TRACE(menuFirst ? "Delete Project, then dragged out" : "dragged out, then Delete Project");
        StartCase();
        Do({L"ws W1", L"relief R1", L"rasvec V1", L"ws W2", L"relief R2", L"rasvec V2"});
        ASSERT_EQ(Listed(), L"W1 R1 V1 W2 R2 V2");
        // The project's relief current, its box shown; then the project leaves.
        const auto leave = [&](const std::wstring& project, const std::wstring& relief, const std::wstring& how) {
            // The root is clicked first, so the click on the relief is a change of selection even
            // when it was the caret already.
            Do({L"click Projects", L"click Projects/" + project + L"/" + relief});
            ASSERT_EQ(Current(), relief);
            ASSERT_NE(Phantom(), nullptr);
            // The Projects tab shown: its menu's commands go to its page.
            host->vectors = nullptr;
            // Both ways ask a question, and both need the Yes. It is taken back right after, as is
            // the routing to the Vectors page.
            answer = IDYES;
            if (how == byDrag)
                EXPECT_EQ(Run({L"drag 6001 Projects/" + project + L" outside"}), L"");
            else
                EXPECT_EQ(Menu(L"Projects/" + project, how), L"");
            answer = 0;
            host->vectors = vectors.get();
        };
        leave(L"W2", L"R2", menuFirst ? byMenu : byDrag);
        EXPECT_EQ(Listed(), L"W1 R1 V1");
        // V2 left the other tree together with W2, though the command was given in the Projects
        // tree.
        EXPECT_EQ(VPrinted(), L"Vectors [0*^] / V1 [3]");
        EXPECT_TRUE(VAgree());
        EXPECT_TRUE(PAgree());
        // Either way the tree's caret moved to the project before it, which became current with its box: the
        // project the tree shows selected is the one drawn.
        EXPECT_EQ(Current(), L"W1");
        EXPECT_NE(Phantom(), nullptr);

        // Now the other way is used for W1. After it there is no project, so there is no current
        // operation and no box.
        leave(L"W1", L"R1", menuFirst ? byDrag : byMenu);
        EXPECT_EQ(Listed(), L"");
        EXPECT_TRUE(VAgree());
        EXPECT_TRUE(PAgree());
        EXPECT_EQ(Current(), L"");
        EXPECT_EQ(Phantom(), nullptr) << "the last project took its box along";
        // A project dragged out is cut whole: kept for Paste with every operation of its run, which come back with it.
        EXPECT_EQ(Clipboard(), menuFirst ? L"W1 R1 V1" : L"W2 R2 V2");
        Do({L"click Projects", L"cmd paste"});
        // Only the drag fills the clipboard; Delete Project keeps nothing. With the menu first, W1
        // is the one dragged, so W1 R1 V1 comes back, and otherwise W2 R2 V2. Both trees have to
        // show their part of it again.
        EXPECT_EQ(Listed(), menuFirst ? L"W1 R1 V1" : L"W2 R2 V2");
        EXPECT_TRUE(PAgree());
        EXPECT_TRUE(VAgree());
    }
}

TEST_F(VectorsPageTest, SelectingTheRootClearsTheCurrentOperationAndKeepsTheBox)
{
    Do({L"rasvec V1"});
    Rop* v1 = vectors->OperationOf(VTree().GetSelectedItem());
    ASSERT_NE(v1, nullptr);
    // The corners are changed after the commit, so the tracing has to be selected anew for the box
    // to follow them. For this reason the root is clicked first.
    v1->rasVec->corner1 = Point3{1, 2, 3};
    v1->rasVec->corner2 = Point3{5, 7, 9};
    VDo({L"vclick Vectors", L"vclick Vectors/V1"});
    EXPECT_EQ(Current(), L"V1");
    ASSERT_NE(Phantom(), nullptr);
    const std::string box = P(Phantom()->GetBox().Min()) + " | " + P(Phantom()->GetBox().Max());
    // The far corner takes 5 and 7 from corner2. Its height is 0.1 and not the 9 set there.
    EXPECT_EQ(box, P(ON_3dPoint(1, 2, 3)) + " | " + P(ON_3dPoint(5, 7, 0.1)));
    VDo({L"vclick Vectors"});
    EXPECT_EQ(Current(), L"");
    ASSERT_NE(Phantom(), nullptr) << "the box stays";
    // The box is left in place when the root is selected, with the same far corner. On the
    // Projects page the same click takes the box away.
    EXPECT_EQ(P(Phantom()->GetBox().Max()), P(ON_3dPoint(5, 7, 0.1)));
}

// Expected tree, list and clipboard of the Vectors page. The clipboard of the other page has no
// field, since it must stay empty in each case.
struct VectorsCase {
    const char* what;
    std::vector<std::wstring> steps;
    std::wstring vprinted, listed, clipboard;
};

TEST_F(VectorsPageTest, CommandsActOnThisPagesOwnClipboard)
{
    // Delete differs from the Projects page: it keeps what it takes, so Paste can bring it back. A
    // tracing pasted with another as caret goes behind it, as V10 does behind V1, and with the
    // root as caret it goes to the end.
    const std::vector<VectorsCase> cases = {
        {"Delete keeps the operation for Paste, which brings it back",
         {L"rasvec V1", L"rasvec V2", L"vclick Vectors/V1", L"cmd delete"}, L"Vectors [0] / V2 [3*^]", L"V2", L"V1"},
        {"... and back after the target",
         {L"rasvec V1", L"rasvec V2", L"vclick Vectors/V1", L"cmd delete", L"cmd paste"},
         L"Vectors [0] / V2 [3] / V1 [3*^]", L"V2 V1", L"V1"},
        {"copy and paste: numbered, after the caret",
         {L"rasvec V1", L"rasvec V2", L"vclick Vectors/V1", L"key Ctrl+C", L"key Ctrl+V"},
         L"Vectors [0] / V1 [3] / V10 [3*^] / V2 [3]", L"V1 V10 V2", L"V1"},
        {"paste on the root ends the list",
         {L"rasvec V1", L"rasvec V2", L"vclick Vectors/V1", L"key Delete", L"vclick Vectors", L"cmd paste"},
         L"Vectors [0] / V2 [3] / V1 [3*^]", L"V2 V1", L"V1"},
        {"two cut together: the clipboard keeps both",
         {L"rasvec V1", L"rasvec V2", L"rasvec V3", L"vclick Vectors/V1", L"vctrl Vectors/V2", L"cmd cut"},
         L"Vectors [0] / V3 [3*^]", L"V3", L"V1 V2"},
        {"rename names it", {L"rasvec V1", L"cmd rename"}, L"Vectors [0] / Typed [3*^]", L"Typed", L"-"},
        {"Regenerate All does nothing here", {L"rasvec V1", L"cmd regenerate all"}, L"Vectors [0] / V1 [3*^]", L"V1",
         L"-"},
        {"Delete All from the root takes projects too, once the user agrees",
         {L"ws W1", L"relief R1", L"rasvec V1", L"vclick Vectors/V1", L"cmd copy", L"vclick Vectors", L"answer yes",
          L"key Delete"},
         L"Vectors [0*^]", L"", L"V1"},
        {"while a sheet is open nothing changes",
         {L"rasvec V1", L"vclick Vectors/V1", L"key Ctrl+C", L"running", L"cmd cut", L"cmd paste", L"key Delete",
          L"done"},
         L"Vectors [0] / V1 [3*^]", L"V1", L"V1"},
    };
    for (const VectorsCase& c : cases) {
        SCOPED_TRACE(c.what);
        handler->SetCurrentOperation(nullptr);
        handler->opman->ClearOperations();
        DropClipboard(*vectors);
        DropClipboard(*page);
        Hint(HINT_REBUILD_TREES);
        boxes.clear();
        answer = 0;
        VDo(c.steps);
        answer = 0;
        // A case that ends with an open edit, the rename, gets its text here. FALSE accepts what
        // was typed, so the tree shows "Typed"; the cases without an edit skip this.
        if (VTree().GetEditControl() != nullptr) {
            VTree().GetEditControl()->SetWindowText(L"Typed");
            VTree().EndEditLabelNow(FALSE);
        }
        EXPECT_EQ(VPrinted(), c.vprinted);
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(VClipboard(), c.clipboard);
        EXPECT_EQ(Clipboard(), L"-") << "the Projects page's clipboard is not touched";
        EXPECT_TRUE(VAgree());
        EXPECT_TRUE(PAgree());
        const std::string what = c.what;
        // The number of messages follows from words in the description, as in the other table.
        // Three are refused under an open sheet: cut, paste and the Delete key. The copy came
        // before the sheet and needs no message.
        EXPECT_EQ(boxes.size(), what.find("sheet") != std::string::npos ? 3u : what.find("Delete All") != std::string::npos ? 1u : 0u);
    }
}

// A drag out of either tree asks before it cuts, naming what it cuts (an operation with its project's place, a
// project by its place and workspace) and that Paste brings it back; No leaves everything as it was.
TEST_F(VectorsPageTest, ADragOutOfATreeAsksNamingWhatItCutsAndThatPasteBringsItBack)
{
    struct Case {
        const char* what;
        std::wstring drag; // the script's line, on an item not chosen (the root of its tree is clicked first)
        int answer;
        std::wstring question, listed, clipboard, vclipboard;
    };
    const std::wstring back = L" It can be pasted back with Paste.";
    // A tracing counts as part of the project it follows in the list, so V1 is cut "from project 1
    // of 2" although its own tree shows no projects. Each drag fills the clipboard of the page it
    // started on.
    const Case cases[] = {
        {"an operation, No", L"drag 6001 Projects/W1/R1 outside", IDNO,
         L"Cut \"R1\" from project 1 of 2, \"W1\"?" + back, L"W1 R1 V1 W2", L"-", L"-"},
        {"an operation", L"drag 6001 Projects/W1/R1 outside", IDYES, L"Cut \"R1\" from project 1 of 2, \"W1\"?" + back,
         L"W1 V1 W2", L"R1", L"-"},
        {"a project", L"drag 6001 Projects/W2 outside", IDYES,
         L"Cut project 2 of 2, \"W2\" (2 x 2 inches, 2 dots/inch), with all it holds?" + back, L"W1 R1 V1", L"W2",
         L"-"},
        {"a tracing", L"drag 6029 Vectors/V1 outside", IDYES, L"Cut \"V1\" from project 1 of 2, \"W1\"?" + back,
         L"W1 R1 W2", L"-", L"V1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartCase();
        DropClipboard(*vectors);
        // Both roots are clicked last, so the dragged item is not selected when the drag begins.
        // The question has to name the dragged item and not the caret.
        VDo({L"ws W1", L"relief R1", L"rasvec V1", L"ws W2", L"click Projects", L"vclick Vectors"});
        ASSERT_EQ(Listed(), L"W1 R1 V1 W2");
        boxes.clear();
        answer = c.answer;
        EXPECT_EQ(Run({c.drag}), L"");
        answer = 0;
        EXPECT_EQ(boxes, std::vector<std::wstring>{c.question});
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(Clipboard(), c.clipboard);
        EXPECT_EQ(VClipboard(), c.vclipboard);
        EXPECT_TRUE(PAgree());
        EXPECT_TRUE(VAgree());
    }
}

// A rename on the Vectors page names the tracing where it is shown and where it is saved (its block), as one step of
// Undo, with the Projects page's refusals of an empty name or one another operation has. The edit opens from the
// menu's Rename, or from a second click on the chosen tracing's label once the double-click time has passed.
TEST_F(VectorsPageTest, ARenameNamesTheTracingWithTheProjectsPagesRefusals)
{
    // Needed for the cases opened by a click: the double-click time then passes when the test says
    // so.
    tip_test::VirtualTime virtualTime;
    const std::wstring taken = L"Another operation is named \"V2\": each operation needs a name of its own.";
    const std::wstring empty = L"An operation needs a name: the name cannot be empty.";
    struct Case {
        const char* what;
        bool byClick; // the edit opened by a second click, else by the menu's Rename
        std::vector<std::wstring> lines; // in the edit
        std::wstring name; // V1's afterwards
        std::vector<std::wstring> said;
    };
    // V2 exists in each case and is the name that is refused. A refused or abandoned name leaves
    // V1 as it was, in the block, in the operation and in the tree.
    const Case cases[] = {
        {"a new name from the menu", false, {L"type V1 \"Cat outline\"", L"key enter"}, L"Cat outline", {}},
        {"a new name after a second click", true, {L"type V1 \"Cat outline\"", L"key enter"}, L"Cat outline", {}},
        {"another tracing's name", false, {L"type V1 \"V2\"", L"key enter"}, L"V1", {taken}},
        {"an empty name", false, {L"key Delete", L"key enter"}, L"V1", {empty}},
        {"Escape", false, {L"type V1 \"Other\"", L"key escape"}, L"V1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartCase();
        VDo({L"rasvec V1", L"rasvec V2", L"vclick Vectors/V1"});
        Rop* v1 = vectors->OperationOf(VTree().GetSelectedItem());
        ASSERT_NE(v1, nullptr);
        if (c.byClick) {
            // The tracing was selected by the step before, so this click is the second one on its
            // label. The edit opens when the timers pass.
            ASSERT_EQ(VClick(L"Vectors/V1"), L"");
            tip_test::LetTimersPass();
        } else {
            VDo({L"cmd rename"});
        }
        ASSERT_NE(VTree().GetEditControl(), nullptr);
        ASSERT_EQ(Run(c.lines), L"");
        EXPECT_EQ(VTree().GetEditControl(), nullptr);
        EXPECT_EQ(vectors->busy, 0);
        EXPECT_EQ(boxes, c.said);
        // Both places are compared, because the name the tree shows and the name that is saved are
        // separate fields.
        EXPECT_EQ(std::wstring(v1->rasVec->name), c.name) << "stored in the tracing's block";
        EXPECT_EQ(std::wstring(v1->name), c.name);
        EXPECT_EQ(VPrinted(), L"Vectors [0] / " + c.name + L" [3*^] / V2 [3]");
        // Where the name did not change there is no rename to undo, and an Undo would take back
        // some earlier step instead.
        if (c.name == L"V1") continue;
        // Undo takes back the rename alone.
        ASSERT_TRUE(doc().Undo());
        ScriptRunToQuiescence();
        // The name is back in the block and on the label. Both tracings are still listed, so the
        // Undo did not reach back to their commits.
        EXPECT_EQ(std::wstring(v1->rasVec->name), L"V1");
        EXPECT_EQ(VPrinted(), L"Vectors [0] / V1 [3*^] / V2 [3]");
        EXPECT_EQ(Listed(), L"V1 V2");
    }
}

TEST_F(VectorsPageTest, EditAndDoubleClicksHandTheCaretsOperationToItsSheet)
{
    // The block an operation had when its sheet opened.
    struct RasVecParamsGuard {
        // Only the address is kept and compared: it shows whether the operation still has the same
        // block, not whether its contents changed.
        const RopRasVecParams* block;
    };
    struct Case {
        const char* what;
        std::vector<std::wstring> steps;
        bool handed; // EditOperation ran for the caret's tracing: its sheet opened on a block copy, the views redrawn
        int refused; // messages 62050
        LRESULT answer; // the last notification's own result
    };
    // The answers differ by notification: a double click gives 0 in any case, while a right double
    // click gives 1 when it had an operation to edit and 0 on the root. An open sheet brings
    // message 62050 for the command and nothing for the double click.
    const std::vector<Case> cases = {
        {"Edit", {L"cmd edit"}, true, 0, 0},
        {"Edit while a sheet is open: 62050 and nothing more", {L"running", L"cmd edit"}, false, 1, 0},
        {"Edit on the root: nothing", {L"vclick Vectors", L"cmd edit"}, false, 0, 0},
        {"a double click anywhere edits the caret", {L"notify dblclick"}, true, 0, 0},
        {"a double click while a sheet is open says nothing", {L"running", L"notify dblclick"}, false, 0, 0},
        {"a right double click edits the caret and answers 1", {L"notify rdblclick"}, true, 0, 1},
        {"a right double click on the root answers 0", {L"vclick Vectors", L"notify rdblclick"}, false, 0, 0},
        {"a right double click on an item as read edits it and answers 1", {L"read", L"notify rdblclick"}, true, 0, 1},
    };
    wchar_t refusedText[128] = {};
    LoadStringW(KestrovaResources(), 62050, refusedText, 128);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartCase();
        Do({L"rasvec V1"});
        Rop* v1 = vectors->OperationOf(VTree().GetSelectedItem());
        ASSERT_NE(v1, nullptr);
        RasVecParamsGuard unchanged{v1->rasVec};
        boxes.clear();
        hints.clear();
        LRESULT answer = 0;
        for (const std::wstring& step : c.steps) {
            // The operation just read becomes the caret, so the double click that follows edits L1
            // and not V1. V1 has to stay untouched by it.
            if (step == L"read") {
                Rop* loaded = MakeOperation(ROP_RASTER_TO_VECTOR, L"L1");
                ASSERT_EQ(handler->opman->AddOperation(loaded), KRT_OK);
                Hint(HINT_OPERATION_READ, loaded);
            } else if (step.rfind(L"notify ", 0) == 0) {
                NMHDR header{VTree().GetSafeHwnd(), IDC_KES_RASVEC_TREE,
                             step == L"notify dblclick" ? NM_DBLCLK : NM_RDBLCLK};
                // Sent by hand, so that the page's own result can be compared.
                answer = vectors->SendMessage(WM_NOTIFY, IDC_KES_RASVEC_TREE, reinterpret_cast<LPARAM>(&header));
                ScriptRunToQuiescence();
            } else if (step == L"cmd edit") {
                EXPECT_TRUE(vectors->RunCommand(CKesViewDlg::cmdEdit));
                ScriptRunToQuiescence();
            } else {
                VDo({step});
            }
        }
        int redrawn = 0;
        // Only redraws sent by the handler count. The page's own redraws come from its selections
        // and would be there without an edit.
        for (const Heard& h : hints) redrawn += h.sender == handler && h.hint == HINT_REDRAW;
        EXPECT_EQ(OpenWindows(host->GetSafeHwnd()).size(), c.handed ? 1u : 0u);
        // The sheet edits a copy: the operation's own block is as it was until its Generate.
        EXPECT_EQ(v1->rasVec, unchanged.block);
        EXPECT_EQ(std::wstring(v1->rasVec->name), L"V1");
        EXPECT_EQ(redrawn, c.handed ? 1 : 0);
        // Without a display the sheet's picture windows say they have no pixel format; that is theirs.
        std::vector<std::wstring> shown;
        for (const std::wstring& box : boxes)
            if (box != L"ChoosePixelFormat Failed") shown.push_back(box);
        EXPECT_EQ(shown, std::vector<std::wstring>(c.refused, refusedText));
        EXPECT_EQ(answer, c.answer);
        EXPECT_TRUE(VAgree());
        Do({L"done"});
        // A sheet of this kind, once there is one, is closed for the next case.
        for (const std::wstring& open : OpenWindows(host->GetSafeHwnd()))
            ASSERT_EQ(Run({L"window \"" + open + L"\"", L"click Cancel"}), L"");
        ASSERT_FALSE(KRTIsOperationRunning());
    }
}

TEST_F(VectorsPageTest, TheOperationMenuComesBackThroughTheBrowser)
{
    // The space in the name shows that a step keeps all that follows its first word.
    Do({L"rasvec Vector one"});
    HTREEITEM item = VTree().GetSelectedItem();
    CRect rect;
    ASSERT_TRUE(VTree().GetItemRect(item, &rect, TRUE));
    const std::wstring at = std::to_wstring(rect.left + 2) + L" " + std::to_wstring(rect.CenterPoint().y);
    // Queued before the press, so that the menu finds its answer when it opens.
    lines.Add(L"menu Copy");
    ASSERT_EQ(Run({L"mouse 6029 rdown " + at, L"mouse 6029 rup " + at}), L"");
    EXPECT_EQ(VClipboard(), L"Vector one");
    EXPECT_EQ(host->commands, std::vector<UINT>{CKesViewDlg::cmdCopy});
    HMENU menu = vectors->BuildOperationMenu();
    ASSERT_EQ(GetMenuItemCount(menu), 8);
    // Copy has just filled the clipboard, so Paste can be chosen. The item is asked for by its
    // command id and not by its place.
    EXPECT_EQ(GetMenuState(menu, CKesViewDlg::cmdPaste, MF_BYCOMMAND) & MF_GRAYED, 0u);
    DestroyMenu(menu);
}

TEST_F(VectorsPageTest, RandomCommandsAndHintsOnBothPagesKeepBothTreesInTheListsOrder)
{
    std::mt19937 random(0x56b);
    int names = 0;
    // Tracings are entered twice, so two in five new operations go to the Vectors page and both
    // trees have something to work with.
    const int types[] = {ROP_WORKSPACE, ROP_RELIEF, ROP_SWEEP, ROP_RASTER_TO_VECTOR, ROP_RASTER_TO_VECTOR};
    const std::vector<std::wstring> commands = {L"cmd cut", L"cmd copy", L"cmd paste", L"cmd delete",
                                                L"key Delete", L"key Ctrl+C", L"key Ctrl+V"};
    answer = IDOK;
    for (int step = 0; step < 2000; ++step) {
        const int action = static_cast<int>(random() % 14);
        const bool onVectors = random() % 2 == 0;
        // The host sends commands to the page this step works on, as if its tab were the one
        // shown. Hints still reach both pages.
        host->vectors = onVectors ? vectors.get() : nullptr;
        CTreeCtrl& tree = onVectors ? VTree() : Tree();
        std::wstring what;
        Ring* list = handler->GetOperationList();
        if (action <= 2 && (list == nullptr || LSTCount(list) < 14)) {
            what = L"commit";
            Commit(MakeOperation(types[random() % 5], L"N" + std::to_wstring(++names)));
        } else if (action <= 6) {
            std::vector<HTREEITEM> visible;
            for (HTREEITEM item = tree.GetFirstVisibleItem(); item != nullptr; item = tree.GetNextVisibleItem(item))
                visible.push_back(item);
            // The root item survives all the steps of the walk, so there is an item to choose from
            // and the modulus is not zero.
            HTREEITEM item = visible[random() % visible.size()];
            std::wstring path;
            for (HTREEITEM up = item; up != nullptr; up = tree.GetParentItem(up))
                path = std::wstring(tree.GetItemText(up).GetString()) + (path.empty() ? L"" : L"/") + path;
            what = L"click " + path;
            if (onVectors)
                VDo({(action == 6 ? L"vctrl " : L"vclick ") + path});
            else
                Do({(action == 6 ? L"ctrl " : L"click ") + path});
        } else if (action == 7) {
            what = L"hint 2013";
            Hint(HINT_SELECT_NEXT_ITEM);
        } else {
            what = commands[random() % commands.size()];
            if (onVectors)
                VDo({what});
            else
                Do({what});
        }
        // VDo and Do return early on a failed step without ending the test, so the failure is
        // looked for here.
        ASSERT_FALSE(HasFatalFailure()) << step;
        ASSERT_TRUE(PAgree()) << "step " << step << " " << Narrow(what);
        ASSERT_TRUE(VAgree()) << "step " << step << " " << Narrow(what);
        // The clipboards stay apart by kind: tracings here, everything else on the Projects page.
        // This walk drags nothing; dragging a project out is what puts its tracings on the
        // Projects clipboard, so a drag step added here would need a different check.
        for (const Rop* op : vectors->clipboard) {
            ASSERT_FALSE(handler->opman->ContainsOperation(op)) << step;
            ASSERT_EQ(op->type, ROP_RASTER_TO_VECTOR) << step << " " << Narrow(op->name);
        }
        for (const Rop* op : page->clipboard) {
            ASSERT_NE(op->type, ROP_RASTER_TO_VECTOR) << step;
        }
    }
}

} // namespace
