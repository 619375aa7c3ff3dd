// The command handler's operation commands in the sheet test plug-in, called
// as the browser's buttons call them, and probes of what they opened.
//
//   KesCommand setup|relief|vectors|sweep|puff|ensure
//                                       SetupWorkspace, CreateRelief, CreateVectors, CreateSweep, CreatePuff,
//                                       EnsureProject ("ensure: N")
//   KesCommand prefs|web|export         EditPreferences, OpenWebSite, ExportToRhino ("export: N")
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
//
// Each broadcast prints "hint N"; hint 2011 with a new operation lists it, as the browser does.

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
#include "platform/rhino/CRhinoScript.h"
#include "platform/rhino/rhinoSdk.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/OperationRequest.h"
#include "project/ROpman.h"
#include "project/Rop.h"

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
    } else if (what == L"export") {
        Print("export: " + std::to_string(handler->ExportToRhino()));
    } else if (what == L"decimate" && !arg.empty()) {
        handler->decimateCheck = std::stoi(arg);
    } else if (what == L"single" && !arg.empty()) {
        handler->meshSingle = std::stoi(arg);
    } else if (what == L"web") {
        handler->OpenWebSite();
    } else if (what == L"current" && !arg.empty()) {
        handler->SetCurrentOperation(arg == L"none" ? nullptr : OperationAt(std::stoi(arg)));
    } else {
        *reason = L"KesCommand setup|relief|vectors|sweep|puff|ensure|prefs|web|export|decimate|single|edit I|none|odd|current I|none";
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
    if (what == L"model") {
        // How many curves and surfaces the handler's model database holds.
        CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
        MDataBase* db = handler != nullptr ? handler->GetModelDataBase() : nullptr;
        if (db == nullptr) return true;
        Print("model: curves " + std::to_string(db->m_curveList.GetCount()) + " surfaces " +
              std::to_string(db->m_surfaceList.GetCount()));
        return true;
    }
    *reason = L"kesprobe sheets|ops|doc|model";
    return false;
}

struct OperationVerbs {
    OperationVerbs() { ScriptAddVerb(L"kesprobe", KesProbe, false); }
} theOperationVerbs;

CRhinoScriptedCommand theKesCommand(L"KesCommand", "5A0C3E71-2B94-4D6A-8F13-550000000001", KesCommand);

} // namespace
