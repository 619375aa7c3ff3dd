#pragma once
// A command that walks a table of up to seven states, keeps the points
// picked and the model objects it will add to the host document or delete
// from it, and carries an undo processor as its second base.
//
// Point input is recorded (the state's points-received flag, its feedback,
// the picked points), then either handed to the selection manager when the
// state selects, or committed as a point. Prompts and messages go to
// ShowMessage, which shows nothing itself: an installed observer sees them.
// The current state stays 0 here; subclasses move it. Every feedback,
// selection-manager, work-plane and document call is skipped when its
// object is absent.
//
// CommitObjects adds the objects of the two add lists to the host document
// (curves and points as host curves and points, surfaces as meshes) and,
// when asked, deletes the host objects behind the two delete lists; it works
// on the document's model database when it has one, else on the command
// handler's.

#include "framework/Command.h"
#include "framework/UndoRedoObject.h"
#include "platform/mfc/CObList.h"
#include "platform/mfc/CString.h"

class CCmdFeedback;
class CKdrDoc;
class CPlaneMan;
class CSelectionMan;
class CWinApp;

// States a stateful command holds.
constexpr int STATEFUL_STATE_COUNT = 7;

// Undo states of a stateful command.
enum StatefulUndoState : int {
    STATEFUL_UNDO_READY = 1,     // after initialisation
    STATEFUL_UNDO_POINT = 2,     // a point committed from the ready state
    STATEFUL_UNDO_COMMITTED = 4, // objects committed
    STATEFUL_UNDO_UNDONE = 16,   // undone by the history
    STATEFUL_UNDO_REDONE = 32,   // redone by the history
};

// The object lists of a stateful command, in order.
enum StatefulList : int {
    STATEFUL_ADD_CURVES = 0,    // curves and points to add to the host
    STATEFUL_ADD_MESHES = 1,    // surfaces to add to the host as meshes
    STATEFUL_DELETE_CURVES = 2, // curves whose host objects go
    STATEFUL_DELETE_MESHES = 3, // surfaces whose host objects go
    STATEFUL_KEPT = 4,          // counted by the commit; kept by ClearObjectLists
    STATEFUL_SPARE_A = 5,
    STATEFUL_SPARE_B = 6,
    STATEFUL_LIST_COUNT = 7,
};

// One state of the table.
struct CmdState {
    int index = 0;
    int active = -1; // non-zero: destroying the command reports "Command Terminated"; zero: a prompt finishes it
    CString extra;
    CString name;
    CString prompt;
    int promptInts[2] = {0, 1}; // passed to the state hint
    int blockSelection = 0;     // non-zero: point input never selects
    int previous = -1;
    int next = 1;
    int spare = 0;
    bool enabled = true;
    bool pointsReceived = false;
    int selecting = 0; // non-zero: point input picks through the selection manager
    bool selectionStarted = false;
    int selectionKind = 2;
    int selectionCount = -1;
    bool spareFlag = false;
    CCmdFeedback* feedback = nullptr; // owned by the command
};

// Sees every prompt and message of every stateful command.
typedef void (*StatefulMessageObserver)(void* context, const CString& text);

class CStatefulCmd : public CConstructionCmd, public UndoRedoProcessor {
public:
    // The processor, seven states, seven lists, then Initialize(1).
    CStatefulCmd();
    // The same; `unused` is not read.
    explicit CStatefulCmd(int unused);
    // "Command Terminated" to the message sink when the current state is active; the lists, states and
    // feedbacks go.
    ~CStatefulCmd() override;

    // ---- CCommand's operations ----
    void OnPointInput(int x, int y, int flags, int extra, const Point3& point) override;
    void OnMouseMove(int x, int y, int flags, int extra, const Point3& point) override;
    void OnInputEnd(int context, int extra) override;
    // Finish; the command stays.
    void EndCommand() override;
    void OnInputShow(int context, int extra) override;
    void OnUndoPoint(int context, int extra) override;
    int OnValueInput(double value, void* values, int count) override;
    // Picked points + 2.
    int GetInputCount() const override;
    // The object-list flag.
    int GetStyle() const override;
    int GetCommandKind() const override;
    void Reset() override;
    int GetLastPoint(Point3* point) const override;
    int GetPointAt(int index) const override;

