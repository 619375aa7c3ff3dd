/*
 * Turns point, mouse and value input into feedback calls, recorded points and, at the commit,
 * changes to the Rhino document. Input handlers work on the table entry at m_currentState and
 * share m_pickedPoints, which the feedback, the undo of a point and the value input also rely on.
 * The object lists are filled from outside through GetList; Commit writes them out, empties them,
 * and then either finishes the command or reports the failure. The empty virtual methods are hooks
 * that these paths call at fixed moments, so the order of calls around them matters to subclasses.
 */
#include "framework/StatefulCmd.h"

#include "database/MDataBase.h"
#include "framework/AppServices.h"
#include "framework/CmdFeedback.h"
#include "framework/KdrDoc.h"
#include "framework/SelectionMan.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/run_state.h"
#include "platform/mfc/CWinApp.h"
#include "platform/rhino/rhinoSdk.h"

namespace {

StatefulMessageObserver theObserver = nullptr;
// Handed back unchanged with each message, so it must stay valid until another observer is
// installed.
void* theObserverContext = nullptr;

constexpr int kPointCapacity = 50;
constexpr int kPointGrowStep = 50;

// The string, or empty text when the plug-in's table lacks it.
CString loaded(UINT id)
{
    CString text;
    if (!text.LoadString(id)) text.Empty();
    return text;
}

int countOf(const CObList& list) { return static_cast<int>(list.GetCount()); }

} // namespace

// Only the previous observer is returned, not its context: a caller that wants to put it back
// later must have kept that context itself.
StatefulMessageObserver CStatefulCmd::SetMessageObserver(StatefulMessageObserver observer, void* context)
{
    StatefulMessageObserver previous = theObserver;
    theObserver = observer;
    theObserverContext = context;
    return previous;
}

CStatefulCmd::CStatefulCmd() { Initialize(1); }

CStatefulCmd::CStatefulCmd(int) { Initialize(1); }

CStatefulCmd::~CStatefulCmd()
{
    m_app = AfxGetApp();
    // The active word starts at -1, so a command whose current state was never set to 0 reports
    // its end here. This runs first, while the states are still whole.
    if (m_states[m_currentState].active != 0) ShowMessage(CString(L"Command Terminated"));
    for (int i = STATEFUL_LIST_COUNT - 1; i >= 0; --i) m_lists[i].RemoveAll();
    // The command owns its states' feedbacks and its picked points.
    for (CmdState& state : m_states) {
        // The loop covers the whole array whatever m_stateCount says, since that count is 0 after
        // Initialize. A state without a feedback holds null, which delete accepts.
        delete state.feedback;
        state.feedback = nullptr;
    }
    ARRFree(m_pickedPoints);
    m_pickedPoints = nullptr;
}

void CStatefulCmd::Initialize(int)
{
    m_flagA = false;
    m_continuousInput = false;
    m_initFlag = true;
    m_initFlag = false;
    m_stateCount = STATEFUL_STATE_COUNT;
    // Created only when absent, so a second Initialize reuses the array instead of leaking it. The
    // element size given here is what lets GetLastPoint read the data as Point3.
    if (!m_pickedPoints) ARRCreate(static_cast<int>(sizeof(Point3)), kPointCapacity, kPointGrowStep, &m_pickedPoints);
    m_undoState = STATEFUL_UNDO_READY;
    m_objectListFlag = false;
    m_app = AfxGetApp();
    m_document = CAppServices::GetInstance()->GetDoc();
    m_currentState = 0;
    for (int i = 0; i < m_stateCount; ++i) {
        CmdState& state = m_states[i];
        state.index = i;
        state.active = -1;
        state.extra.Empty();
        state.name.Empty();
        state.prompt.Empty();
        state.promptInts[0] = 0;
        state.promptInts[1] = 1;
        state.blockSelection = 0;
        // The neighbours are plain index arithmetic: state 0 gets previous -1 and next 1, state 6
        // gets previous 5 and next 7, which is one past the table. Check the range before using
        // either as an index.
        state.previous = i - 1;
        state.next = i + 1;
        state.spare = 0;
        state.enabled = true;
        state.pointsReceived = false;
        state.selecting = 0;
        state.selectionStarted = false;
        state.selectionKind = 2;
        state.selectionCount = -1;
        state.spareFlag = false;
    }
    // Until here the count was the loop bound; now it reads 0 although all seven entries hold
    // their defaults.
    m_stateCount = 0;
    m_commandList = m_document ? m_document->m_commandList : nullptr;
    m_planeMan = m_document ? m_document->GetPlaneMan() : nullptr;
    ClearAll();
}

