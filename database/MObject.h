#pragma once
// Model objects: the plug-in's own objects for the curves, surfaces and
// meshes it works on. The model database keeps them in its lists by group
// (curves, surfaces, other objects) and by state; the host bridge makes them
// from host objects; the relief operations take their kernel geometry.
//
// Class tree: MObject (the root) <- MGraphic (drawable, with attributes; its
// second base is the MReference mixin) <- MWire <- MCurve (a trace), and
// MGraphic <- MFace <- MSurface (a mesh). Every class is a serial class
// whose Serialize does nothing: model objects are never written through an
// archive.
//
// State word: the kind of the database list the object was last moved to:
// 1 selected, 2 normal, 4 deleted. An object is live while bit 4 is clear.
// The database keeps the word (MDataBase::MoveObject); the object only
// stores it.

#include <cstdint>

#include "kernel/curves/trace.h"
#include "kernel/foundation/colour.h"
#include "platform/mfc/CObject.h"

class MDataBase;
struct ElemArray;
struct HostObjectRef;
struct PolylineNode;

// A colour as three 16-bit channels red, green, blue (0..255 in use): the colour of model objects, of their
// attribute query and of the kernel palette conversion.
using ColorRGB16 = ColorRGB;

// Type flags of model objects (GetTypeFlags).
enum ModelTypeFlags : int {
    MTYPE_GRAPHIC = 0x1,         // a plain graphic object (replaced by the subclasses)
    MTYPE_CURVE = 0x8,           // a curve (or point)
    MTYPE_SURFACE = 0x10,        // a surface or mesh
    MTYPE_SHAPE_POINT = 0x20,    // curve shape: a single point
    MTYPE_SHAPE_LINE = 0x40,     // curve shape: a single line
    MTYPE_SHAPE_POLYLINE = 0x80, // curve shape: lines only, more than one
    MTYPE_SHAPE_ARC = 0x100,     // curve shape: a single three-point arc
    MTYPE_SHAPE_CIRCLE = 0x200,  // curve shape: a single full circle
    MTYPE_ARROW = 0x400,         // a dimension's arrow-head surface
    MTYPE_COORDINATE_SYSTEM = 0x800,
    MTYPE_DIMENSION_KINDS = 0x3f000,
};

// Values of the state word.
enum ModelState : int {
    MSTATE_SELECTED = 1,
    MSTATE_NORMAL = 2,
    MSTATE_DELETED = 4,
};

class MObject : public CObject {
    DECLARE_SERIAL(MObject)
public:
    // No host object reference; the other fields are left for the subclasses and the database to set.
    MObject();
    // CObject's: a plain model object does not release its host object reference.
    ~MObject() override;
    MObject(const MObject&) = delete;
    MObject& operator=(const MObject&) = delete;

    // Nothing: model objects are never written through an archive.
    void Serialize(CArchive& archive) override;

    // ---- Virtual operations, in slot order ----
    // Stores the binding to a host object (the one held before is not released).
    virtual void SetHostObjectRef(HostObjectRef* ref);
    virtual HostObjectRef* GetHostObjectRef() const;
    virtual int GetTypeFlags() const;
    // Replaces the type flags.
    virtual void SetTypeFlags(int flags);
    // ORs bits into the type flags.
    virtual void AddTypeFlags(int flags);
    // The type flags (the same word as GetTypeFlags).
    virtual int GetFlags() const;
    virtual void SetStamp(int stamp);
    virtual int GetStamp() const;
    // Nothing.
    virtual void ReservedHook(int value);
    // Nothing; a graphic object's destructor calls it first with the object itself.
    virtual void ReleaseHook(MObject* object);
    // Nothing here; curves and surfaces forward to their wrapper.
    virtual void GetBoundaryPolylines(double tolerance, PolylineNode* list, TraceList* regions);
    // Nothing here; graphic objects forward to their wrapper.
    virtual void Tessellate(double tolerance, ElemArray** out);

    // ---- State and owner ----
    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    MDataBase* GetOwner() const { return m_owner; }
    void SetOwner(MDataBase* owner) { m_owner = owner; }
    // True while bit 4 (deleted) of the state word is clear.
    bool IsLive() const { return (m_state & MSTATE_DELETED) == 0; }

    // ---- Fields ----
    int m_state;              // kind of the database list last moved to; 0 until the database adds the object
    int m_stamp;              // change stamp of a plain model object
    int m_typeFlags;          // ModelTypeFlags
    MDataBase* m_owner;       // the database that holds the object; not owned; may be null
    HostObjectRef* m_hostRef; // binding to a host object; owned by host-backed objects only; null when none
};