    // ---- Its own operations ----
    // CommitObjects(true), ClearAll; Finish when something was committed, else OnCommitFailed(1). True.
    virtual bool Commit();
    virtual void Undo();
    virtual void Redo();
    virtual void OnStepShown();
    virtual void OnStateChanged(int change);
    virtual void OnStateEntered();
    virtual void OnPointRemoved();
    // Shows the step: string 62425, the state's name, ": ", its prompt; ends the selection when `done`.
    virtual void NextStep(bool done);
    // As PromptState with `text` for the state's prompt.
    virtual void PromptWithText(const CString& text);
    // String 62359, the state's name, ": ", its prompt; finishes the command when the state is not active; ends
    // the selection.
    virtual void PromptState();
    virtual CStatefulCmd* Clone() const;
    virtual int OnPointCommit(int undoState);
    virtual void OnCommitFailed(int reason);

    // ---- Members ----
    // Flags, states, picked points, document, lists emptied.
    void Initialize(int mode);
    // Pick counter 0; every list but the kept one emptied.
    void ClearObjectLists();
    // ClearObjectLists and the kept list emptied; 0.
    int ClearAll();
    void BeginCommand(int mode);
    int GetPointCount() const;
    // The sink of every prompt and message: the observer sees it, nothing is shown.
    void ShowMessage(const CString& text);
    void ShowStateHint(int first, int second);
    void StartFeedback();
    void StopFeedback();
    void ResumeFeedback();
    // Every state's feedback ended with the last input's first int and 0, deleted; the picked points emptied.
    void DeleteFeedbacks();
    // Adds the two add lists to the host document and, with `deleteToo`, deletes the host objects of the two
    // delete lists; redraws. True when something was added or deleted; false, with nothing done, when the
    // first five lists are empty or there is no model database.
    bool CommitObjects(bool deleteToo);
    // CommitObjects(true), then ClearAll; CommitObjects' answer.
    bool CommitObjectsAndClear();
    void SetUndoState(int state) { m_undoState = state; }
    int GetUndoState() const { return m_undoState; }

    int GetCurrentState() const { return m_currentState; }
    int GetStateCount() const { return m_stateCount; }
    CmdState& GetState(int index) { return m_states[index]; }
    CObList& GetList(StatefulList list) { return m_lists[list]; }
    ElemArray* GetPickedPoints() const { return m_pickedPoints; }
    void SetContinuousInput(bool continuous) { m_continuousInput = continuous; }
    void SetSelectionMan(CSelectionMan* manager) { m_selectionMan = manager; }
    CKdrDoc* GetDocument() const { return m_document; }
    double GetLastValue() const { return m_lastValue; }
    int GetPickCounter() const { return m_pickCounter; }

    // The observer of every prompt and message (null: none); the previous one.
    static StatefulMessageObserver SetMessageObserver(StatefulMessageObserver observer, void* context);

private:
    // The current state's feedback, cached; null when it has none.
    CCmdFeedback* CurrentFeedback();
    // No state of this table is final.
    bool IsFinalState() const;
    // The prefix string, the state's name, ": ", the text.
    CString StateMessage(UINT prefix, const CString& text) const;

    int m_undoState = 0;
    CCmdFeedback* m_currentFeedback = nullptr; // the cache; borrowed from the state
    bool m_flagA = false;
    bool m_continuousInput = false;
    bool m_initFlag = false;
    int m_currentState = 0;
    int m_stateCount = 0;
    CmdState m_states[STATEFUL_STATE_COUNT];
    CPlaneMan* m_planeMan = nullptr;         // the document's; borrowed
    CObList* m_commandList = nullptr;        // the document's; borrowed
    CSelectionMan* m_selectionMan = nullptr; // borrowed; nothing sets it here
    double m_lastValue = 0.0;
    ElemArray* m_valueArray = nullptr; // the picked points while a value is handed on; borrowed
    int m_pickCounter = 0;
    CWinApp* m_app = nullptr;
    CKdrDoc* m_document = nullptr; // borrowed
    int m_lastInput[4] = {};
    Point3 m_lastPoint{0, 0, 0};
    bool m_objectListFlag = false;
    CObList m_lists[STATEFUL_LIST_COUNT];
    ElemArray* m_pickedPoints = nullptr; // Point3 elements; owned
};

// Arguments of a parting-plane preview: 28 words.
struct PartingPlanePreview {
    int words[28];
};

// The base of the interactive puff and swept-volume commands.
class CPartingPlaneCmd : public CStatefulCmd {
public:
    CPartingPlaneCmd();
    ~CPartingPlaneCmd() override;
    // Builds the preview: nothing here.
    virtual void BuildPreview(const PartingPlanePreview& preview);
};
