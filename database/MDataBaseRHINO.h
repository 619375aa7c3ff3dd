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
//
// The host bridge (the members below the slots) binds host objects and
// model objects both ways: a model object made from a host object owns a
// HostObjectRef naming it, and the host object carries a CMObjId naming the
// list (8 curves, 16 surfaces), the position of its first model object and
// how many consecutive objects it gave (one per face of a brep). Positions
// in a master list never change (its objects stay for their life), so a link
// stays true until the host object is imported again, when it is rewritten
// to the new objects. A link is read back with GetCurveObjectsFrom and
// GetSurfaceObjectsFrom.
//
// The phantom bounding box: one host object of class CPhantomBoundingBox
// that stands in the host document for the extent of what the plug-in draws
// itself; its id is kept once per process. It is added and deleted with the
// document's undo recording switched off (and back on only when it was on),
// so it never enters the undo history, and only on the interface thread:
// called from another thread, the phantom operations change nothing and say
// so on the command line.

#include "kernel/curves/trace.h"
#include "kernel/foundation/ring.h"
#include "platform/opennurbs/ON_UUID.h"

template <typename T>
class ON_SimpleArray;
class CLayerList;
class CMObList;
class CRhinoLayerTable;
class CObList;
class CRhinoObject;
class MDataBase;
class MGraphic;
class MObject;
class MSurface;
struct GeomObj;
struct HostAttributeArray;
struct HostObjectRef;
struct Mesh;
struct PartGeom;
struct Rop;
struct ElemArray;
struct PtrArray;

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

    // ---- Host objects to model objects ----
    // By the host object's kind: a brep, or a surface object whose geometry is a brep, gives one MRhinoSurface
    // per face (AddBrepHostObjectChecked); a point or curve one MRhinoCurve (AddCurveHostObject); a mesh one
    // MRhinoSurface (AddMeshHostObject); any other kind nothing. Each new object gets a record {serial number,
    // part index, host object, never meshed}, is added to its master list, named from the host, shown or hidden
    // as the host object is visible (its attributes and its layer) and appended to `made` (the caller's; never
    // emptied); the host object gets its link. Nothing for a null host object.
    void AddHostObject(CRhinoObject* host, CObList* made);
    // AddBrepHostObject, reporting a status other than 0 (KRTReportError); the status.
    int AddBrepHostObjectChecked(CRhinoObject* host, CObList* made);
    // One surface per face in face order, part index the face index; then, when any was made, the link (the
    // first face's position, the number made, 16). The host's brep is read, never changed. KRT_OK, also for
    // geometry that is no brep (nothing made); KRT_ERR_NOMEM when a record cannot be made (the faces made
    // before it stay, and are linked).
    int AddBrepHostObject(CRhinoObject* host, CObList* made);
    // For a mesh: one surface, part index 0, linked (position, 1, 16). Nothing when the record cannot be made.
    void AddMeshHostObject(CRhinoObject* host, CObList* made);
    // For a curve or point: one curve, part index 0, linked (position, 1, 8). Nothing when the record cannot
    // be made.
    void AddCurveHostObject(CRhinoObject* host, CObList* made);
    // The name of a surface made from a host object: string 62638 and " <serial>" for a brep of one face, 62639
    // and " <serial>-<part>" for a face of a brep of several, else 62181 and " <serial>". Nothing for an object
    // without a record naming a host object.
    void NameSurfaceFromHost(MGraphic* object);
    // The name of a curve made from a host object, string by the host geometry, then " <serial>": 62562 a
    // point, 62563 a linear curve, 62567 a polyline, 62565 a closed arc (a circle), 62564 an open arc, 62566
    // anything else (tested in that order, tolerance 1e-12). Nothing for an object without such a record.
    void NameCurveFromHost(MGraphic* object);
    // The id of the object's host object into *id (nil first); false without a record or host object.
    bool GetHostObjectUuid(const MObject* object, ON_UUID* id) const;
    // Empties the list, then fills it with the model objects the link of the host object of that id (in the
    // active document) names; false, the list empty, when there is no such object, it has no link, or the
    // link's kind is neither 8 nor 16.
    bool CollectObjectsOfHostUuid(ON_UUID id, CObList* objects);

    // ---- Host object events ----
    // The host deleted the object: its model objects (the link's curves or surfaces, appended to `objects`) are
    // deleted with force, staying in their master list bound to it. False for a host object without a link.
    bool OnHostObjectDeleted(CRhinoObject* host, CObList* objects);
    // The host brought the object back: its model objects (appended to `objects`) are undeleted; a host object
    // without a link is imported as new (AddHostObject). Curves that came back are offered again to the
    // operations that used them (the guard's OnCurvesUndeleted). True.
    bool OnHostObjectUndeleted(CRhinoObject* host, CObList* objects);
    // The host replaced `oldHost` by `newHost`, both linked (the new one freshly imported). The model objects
    // of the old host object survive bound to the new one, with their state, names and list positions; the
    // fresh twins are retired into the deleted list, bound to the old host object and named as the survivors;
    // the two links are exchanged. Every pair is checked before anything changes: links of other counts or
    // kinds, or a record naming another host object, give false with nothing changed.
    bool OnHostObjectReplaced(CRhinoObject* oldHost, CRhinoObject* newHost);
    bool OnHostObjectReplacedEntry(CRhinoObject* oldHost, CRhinoObject* newHost);
    // The pairing test of OnHostObjectReplaced, telling the guard of each pair and changing nothing; true when
    // every pair passed.
    bool CheckHostObjectReplaced(CRhinoObject* oldHost, CRhinoObject* newHost);
    // The host object is going: the guard hears of each of its model curves (OnCurveDeleting) or surfaces
    // (OnSurfaceDeleting). False for a host object without a link.
    bool NotifyHostObjectDeleting(CRhinoObject* host);
    // The host frees the deleted object for good: its model objects that its delete has not reached yet are
    // deleted as OnHostObjectDeleted and NotifyHostObjectDeleting delete them, and every one of them bound to it
    // lets go of it (its record keeps its serial number, the name, with no host object). They stay in their
    // master list, keeping the positions other links name. False for a host object without a link.
    bool OnHostObjectPurged(CRhinoObject* host);
    // The host object came (back): the guard hears of each of its surfaces, every one of which must be bound to
    // it. False without a link, for a curve link, or at the first surface bound elsewhere.
    bool NotifyHostObjectAdded(CRhinoObject* host);
    // Shows (or hides) every model object the host object's link names; nothing without a link.
    void ShowHostObjectModels(bool visible, CRhinoObject* host);
    // With `apply` and exactly one of `remove` and `restore`: every model object of the link moved from its
    // master list into its deleted list, or back. False without a link, and for a surface without a record or
    // host object (the objects before it stay moved); else true.
    bool SetHostObjectModelsDeleted(bool apply, CRhinoObject* host, bool remove, bool restore);

    // ---- Links and look-ups ----
    // Writes the link on the host object: its CMObjId's three values overwritten, or a new one attached. A
    // refused attachment prints "Unable to attach Kestrova User Data." on the command line. False for no host
    // object, no memory or a refused attachment.
    bool SetHostObjectLink(CRhinoObject* host, int first, int count, int kind);
    // Appends to `objects` the objects of the curve (surface) list from position `first`, `count` of them or to
    // the list's end; nothing for a position outside the list or no list.
    void GetCurveObjectsFrom(int first, int count, CObList* objects);
    void GetSurfaceObjectsFrom(int first, int count, CObList* objects);
    // The object at position first + offset of the curve (surface) list; null for a negative offset or a
    // position outside the list.
    MObject* GetCurveObjectAt(int first, int offset);
    MObject* GetSurfaceObjectAt(int first, int offset);

    // ---- The phantom bounding box ----
    // Deletes the phantom box when the kept id names one in the active document; then a new one holding the
    // box (CPhantomBoundingBox::SetBox) is added and its id kept. The views are not redrawn.
    void UpdatePhantomBoundingBox(const Box& box);
    // Deletes the phantom box the kept id names, if it names one in the active document, and purges it from the
    // document's table (deleted with undo recording off, nothing could bring it back); the id becomes nil.
    void DeletePhantomBoundingBox();
    // True when the object is a phantom box (the phantom box or the second phantom, live or being deleted).
    bool IsPhantomObject(const CRhinoObject* object) const;
    // The kept ids (nil when there is none).
    static ON_UUID GetPhantomId();
    static ON_UUID GetSecondPhantomId();

    // ---- Host utilities nothing in the plug-in calls ----
    // Deletes every normal, locked or hidden active object of the active document through the document (undo
    // brings them back).
    void DeleteAllHostObjects();
    // The number of normal or locked active points, curves, surfaces, breps and meshes of the active document.
    int CountHostObjects() const;
    // Appends the host object of every live curve (groups bit 8) and/or surface (bit 0x10) object whose record
    // has part index 0, leaving out phantoms and objects without geometry; with visibleOnly, also those on
    // hidden layers and, unless the bridge hid them itself, hidden or invisible ones.
    void CollectBoundHostObjects(ON_SimpleArray<CRhinoObject*>& hosts, int groups, bool visibleOnly);
    // The tight box of the host objects collected as above (curves, surfaces, both), in the frame's XY plane when
    // a frame is given; the empty box when none is collected.
    void GetHostCurvesBox(Box* box, bool visibleOnly, const Csys* frame);
    void GetHostSurfacesBox(Box* box, bool visibleOnly, const Csys* frame);
    void GetHostObjectsBox(Box* box, bool visibleOnly, const Csys* frame);
    // The same for the visible host objects of both groups, in world coordinates or in the frame.
    void GetVisibleHostObjectsBox(Box* box);
    void GetVisibleHostObjectsBoxInFrame(Box* box, const Csys* frame);
    // Every live object of the list whose record names no host object, or a host object without geometry or
    // deleted, leaves the live objects: one of the database's curve or surface lists (master list or selection)
    // deletes it (deselected, moved to its deleted list, its position kept, so that the links of other host
    // objects stay true); from any other list its entry is removed.
    void PurgeStaleObjects(CMObList* list);
    // PurgeStaleObjects on the surface list, then the curve list.
    void PurgeAllStaleObjects();
    // Purges, then imports every normal or locked active host object with geometry but without a link.
    void AdoptUnlinkedHostObjects();
    // The second phantom: deleted as the phantom box is; replaced by a new one whose point takes the first box
    // (SetPointFromBox) and whose object box the second (SetObjectBox).
    void DeleteSecondPhantom();
    void ReplaceSecondPhantom(const Box& pointBox, const Box& objectBox);

    // ---- The host objects behind the whole model ----
    // Surface list, then curve list: every live object whose record has part index 0 and a host object visible
    // in the host gets it hidden (layer mode ignored) and its hidden-by-bridge flag set, when the host hid it.
    // No redraw.
    void HideBoundHostObjects();
    // The same walk: every such host object the bridge hid is shown again and its flag cleared, when the host
    // showed it; then the active document is redrawn. Host objects the user hid are left alone.
    void ShowBoundHostObjects();
    // Highlights in the host (code 2007) every object with a record of the surface, then the curve selection;
    // then redraws.
    void HighlightSelectionInHost();
    // Empties the model's surface (curve) selection, then deselects in the host every selected host object of
    // a part-0 record of the surface (curve) list; both, surfaces first.
    void DeselectSurfacesInHost();
    void DeselectCurvesInHost();
    void DeselectAllInHost();
    // Layers of the host table that are not reference layers, as model layers (index, name, current, visible,
    // colour; black becomes (192, 192, 192)), merged into `layers` replacing what it held. True when the merge
    // succeeded; false for no list.
    bool ImportHostLayers(const CRhinoLayerTable& table, CLayerList* layers);
    // Surface list, then curve list: every live curve or surface with a host object takes the layer at the host
    // object's layer index in `layers` (kept when the list holds no such layer) and, when the host colour comes
    // from the object, that colour with colour by layer cleared.
    void ApplyHostLayers(CLayerList* layers);
    // Every kernel mesh of the surface list written as ASCII STL to the file at `path`, as KRTWriteFile writes (a
    // file replaced whole). 0 (also with no mesh), KRT_ERR_NOFILE when the file cannot be opened, else the first
    // failing mesh's status or KRT_ERR_WRITE_TEXT, a file then kept as it was.
    int DumpSurfaceMeshes(const wchar_t* path);

    // ---- Export into the host document ----
    // New host objects owned by the host, not linked to model objects, added with default attributes; the views
    // are not redrawn. On the interface thread only: from another thread nothing is added, the answer is false
    // and the command line says so.
    // The curve's trace by its shape: one point, line, arc or circle object from the first element of that kind
    // the host takes; a polyline of the elements' starts and the last end (cleaned, false when not valid); else
    // one poly-curve of the elements in order, runs of lines as line or polyline segments (a run ending the
    // trace always a polyline), arcs and circles as arc segments, elements that give no curve left out. The id
    // of the new object into *id; false (id untouched) for no curve, trace or point, or when nothing was added.
    bool AddObjectToDocument(MObject* object, ON_UUID* id);
    // Each curve of the list in order; `ids` (16-byte ids, may be null) emptied, then the id of every object
    // added appended. True when at least one was added: false for an empty list, one of which none could be
    // added, and off the interface thread.
    bool AddObjectsToDocument(CObList* objects, ElemArray* ids);
    // One host mesh of the surface's live triangles in order, three own vertices each, face normals computed;
    // false for no mesh, an invalid result, a refusal or an exception.
    bool AddSurfaceMeshToDocument(MObject* object);
    // Each surface of the list in order; true when at least one mesh was added (as the list of curves).
    bool AddSurfaceMeshesToDocument(CObList* objects);
    // One host mesh of the triangles (three vertex indices each, into `vertices`, three doubles a vertex), each
    // with three own vertices, faces in input order, no normals. False, nothing added, for no triangle, an index
    // outside 0..vertexCount - 1, an invalid mesh, a refusal or an exception.
    bool AddTriangleMeshToDocument(int vertexCount, int triangleCount, const double* vertices, const int* indices);
    // The project's display mesh (workspace vertices, normals, index triples), every face's triple reversed:
    // with `singleMesh` one mesh; else a relief mesh and a flat-base mesh (triangles with every corner's z within
    // 1e-14 of 0), each holding every vertex and added when it has faces. False, nothing added, without the
    // arrays, for normals not one per vertex, an index outside the vertices, no face at all, an invalid mesh or
    // an exception; false when the host refuses a mesh.
    bool AddOperationMeshToDocument(Rop* op, bool singleMesh);
    // ---- Host objects for the work geometry ----
    // Host arrays (PtrArray of CRhinoObject*, not owning them) are made with capacity and grow step equal to
    // the number found, only when something qualifies (the out pointer is left alone otherwise); the caller
    // frees them. A model object brings its host object when its state is the walked list's kind (1 in a
    // selection, 2 in a master list), its record names a host object, that object is visible when asked, and
    // the record's part index is 0 (a brep of many faces comes once). 0, or the failing array call's status
    // (reported through KRTReportError).
    // Not hidden, on a shown layer, and its attributes say visible.
    static bool IsHostObjectVisible(const CRhinoObject* host);
    // The surface selection (selected), then the surface list (unselected): a host object goes to `alreadyFaceted`
    // when its record's mesh tolerance equals the tolerance exactly, else to `toFacet`.
    int CollectSurfaceHostObjects(PtrArray** toFacet, PtrArray** alreadyFaceted, double tolerance, bool visibleOnly,
                                  bool unselected, bool selected);
    // The curve selection (selected), then the curve list (unselected).
    int CollectCurveHostObjects(PtrArray** hosts, bool visibleOnly, bool unselected, bool selected);
    // The objects of the list, with no state test, visible only.
    int CollectListHostObjects(PtrArray** hosts, CObList* objects);
    // BindWorkMeshToSurface for each mesh of the ring in order; a bound surface then takes the default
    // attributes, its name from the host, and the database box grows by its box. Unbound meshes are skipped.
    // True.
    bool BindWorkMeshes(Ring* meshes);
    // The surface object at (link's first index + the mesh record's part index) of the surface list, through
    // the mesh's host record and the host object's link, takes the mesh (its old one freed) and the record's
    // four values; the mesh's record is freed. Null, nothing changed, without a record, a link or an object.
    MSurface* BindWorkMeshToSurface(Mesh* mesh);

    // ---- Work geometry from host objects ----
    // Every build reads the unit system of the active document, frees the previous work curves and, from the
    // host objects given, makes new work curves (kept only when they hold traces) and a new work part (kept,
    // replacing and freeing the previous one, only when it holds meshes; its meshes go to their surface
    // objects, it keeps their box). Copies of the new traces go to their curve objects (BindWorkTraceCopies).
    // Host geometry is read, never changed. Traces keep the host's coordinates; the part is scaled to
    // millimetres or inches. Always 0.
    // The host objects of the ring's model objects (records naming a host object, part index 0; no other test),
    // traced at the first tolerance (0.001); deep copies of the traces are appended to `out`. Unlike the other
    // builds: 0, or the status of the failure the build reported (a curve refused, say).
    int BuildWorkCurvesFromObjects(Ring* objects, TraceNode** out);
    // The visible curve host objects, selected and not, traced with the tolerance as the first one.
    int BuildWorkCurves(double tolerance);
    // The host objects of the list's model objects, both tolerances kernel tolerance slot 7; copies to `out`.
    int BuildWorkCurvesFromList(CObList* objects, TraceNode** out);
    // Surfaces (faceted at the tolerance, or their render meshes taken when already faceted there) and curves,
    // each group selected and/or not as the flags ask, visible only.
    int BuildWorkGeometry(double tolerance, bool unselectedSurfaces, bool selectedSurfaces, bool unselectedCurves,
                          bool selectedCurves);
    int BuildWorkGeometryFromAll(double tolerance);
    // Free the kernel meshes (traces) the surface (curve) list's objects hold, whatever their state; true.
    bool FreeSurfaceGeometry();
    bool FreeCurveGeometry();
    // The core of the builds; the arrays may be null. 0, or the status of the failure it reported to the user.
    int BuildWorkData(const double* tolerances, PartGeom** workPart, GeomObj** workCurves, PtrArray* toFacet,
                      PtrArray* alreadyFaceted, PtrArray* curves);
    // Meshes every object of the array into tagged kernel meshes added to the part: a host mesh as it is, anything
    // else through the host's render meshes made at the tolerance (one per brep face, part index the face index).
    int FacetHostObjects(PtrArray* hosts, double tolerance, PartGeom* part);
    // The same, taking the render meshes the objects hold when they were made at the tolerance.
    int AddHostRenderMeshes(PtrArray* hosts, double tolerance, PartGeom* part);
    // Tagged curve records of the host curves, poly-curves and points onto the geometry object.
    int AddHostCurves(PtrArray* hosts, GeomObj* geometry);
    // One tagged trace per curve record of the geometry object (a compound's pieces joined in order).
    int TraceWorkCurves(double tolerance, GeomObj* geometry);
    // Entries whose geometry is a mesh; a brep or surface (0 for no array).
    static int CountMeshHostObjects(PtrArray* hosts);
    static int CountBrepHostObjects(PtrArray* hosts);
    // Frees a geometry object the bridge made, with the host records of its curve records.
    static void FreeBridgeCurves(GeomObj** curves);
    // Frees a part the bridge made with any mesh still in it and that mesh's host record.
    static void FreeBridgePart(PartGeom** part);

    // ---- Work-geometry variants and helpers nothing in the plug-in calls ----
    // The older build over one host array: its breps and surfaces converted to kernel faces and faceted by the
    // kernel at the first tolerance (times the unit factor when the unit is known) into a new part, its curves and
    // points traced into a new geometry object; a curve that cannot be converted shows string 62197 and builds
    // nothing. Empty results are freed; the others handed out (null otherwise). A kernel status, reported.
    int BuildWorkGeometryFromBreps(PtrArray* hosts, PartGeom** part, GeomObj** curves);
    // With flags holding 2: every brep (or surface with a brep form) of the array converted with one face per
    // brep face (attribute i of the attributes array, when given) and handed to the part; 0 or the first failure.
    int AddHostBrepFacesToPart(PtrArray* hosts, PtrArray* attributes, int flags, PartGeom* part);
    // A copy of the host object with a new CTarnwickUserData replaces it in its document (said on the command
    // line, then redrawn); an object already carrying one, or a failure, is said too. True.
    bool AttachTarnwickUserData(CRhinoObject* host);
    // One host-backed surface with a zeroed record for each non-null entry of the ring (each host mesh of the
    // array), added; 0, or KRT_ERR_NOMEM when a record cannot be made.
    int AddEmptySurfaceObjects(Ring* entries);
    int AddMeshHostObjects(PtrArray* hosts);
    // One host-backed curve per host curve or point of the array, record {serial, -1, host, never meshed}, added.
    int AddCurveHostObjects(PtrArray* hosts);
    // AddBrepHostObject for every brep host object of the array; the first failing status. The checked form
    // runs only when the array holds breps or surfaces and reports a failure (KRTReportError).
    int AddBrepHostObjects(PtrArray* hosts);
    int AddBrepHostObjectsChecked(PtrArray* hosts);
    // The active document's normal or locked active points and curves (surfaces, breps and meshes) into a new
    // array (none when nothing is found); only selected ones when `selected` is set and `all` is not.
    int CollectHostCurvesAndPoints(PtrArray** out, bool all, bool selected);
    int CollectHostSurfaces(PtrArray** out, bool all, bool selected);
    // True when the record's host object is in the array and its serial number is the record's.
    static bool IsReferencedHostInArray(const HostObjectRef* ref, PtrArray* hosts);
    // The curve twins of BindWorkMeshes and BindWorkMeshToSurface, through a trace's tag (its extra ring): the
    // curve object takes the trace (its old one destroyed) and its name from the host. A bound trace leaves its
    // node (the node's trace pointer nulled), so that the list never frees what the curve now owns.
    bool BindWorkTraces(TraceNode* first);
    MObject* BindWorkTraceToCurve(Trace* trace);
    // Tagged deep copies of the list's traces bound by BindWorkTraces, so that each host-backed curve object
    // holds the trace of its host curve while the list keeps its own; copies no curve object takes are freed.
    void BindWorkTraceCopies(TraceNode* traces);
    // Entries whose geometry is a curve; surface-list objects holding a mesh; curve-list (curve-selection)
    // objects holding a trace.
    static int CountCurveHostObjects(PtrArray* hosts);
    int CountMeshedSurfaces();
    int CountTracedCurves();
    int CountTracedSelectedCurves();
    // Frees the arrays given (null ones skipped) and nulls their pointers.
    static void FreeHostArrays(PtrArray** first, PtrArray** second, PtrArray** third);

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
