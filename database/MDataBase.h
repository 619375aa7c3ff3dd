#pragma once
// The model database: the plug-in's registry of model objects, its own view
// of the host document's geometry. It keeps every object in lists by group
// and by state, holds the work geometry handed to the kernel, a clipboard,
// the reports of the last selection changes, two dimension style presets and
// the operation guard. One database exists, made and owned by the command
// handler; every other part reaches it through the handler.
//
// Groups and lists. An object's group follows its type flags: curves (8),
// surfaces (0x10), other objects (neither; nothing adds one). Each group has
// a master list (kind 2), a deleted list (kind 4) and a selection (kind 1).
// An object enters its master list when added (state 2) and stays there for
// its life whatever its state; a selection or deleted list holds an object
// exactly while the object's state word equals the list's kind. MoveObject
// keeps both together, and it never lets a selection or deleted list hold
// an object twice, nor a selection a deleted object. Live objects (state bit
// 4 clear) are the ones counted, drawn, picked and handed to the kernel.
//
// Selection reports. Each group has a SelectionChange trio: the objects that
// left the selection, stayed and were added, refilled by every selection
// change of that group. The host selection follows it: the first list is
// deselected in the host, the other two selected.
//
// Work geometry. The work curves and the work part refer to the traces and
// meshes the model objects own; the database frees only its own records and
// lists, never what they point at. Spare trace-list nodes wait in the
// trace-node pool for the next fill.
//
// The database has no view interface (nothing assigns one): its objects'
// drawing, picking and snapping answer false, and the snap options are both
// switches off with the tolerance 0.1.

#include <vector>

#include "database/CMObList.h"
#include "database/HostAttributeRecord.h"
#include "database/MDataBaseRHINO.h"
#include "database/MObject.h"
#include "dimensions/DimensionStyle.h"
#include "kernel/foundation/colour.h"
#include "kernel/foundation/fio.h"
#include "kernel/foundation/types.h"
#include "platform/mfc/CObList.h"
#include "platform/mfc/CString.h"
#include "platform/win32/win_types.h"

class CLayer;
class CLayerList;
class CViewState;
class MCurve;
struct SnapResult;
class MDataBaseClipBoard;
class MDBaseMopsInterface;
class MDBaseViewInterface;
class MObject;

// Bytes of one attribute block of the list file.
constexpr int LIST_ATTRIBUTE_BLOCK_BYTES = 86;

// Bits of the scope word of the group operations: the groups, and the lists chosen in them.
enum ScopeWord : int {
    SCOPE_SELECTIONS = 0x1,
    SCOPE_MASTER_LISTS = 0x2,
    SCOPE_CURVES = 0x10,
    SCOPE_SURFACES = 0x20,
    SCOPE_OTHERS = 0x40,
    // Every group, master lists and selections: the master lists are taken, and they hold the selected objects.
    SCOPE_EVERYTHING = 0x73,
};

// The report of one selection change: pointers only, refilled by the next report of the same group.
struct SelectionChange {
    CObList* left;   // objects that left the selection
    CObList* stayed; // objects that stayed selected
    CObList* added;  // objects newly selected
};

class MDataBase : public CObject, public MDataBaseRHINO {
    DECLARE_SERIAL(MDataBase)
public:
    // The empty database: ten empty lists with their kinds, empty box, empty work geometry records, the six
    // reports, the clipboard, the guard, both dimension styles with preset 0 current.
    MDataBase();
    // The same, keeping the two values and making the guard with them.
    MDataBase(int contextValue, int viewStateValue);
    // Frees the database's own records, lists and reports; model objects still listed are not deleted.
    ~MDataBase() override;
    MDataBase(const MDataBase&) = delete;
    MDataBase& operator=(const MDataBase&) = delete;

    // Nothing: the database is never written through an archive.
    void Serialize(CArchive& archive) override;

    // ---- Life ----
    // Empties the database for a new model: selections cleared, clipboard emptied, normal and selected
    // objects destroyed (with `force` false, objects the guard reports as used stay), intersection records
    // freed, the work curves' nodes moved to the pool, the work part's mesh list cleared, the box emptied.
    // Deleted objects stay in their master and deleted lists.
    void ResetContents(bool force);
    // Destroys every deleted object of every group (the model objects of deleted host objects and the retired
    // twins of replaced ones): for a document that closed, whose host objects went with it.
    void PurgeDeletedObjects();
    // Makes dimension style 0 or 1 current; another index changes nothing.
    void SetCurrentDimensionStyle(int index);
    DimensionStyle* GetCurrentDimensionStyle() const { return m_currentDimensionStyle; }
    void SetChangeStamp(int stamp) { m_changeStamp = stamp; }
    int GetChangeStamp() const { return m_changeStamp; }
    // Empties the boxes of the work part, the work curves and the two other geometry objects.
    void InitWorkBoxes();

