// The plug-in itself (its object, command, exports and load) with probe
// commands, so that host scripts can save, open and reopen documents with
// projects in them and read back what the plug-in made of them. The host
// loads it under the plug-in's own id, as it loads Kestrova.rhp.
//
//   DocCommand setup|relief|puff   the browser's buttons: SetupWorkspace, CreateRelief, CreatePuff
//   DocProbe hints                 from now on prints the broadcasts the document tests look at:
//                                  "hint 6", "hint 2014 TYPE NAME", "hint 2016", and after each broadcast
//                                  "computed NAME" for every operation computed since the last such line
//   DocProbe ops                   "op: TYPE NAME computed C" per listed operation, then "units: U"
//                                  (0 inches, 1 millimetres) and "operations: N"
//   DocProbe grids                 "grid NAME NX x NY nonzero K hash H" per workspace with a grid: H hashes the
//                                  nodes' heights as float32 bit patterns, K counts the heights not 0
//   DocProbe tree                  "tree projects|vectors: NAME image I" per item of the browser's trees
//   DocProbe icons                 "icon NAME X Y" per item of the Projects tree: the middle of the row its
//                                  picture stands on, 10 pixels left of its label, in the tree's coordinates
//   DocProbe regen 0|1             the regenerate-on-load setting
//   DocProbe draws                 "draws NAME N" per open view (its redraws so far), then "sent vertices V normals N
//                                  colours C indices I nodes G lattice L": how often each array of the display mesh
//                                  went to OpenGL so far (display/DisplayMeshBuffers.h)
//   DocProbe share N               the memory share setting, in percent of the machine's memory
//   DocProbe cut NAME              the Projects tree's Cut on the item NAME, made the caret, as its menu gives it
//   DocProbe pick N [ctrl]         item N (counted from 0, modulo their number) of the Projects tree in visible
//                                  order, the root first, clicked as the mouse clicks it (with Ctrl held: added to
//                                  the selection); the tree takes the keyboard's focus
//   DocProbe drag N M|outside      item N of the Projects tree (counted as pick counts them) dragged onto item M, or
//                                  out of the tree, by the mouse as the script's drag line drags
//   DocProbe rename TEXT           the Projects tree's caret renamed TEXT through its label, as typed and ended
//   DocProbe menu TEXT             the command TEXT of the menu a right click on the Projects tree's caret gives,
//                                  chosen once the probe's line has ended, as a tracked menu hands it to the
//                                  browser; "menu: none" when that menu has no such command
//   DocProbe undo 0|1              the document's undo recording off or on
//   DocProbe doc                   "doc: objects N deleted D undo U keeps K": the document's table, its deleted
//                                  objects, its undo records and the bytes its deleted objects hold
//   DocProbe held                  "held: B kept: K": the bytes the memory ledger counts as held, all holders
//                                  together, and of them what is kept for Undo
//   DocProbe heap                  "heap: B resident: R": the bytes the process holds allocated now (the
//                                  sanitizer's count of live allocations when it runs under one, whose
//                                  quarantine would hide frees from the resident size; else the C library's),
//                                  and its resident size
//   DocProbe mark                  starts a measure: the peak resident size is reset to the resident size now
//   DocProbe since                 "since: seconds S cpu C growth G": the time since the mark, the processor time
//                                  the process spent since (all its threads), and how far the peak resident
//                                  size rose above the resident size at the mark, in bytes
//   DocProbe xforms                "xform NAME WIDTH HEIGHT M00 ... M33" per open view: its size and its
//                                  world-to-screen transform by rows
//   DocProbe selected              "selected: NAME NAME ..." the Projects tree's selected items in visible order, the
//                                  caret's name followed by "*"
//   DocProbe menus                 from now on prints "menu: ITEM, ITEM (grey), ..." for every pop-up menu tracked,
//                                  before the script's `menu` line (when one follows) chooses from it
//   DocProbe reports               "reports: L/S/A | ..." the model's selection reports (curves, surfaces,
//                                  others) then its copy reports, each list as its objects' names, every
//                                  entry read through its object
//
// NAME is the operation's name as its tree shows it: a workspace's own, otherwise its block's.

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "kernel/foundation/memory_budget.h"
#include "kernel/foundation/ring.h"
#include "kernel/heightgrid/gbuff.h"
#include "platform/mfc/dialog_lines.h"
#include "platform/rhino/CRhinoScript.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/rhino/RhinoScriptWords.h"
#include "platform/rhino/rhinoSdk.h"
#include "database/MDataBase.h"
#include "database/MGraphic.h"
#include "display/DisplayMeshBuffers.h"
#include "framework/KdrDoc.h"
#include "plugin/BrowserControlBar.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "project/ROpman.h"
#include "project/Rop.h"
#include "view_xforms.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's count of the bytes its allocator holds for the program (g++ ships no header declaring it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