void CStatefulCmd::ClearObjectLists()
{
    m_pickCounter = 0;
    // RemoveAll drops the pointers and leaves the objects alive. Lists 0 to 3, 5 and 6 are
    // emptied; list 4 waits for ClearAll.
    for (int i = 0; i < STATEFUL_LIST_COUNT; ++i)
        if (i != STATEFUL_KEPT) m_lists[i].RemoveAll();
}

int CStatefulCmd::ClearAll()
{
    ClearObjectLists();
    m_lists[STATEFUL_KEPT].RemoveAll();
    return 0;
}

void CStatefulCmd::BeginCommand(int) {}

int CStatefulCmd::GetPointCount() const { return m_pickedPoints ? ARRCount(m_pickedPoints) : 0; }

void CStatefulCmd::ShowMessage(const CString& text)
{
    if (theObserver) theObserver(theObserverContext, text);
}

void CStatefulCmd::ShowStateHint(int, int) {}

CCmdFeedback* CStatefulCmd::CurrentFeedback()
{
    // Looked up again on each call, so the cache cannot lag behind a change of m_currentState or
    // of the state's feedback.
    m_currentFeedback = m_states[m_currentState].feedback;
    return m_currentFeedback;
}

void CStatefulCmd::StartFeedback()
{
    if (CCmdFeedback* feedback = CurrentFeedback()) feedback->Start();
}

void CStatefulCmd::StopFeedback()
{
    if (CCmdFeedback* feedback = CurrentFeedback()) feedback->Stop();
}

void CStatefulCmd::ResumeFeedback()
{
    if (CCmdFeedback* feedback = CurrentFeedback()) feedback->Resume();
}

void CStatefulCmd::DeleteFeedbacks()
{
    for (int i = 0; i < m_stateCount; ++i) {
        CmdState& state = m_states[i];
        if (!state.feedback) continue;
        state.feedback->End(m_lastInput[0], 0);
        delete state.feedback;
        state.feedback = nullptr;
    }
    m_currentFeedback = nullptr;
    if (m_pickedPoints) ARRClear(m_pickedPoints);
}

// ---- Input ----

void CStatefulCmd::OnPointInput(int x, int y, int flags, int extra, const Point3& point)
{
    CmdState& state = m_states[m_currentState];
    state.pointsReceived = true;
    // The feedback is told before the append, so at this moment the picked points do not yet
    // include the new one; OnMouseMove does it the other way round.
    if (CCmdFeedback* feedback = CurrentFeedback()) feedback->OnPoint(x, y, point);
    if (m_pickedPoints) ARRAppend(&point, m_pickedPoints);

    m_lastInput[0] = x;
    m_lastInput[1] = y;
    m_lastInput[2] = flags;
    m_lastInput[3] = extra;
    m_lastPoint = point;

    // Both conditions must hold for a pick. A selecting state with blockSelection set commits its
    // points like any other state.
    if (state.selecting != 0 && state.blockSelection == 0) {
        if (!state.selectionStarted && m_selectionMan) {
            // The default count of -1 takes the overload without a count; a count of 3, say, is
            // passed on.
            if (state.selectionCount > 0)
                m_selectionMan->BeginSelection(state.selectionKind, state.selectionCount, this);
            else
                m_selectionMan->BeginSelection(state.selectionKind, this);
        }
        state.selectionStarted = true;
        if (m_selectionMan) m_selectionMan->Pick(x, y, flags, extra, point);
    } else {
        // Only the ready state moves on: 1 & 1 is set, so the first point turns 1 into 2. For a
        // second point 2 & 1 is 0 and the state stays 2, as do 4, 16 and 32. OnPointCommit
        // receives 2 in each case.
        if (m_undoState & STATEFUL_UNDO_READY) m_undoState = STATEFUL_UNDO_POINT;
        OnPointCommit(STATEFUL_UNDO_POINT);
    }
}