    // ---- Kernel lists of model objects ----
    // Entries qualify when live and of the group's type (curve 8, surface 0x10), and visible (MGraphic::IsVisible)
    // when asked. A fill takes them in list order and stops at the first append that fails.
    // Empties the ring, then a pointer to each visible live curve of the list; 0 or the failing append's status
    // (the ring keeps what was appended before it).
    int FillCurveNodeList(Ring* ring, CObList* objects);
    // The same into the database's curve pointer ring, visible only when the flag is non-zero; the ring, or null
    // when an append fails.
    Ring* FillCurvePointerRing(int visibleOnly, CObList* objects);
    // FillCurvePointerRing over the curve selection, visible only.
    Ring* GetSelectedCurveNodeList();
    // The same selection into a new ring (LSTDestroy; the caller's); null when it cannot be made or filled.
    Ring* CreateCurvePointerRing(int visibleOnly, CObList* objects);
    // The geometry object's trace nodes go to the trace-node pool; then one node (from the pool first) per
    // qualifying curve, naming its trace. The first node, or null when none qualified or a node cannot be made.
    TraceNode* FillTraceNodes(int visibleOnly, CObList* objects, GeomObj* geometry);
    // FillTraceNodes over the curve list, visible only, into the work curves; their box the tight box of the
    // visible host curves behind them, their stamp the change stamp.
    GeomObj* BuildWorkCurves();
    using MDataBaseRHINO::BuildWorkCurves;
    // The live curves of the curve list that are not hidden (layers not looked at) into the all-curves object.
    TraceNode* BuildAllCurvesObject();
    // The list's nodes go to the pool; then one node per non-null object of the ring (model-object pointers)
    // naming its kernel record, with no other test; 0, KRT_ERR_NOMEM, or the failing link's status.
    int FillTraceNodesFromRing(Ring* objects, TraceNode** list);
    // Empties the work part's mesh ring, then the mesh of each qualifying surface that has one; the ring, or
    // null when an append fails (the ring then left empty, never half filled).
    Ring* FillWorkPartMeshes(int visibleOnly, CObList* objects);
    // FillWorkPartMeshes, visible only, over the surface list (or selection); the part's box over its meshes,
    // its stamp the change stamp.
    PartGeom* BuildWorkPartFromSurfaces();
    PartGeom* BuildWorkPartFromSelection();
    Ring* FillSelectedSurfaceMeshes();
    PartGeom* GetWorkPart() const { return m_workPart; }
    GeomObj* GetWorkCurves() const { return m_workCurves; }
    GeomObj* GetAllCurvesGeometry() const { return m_allCurvesGeometry; }
    TraceNode* GetTraceNodePool() const { return m_traceNodePool; }
    // The work curves' and the all-curves object's nodes go to the pool and the work part's mesh ring is
    // emptied: for when the traces or meshes they name are about to be freed.
    void ForgetWorkLists();
    const Box& GetBox() const { return m_box; }

    // ---- The adding interface (MDataBaseRHINO) ----
    // The work part's mesh ring and the work curves' trace list refer to meshes and traces that model
    // objects own: replacing either frees the record and what else it owns, never those meshes and traces
    // (the trace nodes go to the trace-node pool). Handing in the record already held changes nothing.
    void SetWorkPart(PartGeom* part) override;
    void SetWorkCurves(GeomObj* curves) override;
    // Adding: an object already in its master list changes nothing and answers its position. Otherwise the
    // object takes state 2 and a default name when it has none, and is appended to its master list; the
    // answer is its index there. A curve also takes this database as owner; a surface keeps the owner its
    // constructor gave it. The database owns what it adds.
    int AddSurface(MGraphic* object) override;
    int AddCurve(MGraphic* object) override;
    void AddSurfaces(CObList* objects) override;
    void AddCurves(CObList* objects) override;
    // For each object in order: added, then given record i of `attributes` (none past the count or for a
    // null array), then named again when the record left it unnamed.
    void AddSurfacesWithAttributes(CObList* objects, HostAttributeArray* attributes) override;
    void AddCurvesWithAttributes(CObList* objects, HostAttributeArray* attributes) override;
    // Creating: new objects over kernel meshes (a Ring of Mesh pointers) or traces (the nodes of a TraceList
    // from `first` round the ring), added. Each object takes over its mesh or trace: the caller afterwards
    // frees only the ring or the nodes, never what they point at. The answer is a new list the caller
    // deletes without deleting its objects: surfaces at its head one by one (reverse ring order), curves at
    // its tail (ring order); an empty or missing ring gives an empty list.
    CObList* CreateSurfacesWithAttributes(Ring* meshes, HostAttributeArray* attributes) override;
    CObList* CreateSurfaces(Ring* meshes) override;
    // A new surface over the mesh with this database as owner, added.
    MSurface* CreateSurface(Mesh* mesh) override;
    // A new list holding a new curve over the trace, added; null (nothing made) for no trace.
    CObList* CreateCurve(Trace* trace) override;
    CObList* CreateCurvesWithAttributes(TraceNode* first, HostAttributeArray* attributes) override;
    CObList* CreateCurves(TraceNode* first) override;

    // ---- Names and attributes ----
    // An unnamed curve is named by its type name (through its owner), "Region" when that is empty, followed
    // by the number of live curves now in the curve list.
    void NameCurve(MGraphic* object);
    // An unnamed surface is named by string 62181 ("Mesh" when that is empty) followed by the number of live
    // surfaces now in the surface list.
    void NameSurface(MGraphic* object);
    // With a record: the layer of that name in the document's layer list, else the list's first layer, else
    // the layer left alone (also for no list); the record's colour, its name (maybe empty) and its colour by
    // layer. Without a record: the name emptied and colour by layer set. Nothing for no object.
    void ApplyHostAttributes(MGraphic* object, const HostAttributeRecord* record);
    // New surfaces (owner this database) over the ring's non-null meshes, in ring order, not added: state,
    // name and lists as the constructor left them. The caller deletes the list and decides on the objects.
    CObList* CreateSurfaceObjects(Ring* meshes);
    // New curves over the nodes' traces (their shape class in the type flags), in ring order, not added.
    CObList* CreateCurveObjects(TraceNode* first);
    // Record i and the default surface name for each object of the list, without adding it.
    void ApplyAttributesToSurfaces(CObList* objects, HostAttributeArray* attributes);

