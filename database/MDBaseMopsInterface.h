#pragma once
// The operation guard: keeps the model database from silently losing
// geometry that operations use. The database asks it before it deletes or
// moves an object unless forced. A curve is in use while a sweep keeps it
// as a rail or a puff as a border or detail curve; every surface and mesh
// counts as in use.

class CAppServices;
class CKdrDoc;
class CViewState;
class MObject;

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

    CViewState* m_viewState;     // not owned; null until a caller sets it
    CKdrDoc* m_document;         // not owned; null until a caller sets it
    CAppServices* m_appServices; // not owned; null until a caller sets it
};