void CStatefulCmd::OnMouseMove(int x, int y, int flags, int extra, const Point3& point)
{
    // The moving point stands at the end of the picked points only while the feedback sees it.
    if (m_pickedPoints) ARRAppend(&point, m_pickedPoints);
    CCmdFeedback* feedback = CurrentFeedback();
    // The count includes the moving point, so "more than 1" means at least one real pick. With
    // nothing picked it is 1 and the feedback stays quiet unless input is continuous; after one
    // pick it is 2.
    if ((m_continuousInput || GetPointCount() > 1) && feedback) feedback->OnMouseMove(x, y, flags, extra, point);
    // Pairs with the append above. A return placed between the two would leave the moving point
    // behind as if it had been picked.
    if (m_pickedPoints) ARRRemoveAt(m_pickedPoints, ARRCount(m_pickedPoints) - 1);
}

void CStatefulCmd::OnInputEnd(int context, int extra)
{
    if (CCmdFeedback* feedback = CurrentFeedback()) feedback->End(context, extra);
}

void CStatefulCmd::OnInputShow(int context, int extra)
{
    if (CCmdFeedback* feedback = CurrentFeedback()) feedback->Show(context, extra);
}

void CStatefulCmd::EndCommand() { Finish(); }

void CStatefulCmd::OnUndoPoint(int, int)
{
    if (m_currentState < 0) return;
    // Called before the removal, so an override still finds the point through GetLastPoint.
    OnPointRemoved();
    // A state that has received no point of its own leaves the points of earlier states alone.
    if (m_states[m_currentState].pointsReceived && GetPointCount() > 0)
        ARRRemoveAt(m_pickedPoints, ARRCount(m_pickedPoints) - 1);
}

// The caller's array is not read: OnValue gets the picked points with the caller's count, and its
// answer is returned. The members are set first so that OnValue can already read them.
int CStatefulCmd::OnValueInput(double value, void*, int count)
{
    m_lastValue = value;
    m_valueArray = m_pickedPoints;
    m_pickCounter = count;
    return OnValue(value, m_pickedPoints, count);
}

int CStatefulCmd::GetInputCount() const { return GetPointCount() + 2; }
int CStatefulCmd::GetStyle() const { return m_objectListFlag ? 1 : 0; }
int CStatefulCmd::GetCommandKind() const { return COMMAND_KIND_STATEFUL; }
void CStatefulCmd::Reset() {}

int CStatefulCmd::GetLastPoint(Point3* point) const
{
    const int count = GetPointCount();
    // Without points the caller's variable stays untouched, so the result must be tested before
    // using it. While OnMouseMove calls the feedback, the last point is the moving one.
    if (count == 0) return 0;
    *point = static_cast<const Point3*>(m_pickedPoints->data)[count - 1];
    return 1;
}

int CStatefulCmd::GetPointAt(int) const { return 0; }

// ---- Steps and prompts ----

void CStatefulCmd::Undo() {}
void CStatefulCmd::Redo() {}
void CStatefulCmd::OnStepShown() {}
void CStatefulCmd::OnStateChanged(int) {}
void CStatefulCmd::OnStateEntered() {}
void CStatefulCmd::OnPointRemoved() {}
CStatefulCmd* CStatefulCmd::Clone() const { return nullptr; }
int CStatefulCmd::OnPointCommit(int) { return 0; }
void CStatefulCmd::OnCommitFailed(int) {}

bool CStatefulCmd::IsFinalState() const { return false; }

CString CStatefulCmd::StateMessage(UINT prefix, const CString& text) const
{
    // A missing string gives an empty prefix, so the message then starts with the name. Prefix
    // "Step ", name "Axis" and text "pick" give "Step Axis: pick".
    CString message = loaded(prefix);
    message += m_states[m_currentState].name;
    message += L": ";
    message += text;
    return message;
}