    // ---- State moves ----
    // The one primitive that changes an object's state: moves `object` from `from` to `to`. Its first entry
    // in `from` is removed unless `from` is a master list; its state word becomes the kind of `to`; it is
    // appended to `to` unless that is a master list. False, with nothing changed, when `from` is empty, `to`
    // is missing, `object` is not in `from`, `to` already holds it, or `to` is a selection and the object
    // is deleted: every selection and deleted list holds an object at most once, and never a deleted one
    // in a selection.
    bool MoveObject(CMObList* from, MObject* object, CMObList* to);
    // Selection list -> master list (state 2); false when the object is not selected.
    bool DeselectCurve(MObject* object);
    bool DeselectSurface(MObject* object);
    // Each object of the list from the master list into the selection (state 1), or back (state 2).
    void SelectCurveList(CObList* objects);
    void DeselectCurveList(CObList* objects);
    void SelectSurfaceList(CObList* objects);
    void DeselectSurfaceList(CObList* objects);
    // Deleted list -> master list (state 2); false when the object is not deleted.
    bool UndeleteCurve(MObject* object);
    bool UndeleteSurface(MObject* object);
    // Refused (false, nothing changed) while the operation guard reports the object in use, unless `force`
    // is non-zero; otherwise deselected, then moved into the deleted list (state 4), staying in its master
    // list. False for an object not in this database's group or already deleted.
    bool DeleteCurve(MObject* object, int force);
    bool DeleteSurface(MObject* object, int force);
    // Every object of the selection gets state 2; the selection is emptied.
    void ClearCurveSelection();
    void ClearSurfaceSelection();
    void ClearOtherSelection();
    // Every live object of the master list not yet selected goes into the selection (state 1).
    void SelectAllCurves();
    void SelectAllSurfaces();
    // Moves every object of `from` that is not in use (every one with `force`) and that `to` accepts (as
    // MoveObject) into `to`, and appends it to `moved`. The redraw code is taken and not used.
    void TransferObjects(CMObList* from, CMObList* to, int force, CObList* moved, int redrawCode);
    // Removes from the list, and deletes, every object whose state word shares a bit with the mask and
    // that is not in use (any such object when `force` is non-zero).
    void DeleteObjectsByState(int mask, CObList* list, int force);
    // Removes the object's first entry from `from` and appends it to `to`, the state word untouched; false,
    // with nothing changed, when `from` lacks it, `to` is missing or `to` (not a master list) holds it.
    bool TransferObject(CMObList* from, MObject* object, CMObList* to);
    // Empties the list and deletes each of its objects once, after taking the kernel record out of its
    // wrapper so that the record survives (its owner is whoever made it).
    void DeleteObjectsKeepGeometry(CObList* objects);
    // A new change stamp (KRTNextId) for every object of the list, or of the curve selection.
    void RenewStamps(CObList* objects);
    void RenewCurveSelectionStamps();
    // Every live object of the master list that the pick hits (its Pick slot) or that lies in the region
    // (IsInRegion) is selected: state 1, at the head of the selection for a pick nearer than 10000, else
    // at its tail; it stays in the master list. True when anything was hit.
    bool PickCurvesIntoSelection(const void* pick);
    bool PickSurfacesIntoSelection(const void* pick);
    bool RegionSelectCurves(Trace* region);
    bool RegionSelectSurfaces(Trace* region);

    // ---- Selection and its reports ----
    // Every select, toggle, extend, deselect and clear "with report" fills its group's SelectionChange
    // trio (objects that left, stayed, were added), stores its address in `change` (when given) and leaves
    // it until that group's next report. Each trio list names an object at most once, in first-seen order.
    // 1 when the object is in the curve, surface or other-object selection (by pointer), else 0.
    int IsObjectSelected(const MObject* object) const;
    // 1 when the list holds the object (by pointer), else 0.
    static int IsObjectInList(const MObject* object, const CObList* list);
    // The trio of replacing `selection` by `objects` (null: by nothing): selected and not listed, selected
    // and listed (list order), listed and not selected (list order).
    static void ComputeSelectionChange(const CObList* objects, const CObList* selection, SelectionChange* change);
    // The trio of toggling `objects` in `selection`: listed and selected (list order), selected and not
    // listed, listed and not selected (list order).
    static void ComputeToggleChange(const CObList* objects, const CObList* selection, SelectionChange* change);
    // The selection becomes the objects that stayed, then the added ones, in list order. A listed object
    // that is not in the group's master list (another group's, another database's) or is deleted is
    // reported as added but not selected.
    void SelectSurfaces(CObList* objects, SelectionChange** change);
    void SelectCurves(CObList* objects, SelectionChange** change);
    void SelectOthers(CObList* objects, SelectionChange** change);
    // The selection becomes its symmetric difference with the list (those that stay first, then those
    // toggled on).
    void ToggleSurfaceSelection(CObList* objects, SelectionChange** change);
    void ToggleCurveSelection(CObList* objects, SelectionChange** change);
    void ToggleOtherSelection(CObList* objects, SelectionChange** change);
    // Replaces the curve selection by the live curves of the curve list that the ring's entries (model
    // object pointers) name, in ring order; entries naming nothing such are skipped.
    void SelectCurvesFromNodeList(Ring* objects, SelectionChange** change);
    // Adds the listed curves not yet selected; reported as a toggle, but the listed curves already selected
    // stay selected.
    void ExtendCurveSelection(CObList* objects, SelectionChange** change);
    // Reports (nothing, the selection, every live object of the master list), then selects exactly those
    // live objects in master-list order.
    void SelectAllSurfacesWithReport(SelectionChange** change);
    void SelectAllCurvesWithReport(SelectionChange** change);
    void SelectAllOthersWithReport(SelectionChange** change);
    // Deselects each listed object, then reports (the list, nothing, nothing).
    void DeselectSurfacesWithReport(CObList* objects, SelectionChange** change);
    void DeselectCurvesWithReport(CObList* objects, SelectionChange** change);
    void DeselectOthersWithReport(CObList* objects, SelectionChange** change);
    // Splits the list by group and deselects each part with its group's report.
    void DeselectObjectsWithReport(CObList* objects, SelectionChange** curveChange, SelectionChange** surfaceChange,
                                   SelectionChange** otherChange);
    // Appends each object to `curves` (type flag 8), else `surfaces` (0x10), else `others`.
    static void SplitObjectsByKind(const CObList* objects, CObList* curves, CObList* surfaces, CObList* others);
    // Reports (the selection, nothing, nothing), then clears it.
    void ClearSurfaceSelectionWithReport(SelectionChange** change);
    void ClearCurveSelectionWithReport(SelectionChange** change);
    void ClearOtherSelectionWithReport(SelectionChange** change);
    // Other objects moved between their list and their selection, without a report.
    void SelectOtherObjects(CObList* objects);
    void DeselectOtherObjects(CObList* objects);
    bool DeselectOtherObject(MObject* object);
    void SelectAllLiveOthers();

