#pragma once
// Interactive commands of the object layer: objects that take point, value
// and mouse input from a view, show prompts, keep picked points and objects
// and commit what they made to the host document.
//
// CCommand is the root: every input hook does nothing, and EndCommand
// deletes the command. CConstructionCmd is the base of every command that
// builds something (kind 2, style 1). CStatefulCmd (StatefulCmd.h) walks
// states; the dialog input commands (DlgInputCmd.h) lend the host's pickers
// to the operation sheets.
//
// Point input carries four ints as a view delivers them (two screen words, a
// flag word and one more) and the point in world coordinates.

#include "kernel/foundation/types.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"

struct ElemArray;
class MDataBase;

// The model database commands work on: the document's when it has one, else the command handler's; null only
// without either.
MDataBase* CommandModelDataBase();

// Kinds a command answers from GetCommandKind.
enum CommandKind : int {
    COMMAND_KIND_PLAIN = 1,
    COMMAND_KIND_CONSTRUCTION = 2,
    COMMAND_KIND_STATEFUL = 5,
};

class CCommand : public CObject {
public:
    // Its two ints 0, its text empty.
    CCommand();
    ~CCommand() override;
    CCommand(const CCommand&) = delete;
    CCommand& operator=(const CCommand&) = delete;

    // ---- Virtual operations, in their order ----
    virtual void OnPointInput(int x, int y, int flags, int extra, const Point3& point);
    virtual void OnCancel(int x, int y, int flags, int extra, const Point3& point);
    virtual void OnMouseMove(int x, int y, int flags, int extra, const Point3& point);
    virtual void OnInputEnd(int context, int extra);
    // Deletes the command: nothing may touch it afterwards.
    virtual void EndCommand();
    virtual void OnInputShow(int context, int extra);
    virtual void OnUndoPoint(int context, int extra);
    virtual void OnIdle();
    virtual void OnKey(int key, int flags);
    // Hands the value on; here nothing takes it: 0.
    virtual int OnValueInput(double value, void* values, int count);
    virtual int OnValue(double value, ElemArray* points, int count);
    // Points the command holds beyond what it needs: 0.
    virtual int GetInputCount() const;
    virtual int GetSubKind() const;
    virtual int GetStyle() const;
    virtual int GetCommandKind() const;
    // Clears the reset word.
    virtual void Reset();
    virtual void SetContext(int context);
    virtual void SetPrompt(const CString& prompt);
    virtual void ClearPrompt();
    // Whether the point is taken: true.
    virtual bool AcceptPoint(int x, int y, int flags, int extra, const Point3& point);
    virtual bool IsRepeatable() const;
    // Called when the command has done its work; nothing here.
    virtual void Finish();

    int GetResetWord() const { return m_resetWord; }

private:
    int m_words[2] = {};  // nothing reads them
    int m_resetWord = 0;  // cleared by Reset
    int m_values[2] = {}; // 0 at construction
    CString m_text;       // empty; nothing reads it
};

class CConstructionCmd : public CCommand {
public:
    CConstructionCmd();
    ~CConstructionCmd() override;

    int GetStyle() const override;
    int GetCommandKind() const override;
    // The last picked point into *point: 1, or 0 with *point untouched when there is none (never, here).
    virtual int GetLastPoint(Point3* point) const;
    virtual int GetPointAt(int index) const;
};