void Print(const std::string& line) { RhinoApp().Print("%s\n", line.c_str()); }

std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; text != nullptr && *text != L'\0'; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

std::string NameOf(const Rop& op)
{
    if (op.relief != nullptr) return Narrow(op.relief->name);
    if (op.rasVec != nullptr) return Narrow(op.rasVec->name);
    if (op.sweep != nullptr) return Narrow(op.sweep->name);
    if (op.puff != nullptr) return Narrow(op.puff->name);
    return Narrow(op.name);
}

template <class Fn>
void ForEachOperation(Fn fn)
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    Ring* list = handler != nullptr ? handler->GetOperationList() : nullptr;
    if (list == nullptr) return;
    LSTForEachNode(list->head, [&fn](RNode* node) {
        if (Rop* op = RopFromNode(node)) fn(*op);
    });
}

// The names of the list's model objects, space between, each read through the object itself ("?" for an entry
// that is no named model object).
std::string NamesOf(const CObList* list)
{
    std::string text;
    for (POSITION at = list != nullptr ? list->GetHeadPosition() : nullptr; at != nullptr;) {
        const auto* graphic = dynamic_cast<const MGraphic*>(list->GetNext(at));
        text += (text.empty() ? "" : " ") +
                (graphic != nullptr ? Narrow(graphic->GetName().GetString()) : std::string("?"));
    }
    return text;
}

// The operations already reported as computed; forgotten when the trees are rebuilt.
std::set<const Rop*> reported;

void PrintHint(void*, void*, int hint, void* object)
{
    if (hint == HINT_REBUILD_TREES) {
        reported.clear();
        Print("hint 6");
    } else if (hint == HINT_OPERATION_READ && object != nullptr) {
        const Rop& op = *static_cast<const Rop*>(object);
        reported.erase(&op);
        Print("hint 2014 " + std::to_string(op.type) + " " + NameOf(op));
    } else if (hint == HINT_DOCUMENT_OPENED) {
        Print("hint 2016");
    }
    ForEachOperation([](const Rop& op) {
        if (op.computed != 0 && reported.insert(&op).second) Print("computed " + NameOf(op));
    });
}

uint32_t HashGrid(const GBuff& grid, int* nonzero)
{
    // FNV-1a over the float32 bit patterns, node by node.
    uint32_t hash = 2166136261u;
    *nonzero = 0;
    const int count = grid.nx * grid.ny;
    for (int k = 0; k < count; ++k) {
        uint32_t bits = 0;
        std::memcpy(&bits, &grid.heights[k], sizeof bits);
        if (grid.heights[k] != 0.0f) ++*nonzero;
        for (int b = 0; b < 4; ++b) {
            hash ^= (bits >> (8 * b)) & 0xFF;
            hash *= 16777619u;
        }
    }
    return hash;
}

void PrintTree(const char* label, CTreeCtrl& tree)
{
    for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextVisibleItem(item)) {
        tree.Expand(item, TVE_EXPAND);
        int image = 0, selected = 0;
        tree.GetItemImage(item, image, selected);
        Print(std::string("tree ") + label + ": " + Narrow(tree.GetItemText(item).GetString()) + " image " +
              std::to_string(image));
    }
}

// The tree's items as a user sees them, top to bottom.
std::vector<HTREEITEM> VisibleItems(CTreeCtrl& tree)
{
    std::vector<HTREEITEM> items;
    for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextVisibleItem(item))
        items.push_back(item);
    return items;
}