    // ---- Queries ----
    // The number of live objects in the curve list, the surface list.
    int GetCurveCount() const;
    int GetSurfaceCount() const;
    // The layer new objects get: none.
    CLayer* GetCurrentLayer() const { return nullptr; }
    // The curve-start and curve-arrow switches and the tessellation tolerance objects draw and pick with.
    void GetSnapOptions(BYTE* showStart, BYTE* showArrow, double* tolerance) const;
    // The display name of a model-object kind by its type flags.
    void GetObjectTypeName(CString& text, int flags) const;
    CMObList* GetCurveList() { return &m_curveList; }
    CMObList* GetSurfaceList() { return &m_surfaceList; }
    CMObList* GetSurfaceSelection() { return &m_surfaceSelection; }
    CMObList* GetCurveSelection() { return &m_curveSelection; }
    MDBaseViewInterface* GetViewInterface() const { return m_viewInterface; }
    MDBaseMopsInterface* GetMopsInterface() const { return m_mopsInterface; }
    CMObList* GetDeletedCurveList() { return &m_deletedCurveList; }
    CMObList* GetDeletedSurfaceList() { return &m_deletedSurfaceList; }
    // The live entries of the curve and surface selections.
    int GetSelectedCurveCount() const;
    int GetSelectedSurfaceCount() const;
    // The triangles of the live surfaces' meshes, summed.
    int GetTriangleCount() const;
    // The 16 bytes of the id of the host object behind a live curve of the curve list; false, the id all
    // zeros, for any other object or a curve without a host object.
    bool GetCurveHostObjectId(const MObject* object, unsigned char id[16]) const;
    // Empties the list and fills it with the model objects bound to the host object of that id (16 bytes as
    // GetCurveHostObjectId gives them); false, the list empty, when there are none.
    bool FindObjectsByHostId(const unsigned char id[16], CObList* objects);
    // The entry at that position of the curve list, deleted curves included; null out of range.
    MObject* GetCurveAt(int index);
    // Positions among the live curves only: of the object, of the first curve over the trace; -1 for none.
    int IndexOfLiveCurve(const MObject* object) const;
    int IndexOfCurveByTrace(const Trace* trace) const;
    // The first live curve over the trace, the first live surface over the mesh; null for none.
    MObject* FindCurveByTrace(const Trace* trace) const;
    MObject* FindSurfaceByMesh(const Mesh* mesh) const;

    // ---- List utilities ----
    // Appends the source's objects to the destination in order (nothing for an empty source or no
    // destination); the destination.
    static CObList* AppendObjects(CObList* destination, const CObList* source);
    // A new list (the caller's) of the first list's objects, then the second's; null when both are empty.
    static CObList* MergeLists(const CObList* first, const CObList* second);
    // Appends every source object's non-null clone to the destination.
    static void CloneObjects(const CObList* source, CObList* destination);
    // Reverses the entries in place, pairwise from both ends (the middle one of an odd count stays).
    static void ReverseList(CObList* objects);
    void ReverseCurveList() { ReverseList(&m_curveList); }
    void ReverseSurfaceList() { ReverseList(&m_surfaceList); }

    // ---- Boxes ----
    // The database box grows by the box.
    void UnionBox(const Box* box);
    // The union of the live objects' boxes, in the frame when one is given.
    static void ComputeListBox(const Csys* frame, CObList* objects, Box* box);
    // The tight box of the visible host objects behind live model objects, in world or frame coordinates;
    // the last stores it as the database box.
    void GetHostBox(Box* box);
    void GetHostBoxInFrame(const Csys* frame, Box* box);
    void UpdateBoxFromHost();
    // The same for the curves' or the surfaces' host objects, only the visible ones when `visibleOnly`.
    void GetCurvesHostBox(int visibleOnly, Box* box);
    void GetSurfacesHostBox(int visibleOnly, Box* box);

    // ---- Filters (new lists belong to the caller, who deletes them without their objects) ----
    // Curves of the list whose radius lies strictly between low - 1e-6 and high + 1e-6, whatever their state.
    static CObList* SelectCurvesByRadius(double low, double high, const CObList* objects);
    // Planar curves of the list whose plane is parallel to the frame's XY plane (normal along its z axis,
    // either way, within 1e-6).
    static CObList* SelectCurvesParallelToFrame(const Csys* frame, const CObList* objects);
    // Objects of the list whose state shares a bit with the list's kind, whose type flags share a bit with the
    // mask and that pass their colour filter (MatchesFilter), appended to `result`.
    static void CollectByColorMask(const CMObList* objects, int typeMask, int colorCount, const int* colorMask,
                                   CObList* result);
    // The same without the state test.
    static void CollectByColorMaskAnyState(const CObList* objects, int typeMask, int colorCount, const int* colorMask,
                                           CObList* result);
    void CollectCurvesByColorMask(int typeMask, int colorCount, const int* colorMask, CObList* result);
    void CollectSurfacesByColorMask(int typeMask, int colorCount, const int* colorMask, CObList* result);
    // A new list of the curves of these kinds in state 2 (neither selected nor deleted).
    CObList* GetCurvesOfKind(int typeMask);

    // ---- Layers ----
    // Stores the host's current layer colour.
    void SetLayerColor(unsigned short red, unsigned short green, unsigned short blue);
    // Each object whose layer is not in the document's layer list takes the list's current layer; without a
    // current layer string 62612 is shown for it and it is left alone. Nothing without a layer list.
    void RepairObjectLayers(CObList* objects);
    // The live curves (surfaces) on the layer: counted, or appended to the list.
    int CountLiveCurvesOnLayer(const CLayer* layer) const;
    int CountLiveSurfacesOnLayer(const CLayer* layer) const;
    void CollectLiveCurvesOnLayer(CObList* objects, const CLayer* layer) const;
    void CollectLiveSurfacesOnLayer(CObList* objects, const CLayer* layer) const;

