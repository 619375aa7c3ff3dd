// The command handler's operation commands in the sheet test plug-in, called
// as the browser's buttons call them, and probes of what they opened.
//
//   KesCommand setup|relief|vectors|sweep|puff|ensure
//                                       SetupWorkspace, CreateRelief, CreateVectors, CreateSweep, CreatePuff,
//                                       EnsureProject ("ensure: N")
//   KesCommand prefs|web|export         EditPreferences, OpenWebSite, ExportToRhino ("export: N")
//   KesCommand export held              ExportToRhino with its worker held in its first progress step that
//                                       reaches the dialog's bar: while it waits there, the interface thread
//                                       takes the script's next line when it is a dialog line and handles
//                                       all input queued, then lets the worker go on. A dialog line after
//                                       the command is thus always handled before the export can end.
//   KesCommand load                     LoadHostObjects
//   KesCommand decimate|single 0|1      the decimation and single-mesh settings
//   KesCommand edit I|none|odd          EditOperation on operation I of the list, on a null pointer, or on an
//                                       unlisted operation of type 6
//   KesCommand current I|none           SetCurrentOperation
//   kesprobe sheets                     one line per open operation sheet:
//                                       sheet: CLASS "TITLE" help H kind K name "NAME" block new|own|none
//                                       edits I|none ok "TEXT" apply shown|gone
//   kesprobe doc                        "mesh: V F area A" (faces' plan area) or "curve:" per document object
//   kesprobe ops                        "op: I type T computed C name "NAME"" per operation, then
//                                       "current: I,J|-" and "running: F"
//   kesprobe selectmesh I               selects the document's I-th mesh (in the order added) and nothing else
//   kesprobe watch                      from now on an event watcher prints "added: mesh|curve|other" for
//                                       each object added to the document
//   kesprobe grid I                     "grid: I nodes N raised R top Z": operation I's grid, its nodes above
//                                       0 and its highest height
//
// Each broadcast prints "hint N"; hint 2011 with a new operation lists it, as the browser does.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "MFCExtensions/CKesPropertySheetModeless.h"
#include "database/MDataBase.h"
#include "dialogs/KestrovaSetup.h"
#include "dialogs/PuffParamSheet.h"
#include "dialogs/ReliefParamSheet.h"
#include "dialogs/SweptVolumeSheet.h"
#include "dialogs/VectorParamSheet.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/run_state.h"
#include "kernel/heightgrid/gbuff.h"
#include "platform/mfc/CObList.h"
#include "platform/mfc/dialog_lines.h"
#include "platform/rhino/CRhinoEventWatcher.h"
#include "platform/rhino/CRhinoScript.h"
#include "platform/rhino/rhinoSdk.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/OperationRequest.h"
#include "project/ROpman.h"
#include "project/Rop.h"
#include "resources/dialog_templates.h"

namespace {

std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; text != nullptr && *text != L'\0'; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

void Print(const std::string& line) { RhinoApp().Print("%s\n", line.c_str()); }

void ListOperation(void*, void*, int hint, void* object)
{
    Print("hint " + std::to_string(hint));
    if (hint != 2011 || object == nullptr) return;
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    Rop* rop = static_cast<Rop*>(object);
    if (handler != nullptr && handler->opman != nullptr && !handler->opman->ContainsOperation(rop))
        handler->opman->AddOperation(rop);
}

CKestrovaCmdHandler* Handler()
{
    CKdrDoc::GetInstance()->SetHintReceiver(ListOperation, nullptr);
    return CKestrovaCmdHandler::GetInstance();
}

// Index of `op` in the manager's list; -1 when absent.
int IndexOf(const Rop* op)
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    Ring* list = handler != nullptr ? handler->GetOperationList() : nullptr;
    if (list == nullptr || op == nullptr) return -1;
    RNode* node = list->head;
    for (int i = 0, n = LSTCount(list); i < n; ++i, node = node->next)
        if (RopFromNode(node) == op) return i;
    return -1;
}

Rop* OperationAt(int index)
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    Ring* list = handler != nullptr ? handler->GetOperationList() : nullptr;
    if (list == nullptr || index < 0 || index >= LSTCount(list)) return nullptr;
    RNode* node = list->head;
    for (int i = 0; i < index; ++i) node = node->next;
    return RopFromNode(node);
}

