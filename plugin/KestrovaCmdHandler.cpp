/*
 * Makes the one handler on demand and answers questions about two lists: the manager's list of
 * operations and the handler's own set of current ones. That set holds bare pointers, so an
 * operation must leave it before it is freed; TakeOutProject does this for a whole project and
 * leaves the freeing to its caller. The name functions walk the manager's list afresh at each
 * call, so a name is free only as of that moment.
 */
#include "plugin/KestrovaCmdHandler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "database/MDataBase.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "plugin/BrowserControlBar.h"
#include "plugin/KestrovaPlugIn.h"
#include "project/ROpman.h"
#include "project/Rop.h"

namespace {

CKestrovaCmdHandler* instance = nullptr;

} // namespace

// ---- Singleton ----

CKestrovaCmdHandler* CKestrovaCmdHandler::GetInstance()
{
    if (instance) return instance;
    // `instance` is still null while the constructor runs: code reached from there must use the
    // pointer it is given, since GetInstance would start a second handler.
    CKestrovaCmdHandler* handler = new (std::nothrow) CKestrovaCmdHandler();
    if (!handler) return nullptr;
    // Callers rely on every part of the handler: one that came out incomplete is not handed out.
    if (!handler->opman || !handler->opman->operations || !handler->dataBase || !handler->currentOps ||
        !handler->selectedCurveRefs) {
        delete handler;
        return nullptr;
    }
    instance = handler;
    return instance;
}

void CKestrovaCmdHandler::ReleaseInstance()
{
    delete instance;
    instance = nullptr;
}

CKestrovaCmdHandler::CKestrovaCmdHandler()
    : selectedCurveRefs(nullptr), dataBase(nullptr), opman(nullptr), currentOps(nullptr)
{
    opman = new (std::nothrow) CROpman(this);
    dataBase = new (std::nothrow) MDataBase();
    // The elements are pointers to operations, not operations, which is why SetCurrentOperation
    // appends the address of its pointer.
    if (LSTCreate(static_cast<int>(sizeof(Rop*)), &currentOps) != KRT_OK) currentOps = nullptr;
    selectedCurveRefs = static_cast<RopObjectRefs*>(std::calloc(1, sizeof(RopObjectRefs)));
    SetSettingDefaults();
    // Assigned last, so this value stands whatever SetSettingDefaults does.
    baseZHeight = 0.001;
}

CKestrovaCmdHandler::~CKestrovaCmdHandler()
{
    // The spare record's list is the database's (GetSelectedCurveRefs): the database frees it.
    if (selectedCurveRefs) selectedCurveRefs->objects = nullptr;
    RopFreeObjectRefs(&selectedCurveRefs);
    delete opman;
    delete dataBase;
    LSTDestroy(&currentOps);
}

// ---- Operations ----

Ring* CKestrovaCmdHandler::GetOperationList() const { return opman ? opman->operations : nullptr; }

Rop* CKestrovaCmdHandler::GetCurrentOperation() const
{
    return currentOps && LSTCount(currentOps) == 1 ? RopFromNode(currentOps->head) : nullptr;
}

Ring* CKestrovaCmdHandler::GetCurrentOperations() const
{
    // This is the live set, not a copy: a caller that walks it must not call SetCurrentOperation
    // on the way.
    return currentOps && LSTCount(currentOps) > 0 ? currentOps : nullptr;
}

Ring* CKestrovaCmdHandler::GetCurrentOrAllOperations() const
{
    Ring* current = GetCurrentOperations();
    return current ? current : GetOperationList();
}

bool CKestrovaCmdHandler::IsCurrentOperation(const Rop* rop) const
{
    if (!currentOps) return false;
    // Only addresses are compared; `rop` itself is not read.
    return LSTFindNode(currentOps->head, [rop](RNode* node) { return RopFromNode(node) == rop; }) != nullptr;
}