    // ---- Drawing, picking and transforming lists ----
    // One slot per object of the list, in list order: Draw, Redraw, Draw with 0x80, Redraw 0x1000 and 0x2000,
    // DrawWithColor.
    void DrawObjects(CObList* objects, int flags);
    void RedrawObjects(CObList* objects, int flags);
    void DrawObjectsFlagged(CObList* objects, int flags);
    void HighlightObjects(CObList* objects);
    void UnhighlightObjects(CObList* objects);
    void DrawObjectsWithColors(CObList* objects, const ColorRGB16* colour, int style, int flags);
    // Draw only the objects whose state shares a bit with the list's kind (a master list: its normal
    // objects; a selection: its selected ones).
    void DrawListByState(CMObList* objects, int flags);
    void DrawListByStateWithColors(CMObList* objects, const ColorRGB16* colour, int style, int flags);
    void DrawCurves(int flags);
    void DrawSurfaces(int flags);
    void DrawSelectedSurfaces(int flags);
    void DrawCurvesWithColors(const ColorRGB16* colour, int style, int flags);
    void DrawSurfacesWithColors(const ColorRGB16* colour, int style, int flags);
    void DrawSelectedCurvesWithColors(const ColorRGB16* colour, int style, int flags);
    void DrawSelectedSurfacesWithColors(const ColorRGB16* colour, int style, int flags);
    // Draw the live objects of the list.
    void DrawLiveObjects(CObList* objects, int flags);
    // DrawLiveObjects on the lists the scope word chooses: groups 0x10 curves, 0x20 surfaces, 0x40 other
    // objects; bit 2 their master lists, else bit 1 their selections.
    void DrawGroups(int scope, int flags);
    // DrawGroups over every group's master list.
    void DrawAll(int flags);
    // A new list (the caller's) of the objects whose state shares a bit with the list's kind, whose type
    // flags share a bit with the mask and which the pick hits: the nearest at its head, the other hits
    // after it in no order of distance. Empty, never null, without a hit.
    CObList* PickObjects(const void* pick, CMObList* objects, int typeMask);
    CObList* PickCurves(const void* pick, int typeMask);
    CObList* PickSurfaces(const void* pick, int typeMask);
    CObList* PickSelectedCurves(const void* pick, int typeMask);
    CObList* PickSelectedSurfaces(const void* pick, int typeMask);
    // The same filter with the region test, in list order.
    CObList* FindObjectsInRegion(Trace* region, CMObList* objects, int typeMask);
    CObList* FindCurvesInRegion(Trace* region, int typeMask);
    CObList* FindSurfacesInRegion(Trace* region, int typeMask);
    CObList* FindSelectedCurvesInRegion(Trace* region, int typeMask);
    CObList* FindSelectedSurfacesInRegion(Trace* region, int typeMask);
    // Transforms of the live objects among the entries the list holds when the call starts.
    void MoveObjects(CObList* objects, const Point3* offset);
    void RotateObjects(CObList* objects, const Point3* centre, const Point3* axis, double angle);
    void ScaleObjects(CObList* objects, double sx, double sy, double sz);
    void MirrorObjects(CObList* objects, const double* centre, int type);
    void TransformObjects(CObList* objects, int direction, const Csys* frame);
    // A clone of each such object, transformed and appended to `result` (which may be the list itself);
    // an object whose clone fails is skipped. The clones are not added to the database.
    void CopyAndMoveObjects(CObList* objects, const Point3* offset, CObList* result);
    void CopyAndRotateObjects(CObList* objects, const Point3* centre, const Point3* axis, double angle,
                              CObList* result);
    void CopyAndMirrorObjects(CObList* objects, const double* centre, int type, CObList* result);