// ---- The export's worker held at a known point ----
//
// The worker advances the dialog's bar by sending it PBM_STEPIT, and waits in the send until the interface thread
// has handled it. A bar made while the hold is armed is subclassed; its first step is where the worker is held.
// The modal loop takes the line after the export command either before that step (the worker has not passed it)
// or, at the latest, the held step takes it; its input is handled before the step returns. An export not
// aborted before its loop starts steps the bar fifteen times or more, so it cannot end without passing the held
// step: an Abort or a close always lands while the export still runs, however quickly the rest would go.

struct ExportHold {
    HHOOK hook = nullptr;           // the creation hook, while armed
    HWND bar = nullptr;             // the export dialog's bar, once made
    WNDPROC barProcedure = nullptr; // the bar's own procedure
    bool held = false;              // the first step came
};
ExportHold theHold;

LRESULT HeldBarProcedure(HWND bar, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == PBM_STEPIT && !theHold.held) {
        theHold.held = true;
        // The modal loop may have taken the line already, its input still queued: that input is handled here
        // too, before the worker goes on.
        ScriptTakeAnswer();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!AfxPreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
    return CallWindowProcW(theHold.barProcedure, bar, message, wParam, lParam);
}

LRESULT HoldCreationHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && theHold.bar == nullptr) {
        const CREATESTRUCTW* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam)->lpcs;
        if (create != nullptr && create->lpszClass != nullptr && std::wcscmp(create->lpszClass, PROGRESS_CLASS) == 0 &&
            create->hMenu == reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_PROGRESS_BAR))) {
            theHold.bar = reinterpret_cast<HWND>(wParam);
            theHold.barProcedure = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(theHold.bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HeldBarProcedure)));
        }
    }
    return CallNextHookEx(theHold.hook, code, wParam, lParam);
}

// ExportToRhino with the hold armed for its dialog's bar.
int HeldExport(CKestrovaCmdHandler& handler)
{
    theHold = ExportHold{};
    theHold.hook = SetWindowsHookExW(WH_CBT, &HoldCreationHook, nullptr, 0);
    const int result = handler.ExportToRhino();
    UnhookWindowsHookEx(theHold.hook);
    theHold = ExportHold{};
    return result;
}

CRhinoCommand::result KesCommand(const ScriptLine& line, CRhinoDoc&, std::wstring* reason)
{
    CKestrovaCmdHandler* handler = Handler();
    if (handler == nullptr) return CRhinoCommand::failure;
    const std::wstring what = line.words.size() >= 2 ? line.words[1] : L"";
    const std::wstring arg = line.words.size() >= 3 ? line.words[2] : L"";
    if (what == L"setup") {
        handler->SetupWorkspace();
    } else if (what == L"relief") {
        handler->CreateRelief();
    } else if (what == L"vectors") {
        handler->CreateVectors();
    } else if (what == L"sweep") {
        handler->CreateSweep();
    } else if (what == L"puff") {
        handler->CreatePuff();
    } else if (what == L"ensure") {
        Print("ensure: " + std::to_string(handler->EnsureProject()));
    } else if (what == L"edit" && arg == L"none") {
        handler->EditOperation(nullptr);
        Rop* none = nullptr;
        handler->EditOperation(&none);
    } else if (what == L"edit" && arg == L"odd") {
        Rop* odd = nullptr;
        if (Rop::Create(6, L"Odd", nullptr, nullptr, nullptr, nullptr, nullptr, &odd) != 0) return CRhinoCommand::failure;
        handler->EditOperation(&odd);
        odd->FreeData();
        std::free(odd);
    } else if (what == L"edit" && !arg.empty()) {
        Rop* op = OperationAt(std::stoi(arg));
        if (op == nullptr) {
            *reason = L"KesCommand edit: no operation " + arg;
            return CRhinoCommand::failure;
        }
        handler->EditOperation(&op);
    } else if (what == L"prefs") {
        handler->EditPreferences();
    } else if (what == L"export" && arg == L"held") {
        Print("export: " + std::to_string(HeldExport(*handler)));
    } else if (what == L"export") {
        Print("export: " + std::to_string(handler->ExportToRhino()));
    } else if (what == L"load") {
        CMObList made;
        handler->LoadHostObjects(&made);
    } else if (what == L"decimate" && !arg.empty()) {
        handler->decimateCheck = std::stoi(arg);
    } else if (what == L"single" && !arg.empty()) {
        handler->meshSingle = std::stoi(arg);
    } else if (what == L"web") {
        handler->OpenWebSite();
    } else if (what == L"current" && !arg.empty()) {
        handler->SetCurrentOperation(arg == L"none" ? nullptr : OperationAt(std::stoi(arg)));
    } else {
        *reason =
            L"KesCommand setup|relief|vectors|sweep|puff|ensure|prefs|web|export [held]|load|decimate|single|edit "
            L"I|none|odd|current I|none";
        return CRhinoCommand::failure;
    }
    return CRhinoCommand::success;
}

