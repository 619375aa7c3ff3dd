#pragma once
// The model database's second base: the interface through which the host
// bridge adds and creates model objects, replaces the work part and work
// curves, and selects model objects in the host. The interface's own
// implementations do nothing and answer -1 or null; the database overrides
// all but SelectObjectsInHost, which belongs to the interface.
//
// Objects handed to an adding operation, or made by a creating one, belong
// to the database from then on; a list a creating operation returns is a new
// list the caller deletes without deleting its objects.

#include "kernel/curves/trace.h"
#include "kernel/foundation/ring.h"

class CObList;
class MDataBase;
class MGraphic;
class MSurface;
struct GeomObj;
struct HostAttributeArray;
struct Mesh;
struct PartGeom;

class MDataBaseRHINO {
public:
    // The owner null; no bridge work geometry.
    MDataBaseRHINO();

    // ---- Virtual operations, in slot order ----
    // Replaces the work part; nothing here.
    virtual void SetWorkPart(PartGeom* part);
    // Replaces the work curves; nothing here.
    virtual void SetWorkCurves(GeomObj* curves);
    // Adds a surface object; its index in the surface list, -1 here.
    virtual int AddSurface(MGraphic* object);
    // Adds surface objects with host attributes; nothing here.
    virtual void AddSurfacesWithAttributes(CObList* objects, HostAttributeArray* attributes);
    // New surface objects over a Ring of Mesh pointers, with host attributes; null here.
    virtual CObList* CreateSurfacesWithAttributes(Ring* meshes, HostAttributeArray* attributes);
    // New surface objects over a Ring of Mesh pointers; null here.
    virtual CObList* CreateSurfaces(Ring* meshes);
    // A new surface object over the mesh, added; null here.
    virtual MSurface* CreateSurface(Mesh* mesh);
    // Adds surface objects; nothing here.
    virtual void AddSurfaces(CObList* objects);
    // A new list holding a new curve object over the trace, added; null here.
    virtual CObList* CreateCurve(Trace* trace);
    // Adds a curve object; its index in the curve list, -1 here.
    virtual int AddCurve(MGraphic* object);
    // Adds curve objects with host attributes; nothing here.
    virtual void AddCurvesWithAttributes(CObList* objects, HostAttributeArray* attributes);
    // New curve objects over the traces of a TraceList, with host attributes; null here.
    virtual CObList* CreateCurvesWithAttributes(TraceNode* first, HostAttributeArray* attributes);
    // New curve objects over the traces of a TraceList; null here.
    virtual CObList* CreateCurves(TraceNode* first);
    // Adds curve objects; nothing here.
    virtual void AddCurves(CObList* objects);
    // Hands `unused` and `code` (2005 select, 2006 deselect, 2007 and 2008 highlight on and off) to the
    // host selection of every graphic object of the list; nothing for no list.
    virtual void SelectObjectsInHost(CObList* objects, int unused, int code);

    // ---- Fields ----
    PartGeom* m_bridgeWorkPart;  // the work part the bridge builds from host objects; null until built
    GeomObj* m_bridgeWorkCurves; // the work curves the bridge builds from host objects; null until built
    MDataBase* m_owner;          // null here; the database itself once it is built
    double m_tolerances[2];      // work-geometry tolerances: [0] inches and other systems, [1] millimetres
    int m_otherUnitsTolerance;   // the tolerance index for unit systems that are neither (0)
    int m_unitSystem;            // the host unit-system code
    int m_unitFlag;              // 1 millimetres, 0 inches, -1 neither

protected:
    // Never deleted through the interface: the database is deleted as a CObject.
    ~MDataBaseRHINO() = default;
    MDataBaseRHINO(const MDataBaseRHINO&) = delete;
    MDataBaseRHINO& operator=(const MDataBaseRHINO&) = delete;
};