    // ---- Whole groups ----
    // The scope word chooses lists: groups 0x10 curves, 0x20 surfaces, 0x40 other objects; bit 2 their master
    // lists, else bit 1 their selections (both bits: the master lists, which hold the selected objects too).
    // 0x73 chooses every group's master list. The group operations below that change objects end by
    // recomputing the database box over every master list (UpdateBox with 0x73, no frame).
    // Empties the box, then unions the boxes of the live objects of each chosen list: in the frame when one is
    // given (ComputeBoundingBox), else their own (GetBoundingBox).
    void UpdateBox(int scope, const Csys* frame, Box* box);
    // The list transforms on each chosen list, then the box update.
    void MoveGroups(int scope, const Point3* offset);
    void RotateGroups(int scope, const Point3* centre, const Point3* axis, double angle);
    void ScaleGroups(int scope, double sx, double sy, double sz);
    void MirrorGroups(int scope, const double* centre, int type);
    void TransformGroupsByFrame(int scope, int direction, const Csys* frame);
    // The list copies of each chosen list appended to its group's out-list (curves, surfaces, other objects;
    // a null out-list takes nothing); the copies are the caller's and are not added. Then the box update.
    void CopyMoveGroups(int scope, const Point3* offset, CObList* curves, CObList* surfaces, CObList* others);
    void CopyRotateGroups(int scope, const Point3* centre, const Point3* axis, double angle, CObList* curves,
                          CObList* surfaces, CObList* others);
    void CopyMirrorGroups(int scope, const double* centre, int type, CObList* curves, CObList* surfaces,
                          CObList* others);
    // Drawing by state (DrawListByState) of the surface, curve and other-object lists, of their selections, or
    // both; in colours, of the master lists or the selections; of the other objects alone. The scratch curves
    // (a list without a kind) are drawn when live.
    void DrawAllGroups(int flags);
    void DrawAllSelections(int flags);
    void DrawEverything(int flags);
    void DrawAllWithColors(const ColorRGB16* colour, int style, int flags);
    void DrawSelectionWithColors(const ColorRGB16* colour, int style, int flags);
    void DrawOthers(int flags);
    void DrawOthersWithColors(const ColorRGB16* colour, int style, int flags);
    void DrawSelectedOthersWithColors(const ColorRGB16* colour, int style, int flags);
    void DrawScratchCurves(int flags);
    // New lists (the caller's): the hits of PickObjects, or FindObjectsInRegion, on the curve list, then the
    // other-object list, then the surface list, each list's hits in its own order.
    CObList* PickAll(const void* pick, int typeMask);
    CObList* FindAllInRegion(Trace* region, int typeMask);
    CObList* PickOthers(const void* pick, int typeMask);
    CObList* PickSelectedOthers(const void* pick, int typeMask);
    CObList* FindOthersInRegion(Trace* region, int typeMask);
    CObList* FindSelectedOthersInRegion(Trace* region, int typeMask);
    // CollectByColorMask on the curve, surface and other-object lists (or the other-object list alone) into
    // one list.
    void CollectAllByColorMask(int typeMask, int colorCount, const int* colorMask, CObList* result);
    void CollectOthersByColorMask(int typeMask, int colorCount, const int* colorMask, CObList* result);
    // Type flag 8: the curves' hit selection; else flag 0x10: the surfaces'; else nothing. 1 in every case.
    int PickIntoSelection(const void* pick, int typeFlags);
    int RegionIntoSelection(Trace* region, int typeFlags);
    // Other objects are never selected by a pick or a region: false.
    bool PickOtherIntoSelection(const void* pick, int typeFlags);
    bool RegionOtherIntoSelection(Trace* region, int typeFlags);
    // Live curves plus live surfaces, all of them or those on the layer; live other objects likewise.
    int GetLiveObjectCount() const;
    int GetObjectCountOnLayer(const CLayer* layer) const;
    int GetOtherCount() const;
    int GetOtherCountOnLayer(const CLayer* layer) const;
    CMObList* GetOtherList() { return &m_otherList; }
    // The other group's layer collector: other objects are not collected by layer, so nothing is appended.
    void CollectOthersOnLayer(CObList* objects, const CLayer* layer) const;

    // Deleting keeps objects: a deleted object stays in its master list (state 4) and joins its deleted list.
    // Each listed object deleted with force in the group that holds it.
    void DeleteObjectsForced(CObList* objects);
    // Tries the other-object group, then (when forced, or when the guard does not report the object in use) the
    // curve group, then the surface group; whether one of them deleted it.
    bool DeleteObject(MObject* object, int force);
    // Empties the out-lists; each listed object not in use (any, with `force`) is deleted with force in the
    // group that holds it and appended to that group's out-list. Objects no group deletes are not listed.
    void DeleteObjects(CObList* objects, int force, CObList* curves, CObList* surfaces, CObList* others);
    // As DeleteCurve, for the other-object group.
    bool DeleteOther(MObject* object, int force);
    // Empties the out-lists. Bit 1: each chosen group's selected objects move to its deleted list; bit 2: each
    // chosen group's selection is cleared, then every object of its master list moves to its deleted list.
    // Objects in use stay unless forced. Each object moved is appended to its group's out-list. Then the box
    // update.
    void DeleteGroups(int scope, int force, CObList* curves, CObList* surfaces, CObList* others);
    void DeleteAll(int force, CObList* curves, CObList* surfaces, CObList* others);
    void DeleteAllUnreported(int force);
    // Empties the out-lists; deletes the live curves and surfaces on the layer (as DeleteCurve and
    // DeleteSurface with the force), each deleted one appended to its group's out-list; then the box update.
    void DeleteObjectsOnLayer(const CLayer* layer, int force, CObList* curves, CObList* surfaces, CObList* others);
    // RepairObjectLayers on the list, then each listed object back from its group's deleted list (state 2).
    void UndeleteObjects(CObList* objects);
    // Unions the object's box into the database box, gives it state 2 and appends it to the other-object list
    // (once: an object already there changes nothing). The database owns what it adds.
    void AddOther(MGraphic* object);
    void AddOthers(CObList* objects);
    // A reset of the chosen groups only (ResetContents for the rest): the clipboard emptied; each chosen
    // group's master and deleted lists purged of the objects whose state shares a bit with the scope word and
    // that are not in use (any, with `force`); each destroyed object leaves every list of its group first.
    // Curves also free the intersection records and pool the work curves' nodes (stamp -1); surfaces empty the
    // work part's mesh list (stamp -1). Then the box update.
    void ResetGroups(int scope, int force);

    // ---- Copies and the clipboard ----
    // A copy report: the trio's three lists emptied, then the third list takes `first`'s objects, the second
    // `second`'s, the first `third`'s (null lists give nothing). Clearing empties the three lists.
    void SetCurveCopyReport(const CObList* first, const CObList* second = nullptr, const CObList* third = nullptr);
    void SetSurfaceCopyReport(const CObList* first, const CObList* second = nullptr, const CObList* third = nullptr);
    void SetOtherCopyReport(const CObList* first, const CObList* second = nullptr, const CObList* third = nullptr);
    void ClearCurveCopyReport();
    void ClearSurfaceCopyReport();
    void ClearOtherCopyReport();
    const SelectionChange& GetCurveCopyReport() const { return m_curveCopyReport; }
    const SelectionChange& GetSurfaceCopyReport() const { return m_surfaceCopyReport; }
    const SelectionChange& GetOtherCopyReport() const { return m_otherCopyReport; }
    // Empties the clipboard (freeing its copies) and the out-lists; each group's copy report takes its
    // selection; each selected object not in use (any, with `force`) is cloned, and when a clone results the
    // object goes to its group's out-list and the clone to the clipboard's list of that group.
    void CopySelectionToClipboard(int force, CObList* curves, CObList* surfaces, CObList* others);
    // The same without asking the operation guard.
    void CopySelectionToClipboardUnchecked(CObList* curves, CObList* surfaces, CObList* others);
    // The clipboard emptied and filled with clones of every selected object; no report, no out-list.
    void FillClipboardFromSelection();
    // Per group: the out-list emptied, then a clone of each clipboard object on the current layer appended to
    // it (the caller's; not added); the group's copy report takes the clipboard's list.
    void PasteFromClipboard(CObList* curves, CObList* surfaces, CObList* others);