const char* BlockOf(const OperationRequest& request)
{
    void* block = nullptr;
    switch (request.kind) {
    case ROP_WORKSPACE: block = request.workspace; break;
    case ROP_RELIEF: block = request.relief; break;
    case ROP_RASTER_TO_VECTOR: block = request.rasVec; break;
    case ROP_SWEEP: block = request.sweep; break;
    case ROP_PUFF: block = request.puff; break;
    default: break;
    }
    if (block == nullptr) return "none";
    const Rop* edited = OperationRequestEdited(&request);
    if (edited == nullptr) return "new";
    const void* own = nullptr;
    switch (edited->type) {
    case ROP_WORKSPACE: own = edited->workspace; break;
    case ROP_RELIEF: own = edited->relief; break;
    case ROP_RASTER_TO_VECTOR: own = edited->rasVec; break;
    case ROP_SWEEP: own = edited->sweep; break;
    case ROP_PUFF: own = edited->puff; break;
    default: break;
    }
    return own == block ? "own" : "other";
}

std::string TextOf(HWND window)
{
    if (window == nullptr) return "";
    wchar_t text[300] = {};
    ::GetWindowTextW(window, text, 300);
    return Narrow(text);
}

BOOL PrintSheet(HWND window, LPARAM)
{
    auto* sheet = dynamic_cast<CKesPropertySheetModeless*>(CWnd::FromHandlePermanent(window));
    if (sheet == nullptr) return TRUE;
    // The sheet's own class, by type: not every sheet names its run-time class.
    const char* kind = dynamic_cast<CWorkSpaceParamsSheet*>(sheet)  ? "CWorkSpaceParamsSheet"
                       : dynamic_cast<CReliefParamSheet*>(sheet)    ? "CReliefParamSheet"
                       : dynamic_cast<CVectorParamSheet*>(sheet)    ? "CVectorParamSheet"
                       : dynamic_cast<CSweptVolumeParams*>(sheet)   ? "CSweptVolumeParams"
                       : dynamic_cast<CPuffParamSheet*>(sheet)      ? "CPuffParamSheet"
                                                                    : sheet->GetRuntimeClass()->m_lpszClassName;
    std::string line = std::string("sheet: ") + kind + " \"" + TextOf(window) +
                       "\" help " + std::to_string(sheet->GetHelpId());
    if (const OperationRequest* request = sheet->GetRequest()) {
        const int edits = IndexOf(OperationRequestEdited(request));
        line += " kind " + std::to_string(request->kind) + " name \"" + Narrow(request->name) + "\" block " +
                BlockOf(*request) + " edits " + (edits >= 0 ? std::to_string(edits) : std::string("none"));
    } else {
        line += " request none";
    }
    line += " ok \"" + TextOf(::GetDlgItem(window, IDOK)) + "\" apply " +
            (::GetDlgItem(window, ID_APPLY_NOW) != nullptr ? "shown" : "gone");
    Print(line);
    return TRUE;
}

// Prints each object added to the document, whoever adds it.
class AddedObjectWatcher : public CRhinoEventWatcher {
public:
    void OnAddObject(CRhinoDoc&, CRhinoObject& object) override
    {
        const char* kind = dynamic_cast<const CRhinoMeshObject*>(&object) != nullptr    ? "mesh"
                           : dynamic_cast<const CRhinoCurveObject*>(&object) != nullptr ? "curve"
                                                                                        : "other";
        Print(std::string("added: ") + kind);
    }
};

