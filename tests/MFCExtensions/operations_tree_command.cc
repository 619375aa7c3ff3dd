// A command of the test plug-in that puts the operations tree before the
// host's script: a modeless page with the tree and both cut-operation slots,
// over the operations list [P1, A, B, C, P2, D] (P1 holds A, B and C, P2
// holds D).
//
//   TestOperationsTree open     fills the list and the tree and opens the page
//   TestOperationsTree report   prints "list <names> | tree <names> | slot <name|-> | hints <n>": the list's
//                               operations, the tree's visible operations from the top, the Projects slot's
//                               operation and the hint-0 broadcasts since the page opened
//   TestOperationsTree close    closes the page and frees the list and the slots

#include <cstdlib>
#include <cwchar>
#include <map>
#include <string>

#include "MFCExtensions/CRopsTreeCtrlEx.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/ring.h"
#include "platform/mfc/afxwin.h"
#include "platform/rhino/CRhinoScript.h"
#include "platform/rhino/rhinoSdk.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ROpman.h"
#include "project/Rop.h"

namespace {

// Holds no controls; the tree is added in OnInitDialog.
const DialogTemplate pageTemplate{4791, WS_POPUP | WS_CAPTION, 0, 10, 10, 240, 200, L"Operations", nullptr, nullptr, 0};

// FreeData comes first, while the record that leads to the data can still be read. Null is
// accepted because a slot may be empty.
void FreeOperation(Rop* rop)
{
    if (rop == nullptr) return;
    rop->FreeData();
    std::free(rop);
}

class OperationsPage : public CDialog, public CRopCutSlots {
public:
    OperationsPage() { InitModalIndirect(&pageTemplate); }
    // Frees operations still held in the slots when the page goes; those in the list are left to
    // ClearOperations in Close.
    ~OperationsPage() override
    {
        FreeOperation(projectsSlot);
        FreeOperation(vectorsSlot);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        tree.CreateTree(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, 0, CRect(5, 5, 225, 285), this, 6001);
        return TRUE;
    }
    // Hands out the slot's address, so the caller can both read and replace the operation. Every
    // type other than raster-to-vector shares the Projects slot.
    Rop** CutOperationSlot(int ropType) override
    {
        return ropType == ROP_RASTER_TO_VECTOR ? &vectorsSlot : &projectsSlot;
    }
    // The page deletes itself once its window is gone, so it must be made with new and not be
    // touched after DestroyWindow.
    void PostNcDestroy() override { delete this; }

    CRopsTreeCtrlEx tree;
    Rop* projectsSlot = nullptr;
    Rop* vectorsSlot = nullptr;
};

// Null while no page is open; RunCommand uses it to decide which verbs are allowed.
OperationsPage* thePage = nullptr;
int theHints = 0;

void CountHint(void*, void*, int hint, void*)
{
    if (hint == 0) ++theHints;
}

// Passes only the parameter block that fits the type, and null for the other. The zeroed relief
// block keeps the copied path terminated, as at most ROP_NAME_CHARS - 1 characters are written.
Rop* MakeOperation(int type, const wchar_t* name)
{
    RopWorkspaceParams workspace{};
    RopReliefParams relief{};
    std::wcsncpy(relief.imagePath, name, ROP_NAME_CHARS - 1);
    Rop* rop = nullptr;
    Rop::Create(type, name, type == ROP_WORKSPACE ? &workspace : nullptr, type == ROP_RELIEF ? &relief : nullptr,
                nullptr, nullptr, nullptr, &rop);
    return rop;
}

std::wstring Name(const Rop* rop) { return rop != nullptr ? std::wstring(rop->name) : std::wstring(L"-"); }

void Open()
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    handler->opman->ClearOperations();
    thePage = new OperationsPage;
    thePage->CreateIndirect(&pageTemplate);
    thePage->ShowWindow(SW_SHOW);
    CTreeCtrl& tree = thePage->tree;
    // Parents stand before their children, because each row looks up its parent's tree item by
    // name. Root has type 0 and gets no operation.
    const struct {
        const wchar_t* name;
        int type;
        const wchar_t* parent;
    } entries[] = {{L"Root", 0, nullptr},     {L"P1", ROP_WORKSPACE, L"Root"}, {L"A", ROP_RELIEF, L"P1"},
                   {L"B", ROP_RELIEF, L"P1"}, {L"C", ROP_RELIEF, L"P1"},       {L"P2", ROP_WORKSPACE, L"Root"},
                   {L"D", ROP_RELIEF, L"P2"}};
    std::map<std::wstring, HTREEITEM> items;
    for (const auto& e : entries) {
        Rop* rop = e.type != 0 ? MakeOperation(e.type, e.name) : nullptr;
        if (rop != nullptr) handler->opman->AddOperation(rop);
        // The item carries the same pointer that went into the list, so both sides of the report
        // speak of the same operations.
        items[e.name] = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, e.name, 0, 0, 0, 0, reinterpret_cast<LPARAM>(rop),
                                        e.parent != nullptr ? items[e.parent] : TVI_ROOT, TVI_LAST);
    }
    // Expanded only after everything is inserted, since an item can open only once it has
    // children.
    for (const auto& entry : items)
        if (tree.ItemHasChildren(entry.second)) tree.Expand(entry.second, TVE_EXPAND);
    // Counting starts last, so hints sent while the list and tree are filled are left out.
    theHints = 0;
    CKdrDoc::GetInstance()->SetHintReceiver(CountHint, nullptr);
}

