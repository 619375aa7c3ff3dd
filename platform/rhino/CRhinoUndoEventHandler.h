#pragma once
// A plug-in's part of an undo step: a change to the plug-in's own data, which
// the document's undo cannot see. While a step is being recorded (a command
// runs, or the plug-in opened one with CRhinoDoc::BeginUndoRecord) the
// plug-in adds a handler to it with CRhinoDoc::AddCustomUndoEvent; Undo and
// Redo of the step then call it in its place among the step's changes (Undo
// in reverse order). The document owns the handler from then on and deletes
// it when the step is forgotten: a new step after an undo, a new or opened
// document. Whatever the handler changes while it runs is not recorded.

class CRhinoDoc;

class CRhinoUndoEventHandler {
public:
    CRhinoUndoEventHandler() = default;
    virtual ~CRhinoUndoEventHandler() = default;
    CRhinoUndoEventHandler(const CRhinoUndoEventHandler&) = delete;
    CRhinoUndoEventHandler& operator=(const CRhinoUndoEventHandler&) = delete;

    // Takes the plug-in's change back.
    virtual void Undo(CRhinoDoc& doc) = 0;
    // Makes the change again after an undo.
    virtual void Redo(CRhinoDoc& doc) = 0;
};