    // ---- Scratch curves ----
    // Curve objects outside the groups. The list never owns what a caller added; the curves AddScratchCurves
    // makes share their traces with the nodes, and RemoveScratchCurves frees them leaving the traces.
    void AddScratchCurve(MObject* object);
    // Removes the object's first entry; whether it had one.
    bool RemoveScratchCurve(MObject* object);
    // A new curve (owner this database) over the trace of each node round the ring from `first`.
    void AddScratchCurves(TraceNode* first);
    // For each node, the first scratch curve over its trace is removed and freed (the trace stays with the
    // node); true when every node found one.
    bool RemoveScratchCurves(TraceNode* first);
    CMObList* GetScratchCurveList() { return &m_scratchCurveList; }

    // ---- Crossings and the snap ----
    // The crossings of the curve with every other live curve of the curve list whose box overlaps its box,
    // their records appended to the database's record list.
    void ComputeCurveIntersections(MCurve* curve);
    // The same for every pair of live curves of the curve list, each pair once (a curve with those after it).
    void ComputeAllCurveIntersections();
    // Frees every record the curve takes part in (taken out of the database's list and both curves' item
    // lists, each once), then ComputeCurveIntersections.
    void RecomputeCurveIntersections(MCurve* curve);
    // The nearest candidate of the live curves' and live surfaces' Snap and, with flag 0x10 and a view
    // interface, of the crossing records (MapObjectPair), copied to `result`; whether there was one. A
    // candidate counts when its distance is below every earlier one (the first below the largest double).
    bool FindNearestSnap(int modes, const void* pick, SnapResult* result);

    // ---- The host and the view ----
    // Purges the stale objects and adopts every unlinked host object (AdoptUnlinkedHostObjects).
    void AddUnboundHostObjects();
    // The view state in the database, its view interface (when it has one) and its operation guard.
    void SetViewState(CViewState* viewState);

    // ---- The list file ----
    // A section: int32 count, then per object its kernel record (a trace with point flags, a mesh record) and
    // its attribute block. Written: the live curves with a trace of at least one point, the live surfaces whose
    // mesh has a live triangle, in master-list order. 0, KRT_ERR_WRITE, or the record writer's status.
    int WriteCurveList(FioHandle stream);
    int WriteMeshList(FioHandle stream);
    // Reads a section into new objects owned by this database but not added, handed out in a new list (block
    // size 10) when the count is above 0. A count that is negative or more than the rest of the stream can
    // hold, a short read, or a record without points or triangles: KRT_ERR_READ; the record reader's status is
    // passed on. On a failure every object read is freed and nothing is handed out.
    int ReadCurveList(FioHandle stream, CLayerList* layers, CObList** out);
    int ReadMeshList(FioHandle stream, CLayerList* layers, CObList** out);
    // One attribute block: the name in 32 UTF-16 units (at most 31, zeros after), the layer's index in the
    // document's layer list (-1 without one), colour by layer, style, the colour's three 16-bit channels and
    // the change stamp. The reader takes the name up to its first zero unit within the field, and the layer
    // the index names in `layers` (an index naming none leaves the layer alone); a short read gives
    // KRT_ERR_READ with the fields read so far set.
    int WriteObjectAttributes(FioHandle stream, MGraphic* object);
    int ReadObjectAttributes(FioHandle stream, CLayerList* layers, MGraphic* object);

    // ---- Fields, in order ----
    GeomObj* m_workCurves;           // owned record (not the traces it refers to); zero-filled, empty box
    ColorRGB16 m_layerColor;         // colour of the host's current layer; (0, 0, 0) until set
    int m_contextValue;              // set by the second constructor; nothing reads it
    int m_viewStateValue;            // set by the second constructor; nothing reads it
    MDataBaseClipBoard* m_clipBoard; // owned
    Box m_box;                       // the database box; empty after construction and reset
    CMObList m_curveList;            // master lists (kind 2)
    CMObList m_surfaceList;
    CMObList m_otherList;
    CMObList m_scratchCurveList; // curve objects made without adding them; kind 0
    CMObList m_deletedCurveList; // deleted lists (kind 4)
    CMObList m_deletedSurfaceList;
    CMObList m_deletedOtherList;
    CMObList m_curveSelection; // selections (kind 1)
    CMObList m_surfaceSelection;
    CMObList m_otherSelection;
    PartGeom* m_workPart;                     // owned record and mesh list (not the meshes); zero-filled, empty box
    GeomObj* m_spareGeometry;                 // owned; zero-filled, empty box; nothing else uses it
    GeomObj* m_allCurvesGeometry;             // owned record (not the traces it refers to); zero-filled, empty box
    RNode* m_workPartSpareRing;               // spare ring handed over when the work part's mesh list is made
    TraceNode* m_traceNodePool;               // spare TraceList nodes, owned (not their traces); empty at start
    Ring* m_curvePointerRing;                 // owned Ring of model-curve pointers handed to the kernel
    RNode* m_curveRingSpareRing;              // spare ring handed over when the curve pointer ring is made
    SelectionChange m_surfaceSelectionChange; // the six reports; each list owned, block size 10
    SelectionChange m_curveSelectionChange;
    SelectionChange m_otherSelectionChange;
    SelectionChange m_surfaceCopyReport;
    SelectionChange m_curveCopyReport;
    SelectionChange m_otherCopyReport;
    DimensionStyle m_dimensionStyles[2];     // preset 0 and preset 1
    DimensionStyle* m_currentDimensionStyle; // into m_dimensionStyles
    // Through which model objects and dimensions draw, pick and snap: the database's own interface, made with
    // the document and the view state, unless a caller puts another in the slot.
    MDBaseViewInterface* m_viewInterface;
    MDBaseViewInterface* m_ownViewInterface; // owned; the one m_viewInterface names at construction
    MDBaseMopsInterface* m_mopsInterface;    // the operation guard; owned
    CObList m_curveIntersections;            // CurveIntersectionPair records shared by two curves; owned
    int m_changeStamp;                       // the last stamp handed to SetChangeStamp; 0 at start
    CViewState* m_viewState;                 // set by SetViewState; nothing reads it; null at start

private:
    // One group's lists and its selection report.
    struct ObjectGroup {
        CMObList& master;
        CMObList& deleted;
        CMObList& selection;
        SelectionChange& change;
    };
    ObjectGroup Curves() { return {m_curveList, m_deletedCurveList, m_curveSelection, m_curveSelectionChange}; }
    ObjectGroup Surfaces()
    {
        return {m_surfaceList, m_deletedSurfaceList, m_surfaceSelection, m_surfaceSelectionChange};
    }
    ObjectGroup Others() { return {m_otherList, m_deletedOtherList, m_otherSelection, m_otherSelectionChange}; }