void CStatefulCmd::NextStep(bool done)
{
    if (IsFinalState()) {
        Finish();
        return;
    }
    // The selection ends before the prompt is shown, and only when done is set; PromptWithText
    // ends it afterwards and unconditionally.
    if (done && m_selectionMan) m_selectionMan->EndSelection(done);
    const CmdState& state = m_states[m_currentState];
    ShowMessage(StateMessage(62425, state.prompt));
    ShowStateHint(state.promptInts[0], state.promptInts[1]);
    // Lets the preceding state begin a new selection if it is entered again: in state 2 the flag
    // of state 1 is cleared. State 0 has no predecessor, hence the test.
    if (m_currentState > 0) m_states[m_currentState - 1].selectionStarted = false;
    OnStepShown();
}

void CStatefulCmd::PromptWithText(const CString& text)
{
    const CmdState& state = m_states[m_currentState];
    ShowMessage(StateMessage(62359, text));
    ShowStateHint(state.promptInts[0], state.promptInts[1]);
    // The selection is still ended after this call, so Finish must leave the command object alive.
    if (state.active == 0) Finish();
    if (m_selectionMan) m_selectionMan->EndSelection(true);
}

void CStatefulCmd::PromptState() { PromptWithText(m_states[m_currentState].prompt); }

// ---- Commit ----

bool CStatefulCmd::Commit()
{
    const bool committed = CommitObjects(true);
    // The lists are emptied on failure too, and before either outcome is announced: Finish and
    // OnCommitFailed find them empty, and another attempt has to fill them again. The returned
    // true says nothing about success; CommitObjectsAndClear gives that answer.
    ClearAll();
    if (committed)
        Finish();
    else
        OnCommitFailed(1);
    return true;
}

bool CStatefulCmd::CommitObjects(bool deleteToo)
{
    int total = 0;
    // Kept objects count although nothing below writes them. With one kept object and the other
    // lists empty, the total is 1, so the undo state and change stamp move on, yet the result is
    // false.
    for (int i = 0; i <= STATEFUL_KEPT; ++i) total += countOf(m_lists[i]);
    if (total == 0) return false;
    MDataBase* db = (m_document && m_document->GetDataBase()) ? m_document->GetDataBase() : CommandModelDataBase();
    if (!db) return false;

    m_undoState = STATEFUL_UNDO_COMMITTED;
    db->SetChangeStamp(KRTNextId());
    bool changed = false;
    for (POSITION at = m_lists[STATEFUL_ADD_CURVES].GetHeadPosition(); at != nullptr;) {
        ON_UUID id = ON_nil_uuid;
        // A failed add does not stop the loop, and one success is enough for true, so true can
        // also mean that only part of the lists went through.
        if (db->AddObjectToDocument(static_cast<MObject*>(m_lists[STATEFUL_ADD_CURVES].GetNext(at)), &id))
            changed = true;
    }
    for (POSITION at = m_lists[STATEFUL_ADD_MESHES].GetHeadPosition(); at != nullptr;)
        if (db->AddSurfaceMeshToDocument(static_cast<MObject*>(m_lists[STATEFUL_ADD_MESHES].GetNext(at))))
            changed = true;

    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    // Deleting needs an active Rhino document, while the adds above go through the database and do
    // not test for one.
    if (deleteToo && doc) {
        for (StatefulList list : {STATEFUL_DELETE_CURVES, STATEFUL_DELETE_MESHES}) {
            for (POSITION at = m_lists[list].GetHeadPosition(); at != nullptr;) {
                ON_UUID id = ON_nil_uuid;
                // An object without a host counterpart is passed over, not treated as an error.
                if (!db->GetHostObjectUuid(static_cast<MObject*>(m_lists[list].GetNext(at)), &id)) continue;
                CRhinoObject* host = doc->LookupObject(id);
                // A host that is missing or already deleted is skipped and does not count as a
                // change.
                if (host && !host->IsDeleted() && doc->DeleteObject(CRhinoObjRef(host))) changed = true;
            }
        }
    }
    if (doc) doc->Redraw();
    return changed;
}

bool CStatefulCmd::CommitObjectsAndClear()
{
    const bool committed = CommitObjects(true);
    ClearAll();
    return committed;
}

// ---- CPartingPlaneCmd ----

CPartingPlaneCmd::CPartingPlaneCmd() = default;
CPartingPlaneCmd::~CPartingPlaneCmd() = default;
void CPartingPlaneCmd::BuildPreview(const PartingPlanePreview&) {}