void Report()
{
    std::wstring listed, shown;
    Ring* list = CKestrovaCmdHandler::GetInstance()->GetOperationList();
    RNode* node = list->head;
    // The walk is bounded by the count and not by a null link, so an empty list never follows
    // `node`.
    for (int k = LSTCount(list); k > 0; --k, node = node->next) listed += L" " + Name(RopFromNode(node));
    CTreeCtrl& tree = thePage->tree;
    // Items under a collapsed parent are passed over, and Root is left out because its data is
    // null.
    for (HTREEITEM item = tree.GetFirstVisibleItem(); item != nullptr; item = tree.GetNextVisibleItem(item))
        if (const Rop* rop = reinterpret_cast<const Rop*>(tree.GetItemData(item))) shown += L" " + Name(rop);
    // Each name brings its own leading space. Right after open this prints "list P1 A B C P2 D |
    // tree P1 A B C P2 D | slot - | hints 0".
    RhinoApp().Print(L"list%ls | tree%ls | slot %ls | hints %d\n", listed.c_str(), shown.c_str(),
                     Name(thePage->projectsSlot).c_str(), theHints);
}

// The receiver goes first so that closing adds no hints, and the list is cleared last, when no
// tree item points into it any more.
void Close()
{
    CKdrDoc::GetInstance()->SetHintReceiver(nullptr, nullptr);
    thePage->DestroyWindow();
    thePage = nullptr;
    CKestrovaCmdHandler::GetInstance()->opman->ClearOperations();
}

class OperationsTreeCommand : public CRhinoCommand {
public:
    ON_UUID CommandUUID() override { return ON_UuidFromString("8D2F6A41-3C5B-4E7D-9F10-2A4B6C8DAE01"); }
    const wchar_t* EnglishCommandName() override { return L"TestOperationsTree"; }
    result RunCommand(const CRhinoCommandContext&) override
    {
        const ScriptLine line = RhinoScriptCommandLine(EnglishCommandName());
        // Word 0 is the command's name; a missing verb becomes empty text and ends in the usage
        // line.
        const std::wstring verb = line.words.size() > 1 ? line.words[1] : L"";
        // A second open is refused while a page exists, as it would overwrite the only pointer to
        // it.
        if (verb == L"open" && thePage == nullptr) {
            Open();
        } else if (verb == L"report" && thePage != nullptr) {
            Report();
        } else if (verb == L"close" && thePage != nullptr) {
            Close();
        } else {
            RhinoApp().Print(L"usage: TestOperationsTree open|report|close\n");
            return failure;
        }
        return success;
    }
};

// The one static instance is what makes the command known to Rhino.
OperationsTreeCommand theOperationsTreeCommand;

} // namespace