    // The reading of a list-file section, for either kind of record.
    template <typename Record, typename ReadRecord, typename Wrap>
    int ReadSection(FioHandle stream, CLayerList* layers, CObList** out, int64_t minRecord, ReadRecord readRecord,
                    Wrap wrap);
    // Construction after the member lists: kinds, the given guard, box, work geometry, rings, reports,
    // clipboard, presets.
    void Build(MDBaseMopsInterface* guard);
    // Frees what the database owns besides its members (all of it, or what a failed Build made).
    void Release();
    // Every object of the selection gets state 2; the selection is emptied.
    static void ClearSelection(CMObList& selection);
    // Whether `to` takes `object` in: a master list always; another list when it does not hold the object
    // yet and, for a selection, when the object is not deleted.
    static bool Accepts(const CMObList& to, const MObject* object);
    // True when the guard reports the object in use.
    bool IsUsed(MObject* object) const;
    // Each listed object from one list into another (MoveObject).
    void MoveEach(CObList* objects, CMObList& from, CMObList& to);
    void SelectAllLive(ObjectGroup group);
    bool DeleteFromGroup(ObjectGroup group, MObject* object, int force);
    // The report is computed, the selection cleared, then the second and third lists selected.
    void ApplySelectionChange(ObjectGroup group, SelectionChange** change);
    void ReplaceSelection(ObjectGroup group, CObList* objects, SelectionChange** change);
    void ToggleSelection(ObjectGroup group, CObList* objects, SelectionChange** change);
    void SelectAllWithReport(ObjectGroup group, SelectionChange** change);
    void DeselectWithReport(ObjectGroup group, CObList* objects, SelectionChange** change);
    void ClearWithReport(ObjectGroup group, SelectionChange** change);
    bool SelectByHits(CMObList& master, CMObList& selection, const void* pick, Trace* region);
    // The live objects of `master`; the position of `object` in it, -1 when it has none.
    static int CountLive(const CMObList& master);
    static int IndexIn(const CMObList& master, const MObject* object);
    // Frees a work part or work curves record with what it owns, but not the meshes or traces it names.
    void ReleaseWorkPart(PartGeom*& part);
    void ReleaseWorkCurves(GeomObj*& curves);
    // Moves every node of the geometry object's trace list onto the trace-node pool, each forgetting its
    // trace (the traces belong to curve objects).
    void PoolTraceNodes(GeomObj* curves);
    // A spare node from the pool, else a new zero-filled one linked to itself; null without memory.
    TraceNode* TakeTraceNode();
    // Every node of the list to the tail of the pool, each forgetting its trace.
    void PoolNodeList(TraceNode** list);
    // A node naming the trace at the tail of the list; 0, KRT_ERR_NOMEM or the link's status.
    int AppendTraceNode(Trace* trace, TraceNode** list);
    // FillTraceNodes; `hiddenBlind`: hidden objects left out whatever their layer.
    TraceNode* FillTraceNodesWith(CObList* objects, GeomObj* geometry, bool visibleOnly, bool hiddenBlind);
    PartGeom* BuildWorkPartFrom(CObList* objects);
    // ApplyHostAttributes with record `index` (none without an array), then the default name.
    void ApplyRecord(MGraphic* object, const HostAttributeArray* attributes, int index, bool curve);
    CObList* CreateCurvesFrom(TraceNode* first, const HostAttributeArray* attributes, bool withRecords);
    CObList* CreateSurfacesFrom(Ring* meshes, const HostAttributeArray* attributes, bool withRecords);
    // The list the scope word chooses in a group.
    static CMObList* ChosenList(int scope, int groupBit, CMObList& master, CMObList& selection);
    // Frees every curve intersection record with the items still linked to it; the record list is emptied.
    void FreeCurveIntersections();
    // The chosen list of each group, curves first; null where the scope word chooses none.
    struct ChosenLists {
        CMObList* curves;
        CMObList* surfaces;
        CMObList* others;
    };
    ChosenLists ChooseLists(int scope);
    // Destroys the objects of the group's master and deleted lists whose state shares a bit with the mask and
    // that are not in use (any, with `force`), each once, after taking it out of the group's three lists.
    void PurgeGroup(ObjectGroup group, int mask, int force);
    // Objects about to be destroyed leave everything else that could still name them: the selection and copy
    // reports, the curve ring handed to the kernel, and (`force`: curves in use were purged too) the operations
    // that use them.
    void ForgetDoomed(const std::vector<MObject*>& doomed, int force);
    // Clones of the group's selected objects not in use (any, with `force`) into the clipboard's list; the
    // objects cloned appended to `copied` (when given).
    void CopySelectionOf(CMObList& selection, CObList& clipboard, int force, CObList* copied);
};