bool KesProbe(const ScriptLine& line, std::wstring* reason)
{
    const std::wstring what = line.words.size() >= 2 ? line.words[1] : L"";
    if (what == L"sheets") {
        EnumWindows(PrintSheet, 0);
        return true;
    }
    if (what == L"ops") {
        CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
        Ring* list = handler != nullptr ? handler->GetOperationList() : nullptr;
        for (int i = 0; list != nullptr && i < LSTCount(list); ++i) {
            const Rop* op = OperationAt(i);
            Print("op: " + std::to_string(i) + " type " + std::to_string(op->type) + " computed " +
                  std::to_string(op->computed) + " name \"" + Narrow(op->name) + "\"");
        }
        std::string current;
        Ring* ops = handler != nullptr ? handler->GetCurrentOperations() : nullptr;
        for (int i = 0; ops != nullptr && i < LSTCount(ops); ++i)
            current += (current.empty() ? "" : ",") + std::to_string(IndexOf(*static_cast<Rop**>(LSTGetAt(ops, i))));
        Print("current: " + (current.empty() ? std::string("-") : current));
        Print("running: " + std::to_string(KRTIsOperationRunning()));
        return true;
    }
    if (what == L"doc") {
        // The document's meshes and curves in the order added: vertices, faces and the plan area of the faces.
        CRhinoDoc* doc = RhinoApp().ActiveDoc();
        if (doc == nullptr) return true;
        CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects);
        for (CRhinoObject* object = it.First(); object != nullptr; object = it.Next()) {
            if (const auto* host = dynamic_cast<const CRhinoMeshObject*>(object)) {
                const ON_Mesh* mesh = host->Mesh();
                if (mesh == nullptr) continue;
                double area = 0.0;
                for (const ON_MeshFace& f : mesh->m_F) {
                    const int corners = f.IsTriangle() ? 3 : 4;
                    for (int c = 0; c < corners; ++c) {
                        const ON_3fPoint& p = mesh->m_V[static_cast<std::size_t>(f.vi[c])];
                        const ON_3fPoint& q = mesh->m_V[static_cast<std::size_t>(f.vi[(c + 1) % corners])];
                        area += 0.5 * (static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y);
                    }
                }
                char text[96];
                std::snprintf(text, sizeof text, "mesh: %zu %zu area %.6g", mesh->m_V.size(), mesh->m_F.size(),
                              std::fabs(area));
                Print(text);
            } else if (dynamic_cast<const CRhinoCurveObject*>(object) != nullptr) {
                Print("curve:");
            }
        }
        return true;
    }
    if (what == L"selectmesh" && line.words.size() >= 3) {
        CRhinoDoc* doc = RhinoApp().ActiveDoc();
        if (doc == nullptr) return true;
        const int wanted = std::stoi(line.words[2]);
        ON_SimpleArray<const CRhinoObject*> meshes;
        CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects);
        for (CRhinoObject* object = it.First(); object != nullptr; object = it.Next())
            if (dynamic_cast<const CRhinoMeshObject*>(object) != nullptr) meshes.Append(object);
        if (wanted < 0 || wanted >= meshes.Count()) {
            *reason = L"kesprobe selectmesh: no mesh " + line.words[2];
            return false;
        }
        doc->UnselectAll();
        ON_SimpleArray<const CRhinoObject*> one;
        one.Append(meshes[wanted]);
        doc->SelectObjects(one, true);
        return true;
    }
    if (what == L"watch") {
        static AddedObjectWatcher watcher;
        if (!watcher.IsRegistered()) watcher.Register();
        watcher.Enable(true);
        return true;
    }
    if (what == L"grid" && line.words.size() >= 3) {
        const Rop* op = OperationAt(std::stoi(line.words[2]));
        if (op == nullptr || op->grid == nullptr || op->grid->heights == nullptr) {
            *reason = L"kesprobe grid: no grid for operation " + line.words[2];
            return false;
        }
        const GBuff& grid = *op->grid;
        int raised = 0;
        float top = 0.0f;
        for (int k = 0; k < grid.nx * grid.ny; ++k) {
            if (grid.heights[k] > 0.0f) ++raised;
            top = std::max(top, grid.heights[k]);
        }
        char text[128];
        std::snprintf(text, sizeof text, "grid: %ls nodes %d raised %d top %.6g", line.words[2].c_str(),
                      grid.nx * grid.ny, raised, static_cast<double>(top));
        Print(text);
        return true;
    }
    if (what == L"model") {
        // How many curves and surfaces the handler's model database holds.
        CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
        MDataBase* db = handler != nullptr ? handler->GetModelDataBase() : nullptr;
        if (db == nullptr) return true;
        Print("model: curves " + std::to_string(db->m_curveList.GetCount()) + " surfaces " +
              std::to_string(db->m_surfaceList.GetCount()));
        return true;
    }
    *reason = L"kesprobe sheets|ops|doc|model|selectmesh I|watch|grid I";
    return false;
}

struct OperationVerbs {
    OperationVerbs() { ScriptAddVerb(L"kesprobe", KesProbe, false); }
} theOperationVerbs;

CRhinoScriptedCommand theKesCommand(L"KesCommand", "5A0C3E71-2B94-4D6A-8F13-550000000001", KesCommand);

} // namespace
