#pragma once
// The operation guard: keeps the model database from silently losing
// geometry that operations use. The database asks it before it deletes or
// moves an object unless forced. A curve is in use while a sweep keeps it
// as a rail or a puff as a border or detail curve; every surface and mesh
// counts as in use. Before the user deletes curves, it asks when any
// operation computes from them, a relief's containment curves included.

class CAppServices;
class CKdrDoc;
class CObList;
class CViewState;
class MObject;

// The hint the guard broadcasts when operations let go of curves.
constexpr int HINT_OBJECT_REFERENCES_RELEASED = 59;

class MDBaseMopsInterface {
public:
    // The database's guard: no member set.
    MDBaseMopsInterface();
    // A guard made with two values it does not keep.
    MDBaseMopsInterface(int contextValue, int viewStateValue);
    virtual ~MDBaseMopsInterface();
    MDBaseMopsInterface(const MDBaseMopsInterface&) = delete;
    MDBaseMopsInterface& operator=(const MDBaseMopsInterface&) = delete;

    // A curve (type flag 0x8): whether an operation of the command handler's manager refers to it. A surface
    // (0x10 without 0x8): true. Anything else, or no object: false.
    bool IsObjectUsed(MObject* object) const;
    // For a curve an operation computes from (a relief's containment curve too), asks (string 62077, Yes and No)
    // whether to delete it anyway, naming every operation that uses it: 2 for Yes, 1 for any other answer. 0
    // without asking for anything else.
    int ConfirmDeleteUsedObject(MObject* object) const;
    // Asks once for the curves of the list, as ConfirmDeleteUsedObject, naming every operation that uses any of
    // them; 0 when no operation uses any.
    int ConfirmDeleteUsedObjects(CObList* objects) const;
    // A used curve leaves every operation that uses it (CROpman::ReleaseObjectReferences: the operations keep
    // the host ids to take it again if its host object comes back); true when that succeeded, then with `notify`
    // hint 59 is broadcast once. False, nothing changed, for anything else.
    bool ReleaseObject(MObject* object, bool notify);
    // An object about to be destroyed: a used curve leaves every operation that uses it for good, nothing kept
    // to bring it back (its host object may be gone already); no broadcast. Whether any operation used it.
    bool ForgetObject(MObject* object);
    // ReleaseObject without notifying for each object, then hint 59 once when any was released; whether any was.
    bool ReleaseObjects(CObList* objects);
    // A host curve behind the object is being deleted: a used curve is released (notifying); false otherwise.
    bool OnCurveDeleting(MObject* object);
    // Host curves came back (an undo, a redo, an undelete): every operation that let go of curves takes again
    // those whose host objects are in the document now, through the host ids it kept
    // (CROpman::RebindObjectIds). Whether the operations could be rebound.
    bool OnCurvesUndeleted();
    // Hooks the host bridge calls at fixed points; they have nothing to do and answer false.
    bool OnSurfaceDeleting(MObject* object);
    bool OnObjectAdded(MObject* object);
    bool OnObjectReplaced(MObject* oldObject, MObject* newObject);
    bool OnObjectChanged(MObject* oldObject, MObject* newObject, int how);
    // OnObjectChanged for each pair of the two lists in step; whether any answered true.
    bool OnObjectsChanged(CObList* oldObjects, CObList* newObjects);
    // Stores the database's view-state value.
    void SetViewState(CViewState* viewState) { m_viewState = viewState; }

    CViewState* m_viewState;     // not owned; null until a caller sets it
    CKdrDoc* m_document;         // not owned; null until a caller sets it
    CAppServices* m_appServices; // not owned; null until a caller sets it
};