int CKestrovaCmdHandler::SetCurrentOperation(Rop* rop)
{
    if (!currentOps) return KRT_ERR_NOMEM;
    const int count = LSTCount(currentOps);
    if (!rop) {
        if (count > 0) LSTClear(currentOps);
        return KRT_OK;
    }
    // With A and B current and A asked for, the count of 2 fails this test and the set is rebuilt
    // as A alone.
    if (count == 1 && RopFromNode(currentOps->head) == rop) return KRT_OK;
    LSTClear(currentOps);
    return LSTAppend(currentOps, &rop);
}

std::vector<Rop*> CKestrovaCmdHandler::TakeOutProject(Rop* workspace, const std::vector<Rop*>& underItem)
{
    std::vector<Rop*> taken = underItem;
    std::vector<Rop*> shownElsewhere;
    if (opman)
        for (Rop* member : opman->ProjectOperations(workspace))
            if (member != workspace && std::find(taken.begin(), taken.end(), member) == taken.end()) {
                // For underItem {A} and a run of workspace, A and V, only V is added: the result
                // is {A, V}, and V alone is announced to the views below.
                taken.push_back(member);
                shownElsewhere.push_back(member);
            }
    bool wasCurrent = IsCurrentOperation(workspace);
    for (Rop* member : taken) wasCurrent = wasCurrent || IsCurrentOperation(member);
    if (opman) {
        opman->RemoveOperation(workspace);
        for (Rop* member : taken) opman->RemoveOperation(member);
    }
    // One current member is enough to clear the whole set, operations of other projects included.
    if (wasCurrent) SetCurrentOperation(nullptr);
    // The views hear of it after the removals but before the caller gets the members to free, so
    // each pointer sent still names a live operation.
    if (CKdrDoc* document = CKdrDoc::GetInstance())
        for (Rop* member : shownElsewhere) document->UpdateAllViews(nullptr, HINT_OPERATION_LEAVING, member);
    // The box stood for what is current: with nothing current it would outline a project that is gone.
    if (!GetCurrentOperations() && dataBase) dataBase->DeletePhantomBoundingBox();
    return taken;
}

Rop* CKestrovaCmdHandler::ProjectANewOperationJoins() const
{
    CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find();
    CBrowserControlBarDlg* browser = plugIn != nullptr ? plugIn->GetBrowserDlg() : nullptr;
    return browser != nullptr ? browser->projects.ProjectANewOperationJoins() : nullptr;
}

// ---- Names ----

std::wstring CKestrovaCmdHandler::FreeName(const std::wstring& own) const
{
    std::vector<std::wstring> names;
    if (Ring* list = GetOperationList())
        LSTForEachNode(list->head, [&names](RNode* node) { names.push_back(RopStoredName(*RopFromNode(node))); });
    auto used = [&names](const std::wstring& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // A free name is returned as it is, without being cut to the field's length.
    std::wstring name = own;
    // The base is cut so that the number fits.
    for (long n = 0; used(name); ++n) {
        const std::wstring number = std::to_wstring(n);
        std::wstring base = own;
        // One character is kept for the terminating null. Each pass starts again from `own`, so
        // digits do not pile up: with "Relief" and "Relief0" taken, the result is "Relief1".
        const std::size_t room = static_cast<std::size_t>(ROP_NAME_CHARS - 1) - number.size();
        if (base.size() > room) base.resize(room);
        name = base + number;
    }
    return name;
}

std::wstring CKestrovaCmdHandler::NameRefusal(const std::wstring& name, const Rop* named) const
{
    // An item needs a label to be clicked, and the questions and messages that name an operation must tell which.
    if (name.find_first_not_of(L" \t") == std::wstring::npos)
        return L"An operation needs a name: the name cannot be empty.";
    bool taken = false;
    if (Ring* list = GetOperationList())
        LSTForEachNode(list->head, [&](RNode* node) {
            const Rop* listed = RopFromNode(node);
            // Skipping `named` lets an operation keep its own name. The match is exact, so case
            // and trailing blanks tell names apart. The walk goes on after a match, hence the
            // `taken ||` that preserves it.
            taken = taken || (listed != nullptr && listed != named && name == RopStoredName(*listed));
        });
    return taken ? L"Another operation is named \"" + name + L"\": each operation needs a name of its own."
                 : std::wstring();
}