// The bytes the process holds allocated now.
size_t HeldBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// The process's resident size in bytes (0 when it cannot be read).
size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The peak resident size of the process in bytes, as the kernel keeps it since its last reset (0 when it cannot
// be read).
size_t PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

// Where `DocProbe mark` started a measure.
struct Mark {
    std::chrono::steady_clock::time_point time;
    double cpu = 0;
    size_t resident = 0;
} mark;

// The processor time the process has spent, in seconds: its threads' user and system time.
double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The chooser the script gave the tracked pop-ups before `DocProbe menus`.
PopupMenuChooserFn scriptChooser = nullptr;

UINT PrintMenuThenChoose(HMENU menu, HWND owner, BOOL notify, void* context)
{
    std::string items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        const bool grey = (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0;
        items += (items.empty() ? "" : ", ") + Narrow(text) + (grey ? " (grey)" : "");
    }
    Print("menu: " + items);
    return scriptChooser != nullptr ? scriptChooser(menu, owner, notify, context) : 0;
}

CRhinoCommand::result DocCommand(const ScriptLine& line, CRhinoDoc&, std::wstring* reason)
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    const std::wstring what = line.words.size() == 2 ? line.words[1] : L"";
    if (handler == nullptr) {
        *reason = L"DocCommand: no command handler";
        return CRhinoCommand::failure;
    }
    if (what == L"setup")
        handler->SetupWorkspace();
    else if (what == L"relief")
        handler->CreateRelief();
    else if (what == L"puff")
        handler->CreatePuff();
    else {
        *reason = L"DocCommand setup|relief|puff";
        return CRhinoCommand::failure;
    }
    return CRhinoCommand::success;
}

CRhinoCommand::result DocProbe(const ScriptLine& line, CRhinoDoc&, std::wstring* reason)
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    const std::wstring what = line.words.size() >= 2 ? line.words[1] : L"";
    if (what == L"hints") {
        CKdrDoc::GetInstance()->SetHintReceiver(PrintHint, nullptr);
        return CRhinoCommand::success;
    }
    if (what == L"ops") {
        int count = 0;
        ForEachOperation([&count](const Rop& op) {
            ++count;
            Print("op: " + std::to_string(op.type) + " " + NameOf(op) + " computed " + std::to_string(op.computed));
        });
        Print("units: " + std::to_string(handler != nullptr ? handler->modelUnits : -1));
        Print("operations: " + std::to_string(count));
        return CRhinoCommand::success;
    }
    if (what == L"grids") {
        ForEachOperation([](const Rop& op) {
            if (op.type != ROP_WORKSPACE || op.grid == nullptr || op.grid->heights == nullptr) return;
            int nonzero = 0;
            const uint32_t hash = HashGrid(*op.grid, &nonzero);
            Print("grid " + NameOf(op) + " " + std::to_string(op.grid->nx) + " x " + std::to_string(op.grid->ny) +
                  " nonzero " + std::to_string(nonzero) + " hash " + std::to_string(hash));
        });
        return CRhinoCommand::success;
    }
    if (what == L"tree") {
        CBrowserControlBarDlg* dialog = CKestrovaPlugIn::GetInstance().GetBrowserDlg();
        if (dialog == nullptr) {
            Print("tree: no browser");
            return CRhinoCommand::success;
        }
        PrintTree("projects", dialog->projects.tree);
        PrintTree("vectors", dialog->vectors.tree);
        return CRhinoCommand::success;
    }
    if (what == L"icons") {
        CBrowserControlBarDlg* dialog = CKestrovaPlugIn::GetInstance().GetBrowserDlg();
        if (dialog == nullptr) return CRhinoCommand::success;
        CTreeCtrl& tree = dialog->projects.tree;
        for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextVisibleItem(item)) {
            CRect label;
            if (!tree.GetItemRect(item, &label, TRUE)) continue;
            Print("icon " + Narrow(tree.GetItemText(item).GetString()) + " " + std::to_string(label.left - 10) + " " +
                  std::to_string((label.top + label.bottom) / 2));
        }
        return CRhinoCommand::success;
    }
    if (what == L"draws") {
        for (CRhinoView* view : CRhinoView::OpenViews())
            Print("draws " + Narrow(view->Name()) + " " + std::to_string(view->RedrawCount()));
        const CDisplayMeshBuffers::Sent& sent = CDisplayMeshBuffers::Instance().SentSoFar();
        Print("sent vertices " + std::to_string(sent.vertices) + " normals " + std::to_string(sent.normals) +
              " colours " + std::to_string(sent.colours) + " indices " + std::to_string(sent.indices) + " nodes " +
              std::to_string(sent.gridNodes) + " lattice " + std::to_string(sent.lattice));
        return CRhinoCommand::success;
    }
    if (what == L"regen" && line.words.size() == 3 && handler != nullptr) {
        handler->regenOnLoad = line.words[2] == L"1" ? 1 : 0;
        return CRhinoCommand::success;
    }
    if (what == L"share" && line.words.size() == 3 && handler != nullptr) {
        handler->memoryShare = std::stoi(line.words[2]);
        KRTSetMemoryShare(handler->memoryShare);
        return CRhinoCommand::success;
    }
    if (what == L"cut" && line.words.size() == 3) {
        CBrowserControlBarDlg* dialog = CKestrovaPlugIn::GetInstance().GetBrowserDlg();
        CTreeCtrl* tree = dialog != nullptr ? &dialog->projects.tree : nullptr;
        HTREEITEM item = tree != nullptr ? tree->GetRootItem() : nullptr;
        while (item != nullptr && std::wstring(tree->GetItemText(item).GetString()) != line.words[2])
            item = tree->GetNextVisibleItem(item);
        if (item == nullptr) {
            *reason = L"DocProbe cut: no such item";
            return CRhinoCommand::failure;
        }
        tree->SelectItem(item);
        dialog->projects.RunCommand(COperationTreePage::cmdCut);
        return CRhinoCommand::success;
    }
    if (what == L"pick" && line.words.size() >= 3) {
        CBrowserControlBarDlg* dialog = CKestrovaPlugIn::GetInstance().GetBrowserDlg();
        if (dialog == nullptr) return CRhinoCommand::success;
        CRopsTreeCtrlEx& tree = dialog->projects.tree;
        const std::vector<HTREEITEM> items = VisibleItems(tree);
        if (items.empty()) return CRhinoCommand::success;
        HTREEITEM item = items[std::stoul(line.words[2]) % items.size()];
        const bool ctrl = line.words.size() >= 4 && line.words[3] == L"ctrl";
        tree.SetFocus();
        tree.ClickSelect(item, ctrl ? MK_CONTROL : 0, CPoint(0, 0));
        return CRhinoCommand::success;
    }
    if (what == L"drag" && line.words.size() == 4) {
        CBrowserControlBarDlg* dialog = CKestrovaPlugIn::GetInstance().GetBrowserDlg();
        if (dialog == nullptr) return CRhinoCommand::success;
        CRopsTreeCtrlEx& tree = dialog->projects.tree;
        const std::vector<HTREEITEM> items = VisibleItems(tree);
        // An item's path as the drag line names it: its label and its parents' from the root.
        const auto path = [&tree](HTREEITEM item) {
            std::wstring text;
            for (HTREEITEM up = item; up != nullptr; up = tree.GetParentItem(up))
                text = std::wstring(tree.GetItemText(up).GetString()) + (text.empty() ? L"" : L"/") + text;
            return text;
        };
        if (items.empty()) return CRhinoCommand::success;
        ScriptLine drag;
        drag.words = {L"drag", L"6001", path(items[std::stoul(line.words[2]) % items.size()])};
        drag.words.push_back(line.words[3] == L"outside" ? L"outside" : path(items[std::stoul(line.words[3]) % items.size()]));
        if (!ScriptRunDialogLine(drag, reason)) return CRhinoCommand::failure;
        return CRhinoCommand::success;
    }
    if (what == L"rename" && line.words.size() == 3) {
        CBrowserControlBarDlg* dialog = CKestrovaPlugIn::GetInstance().GetBrowserDlg();
        if (dialog == nullptr) return CRhinoCommand::success;
        CRopsTreeCtrlEx& tree = dialog->projects.tree;
        CEdit* edit = tree.GetSelectedItem() != nullptr ? tree.EditLabel(tree.GetSelectedItem()) : nullptr;
        if (edit == nullptr) {
            Print("rename: none");
            return CRhinoCommand::success;
        }
        edit->SetWindowText(line.words[2].c_str());
        tree.EndEditLabelNow(FALSE);
        return CRhinoCommand::success;
    }
    if (what == L"menu" && line.words.size() >= 3) {
        CBrowserControlBarDlg* dialog = CKestrovaPlugIn::GetInstance().GetBrowserDlg();
        if (dialog == nullptr) return CRhinoCommand::success;
        HMENU menu = dialog->projects.MenuFor(dialog->projects.tree.GetSelectedItem());
        UINT chosen = 0;
        for (int i = 0; menu != nullptr && i < GetMenuItemCount(menu) && chosen == 0; ++i) {
            wchar_t text[128] = {};
            GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
            const bool grey = (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0;
            if (!grey && line.words[2] == text) chosen = GetMenuItemID(menu, i);
        }
        if (menu != nullptr) DestroyMenu(menu);
        CWnd* owner = COperationTreePage::MenuOwnerOf(&dialog->projects);
        if (chosen == 0 || owner == nullptr) {
            Print("menu: none");
            return CRhinoCommand::success;
        }
        ::PostMessageW(owner->GetSafeHwnd(), WM_COMMAND, chosen, 0);
        return CRhinoCommand::success;
    }
    if (what == L"undo" && line.words.size() == 3) {
        RhinoApp().ActiveDoc()->EnableUndoRecording(line.words[2] == L"1");
        return CRhinoCommand::success;
    }
    if (what == L"doc") {
        CRhinoDoc* doc = RhinoApp().ActiveDoc();
        int deleted = 0;
        for (const CRhinoObject* object : doc->Objects()) deleted += object->IsDeleted() ? 1 : 0;
        Print("doc: objects " + std::to_string(doc->Objects().size()) + " deleted " + std::to_string(deleted) +
              " undo " + std::to_string(doc->UndoRecordCount()) + " keeps " +
              std::to_string(doc->SizeOfDeletedObjects()));
        return CRhinoCommand::success;
    }
    if (what == L"held") {
        Print("held: " + std::to_string(KRTHeldMemory(nullptr)) + " kept: " + std::to_string(KRTKeptMemory()));
        return CRhinoCommand::success;
    }
    if (what == L"heap") {
        Print("heap: " + std::to_string(HeldBytes()) + " resident: " + std::to_string(ResidentBytes()));
        return CRhinoCommand::success;
    }
    if (what == L"mark") {
        // Writing 5 there makes the kernel start the peak afresh from the resident size.
        std::ofstream("/proc/self/clear_refs") << "5";
        mark.resident = ResidentBytes();
        mark.time = std::chrono::steady_clock::now();
        mark.cpu = ProcessCpuSeconds();
        return CRhinoCommand::success;
    }
    if (what == L"since") {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - mark.time).count();
        const size_t peak = PeakResidentBytes();
        Print("since: seconds " + std::to_string(seconds) + " cpu " + std::to_string(ProcessCpuSeconds() - mark.cpu) +
              " growth " +
              std::to_string(peak > mark.resident ? peak - mark.resident : 0));
        return CRhinoCommand::success;
    }
    if (what == L"xforms") {
        std::wstring failed;
        if (kestrova_test::PrintViewXforms(&failed)) return CRhinoCommand::success;
        *reason = L"DocProbe xforms: no screen transform for the view " + failed;
        return CRhinoCommand::failure;
    }
    if (what == L"selected") {
        CBrowserControlBarDlg* dialog = CKestrovaPlugIn::GetInstance().GetBrowserDlg();
        if (dialog == nullptr) return CRhinoCommand::success;
        CTreeCtrl& tree = dialog->projects.tree;
        std::string names;
        for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextVisibleItem(item))
            if ((tree.GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0)
                names += " " + Narrow(tree.GetItemText(item).GetString()) + (item == tree.GetSelectedItem() ? "*" : "");
        Print("selected:" + names);
        return CRhinoCommand::success;
    }
    if (what == L"menus") {
        const PopupMenuChooserFn previous = SetPopupMenuChooser(PrintMenuThenChoose, nullptr);
        if (previous != PrintMenuThenChoose) scriptChooser = previous;
        return CRhinoCommand::success;
    }
    if (what == L"reports" && handler != nullptr && handler->GetModelDataBase() != nullptr) {
        const MDataBase& db = *handler->GetModelDataBase();
        std::string text;
        for (const SelectionChange* report :
             {&db.m_curveSelectionChange, &db.m_surfaceSelectionChange, &db.m_otherSelectionChange,
              &db.m_curveCopyReport, &db.m_surfaceCopyReport, &db.m_otherCopyReport})
            text += (text.empty() ? "" : " | ") + NamesOf(report->left) + "/" + NamesOf(report->stayed) + "/" +
                    NamesOf(report->added);
        Print("reports: " + text);
        return CRhinoCommand::success;
    }
    *reason = L"DocProbe hints|ops|grids|tree|icons|draws|regen 0|1|share N|cut NAME|pick N [ctrl]|drag N M|outside|"
              L"rename TEXT|menu TEXT|undo 0|1|doc|heap|mark|since|xforms|selected|menus|reports";
    return CRhinoCommand::failure;
}

CRhinoScriptedCommand theCommands[] = {
    {L"DocCommand", "7C2E4A10-3B5D-4F60-9A21-582000000001", DocCommand},
    {L"DocProbe", "7C2E4A10-3B5D-4F60-9A21-582000000002", DocProbe},
};

} // namespace

// The plug-in object is the library's own: this probe is the plug-in with two commands more.
CKestrovaPlugIn& ThePlugInOfTheProbe() { return CKestrovaPlugIn::GetInstance(); }
