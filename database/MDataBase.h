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
// keeps both together. Live objects (state bit 4 clear) are the ones
// counted, drawn, picked and handed to the kernel.
//
// Work geometry. The work curves and the work part refer to the traces and
// meshes the model objects own; the database frees only its own records and
// lists, never what they point at. Spare trace-list nodes wait in the
// trace-node pool for the next fill.
//
// The database has no view interface (nothing assigns one): its objects'
// drawing, picking and snapping answer false, and the snap options are both
// switches off with the tolerance 0.1.

#include "database/CMObList.h"
#include "database/MDataBaseRHINO.h"
#include "database/MObject.h"
#include "dimensions/DimensionStyle.h"
#include "kernel/foundation/colour.h"
#include "kernel/foundation/types.h"
#include "platform/mfc/CObList.h"
#include "platform/mfc/CString.h"
#include "platform/win32/win_types.h"

class CLayer;
class MDataBaseClipBoard;
class MDBaseMopsInterface;
class MDBaseViewInterface;
class MObject;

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
    // Makes dimension style 0 or 1 current; another index changes nothing.
    void SetCurrentDimensionStyle(int index);
    DimensionStyle* GetCurrentDimensionStyle() const { return m_currentDimensionStyle; }
    void SetChangeStamp(int stamp) { m_changeStamp = stamp; }
    int GetChangeStamp() const { return m_changeStamp; }
    // Empties the boxes of the work part, the work curves and the two other geometry objects.
    void InitWorkBoxes();

    // ---- State moves ----
    // Moves `object` from `from` to `to`: its first entry in `from` is removed unless `from` is a master
    // list; its state word becomes the kind of `to`; it is appended to `to` unless that is a master list.
    // False, with nothing changed, when `from` is empty, `to` is missing or `object` is not in `from`.
    bool MoveObject(CMObList* from, MObject* object, CMObList* to);
    // Removes from the list, and deletes, every object whose state word shares a bit with the mask and
    // that is not in use (any such object when `force` is non-zero).
    void DeleteObjectsByState(int mask, CObList* list, int force);
    // Every object of the selection gets state 2; the selection is emptied.
    void ClearCurveSelection();
    void ClearSurfaceSelection();
    void ClearOtherSelection();
    // 1 when the object is in the curve, surface or other-object selection (by pointer), else 0.
    int IsObjectSelected(const MObject* object) const;

    // ---- Queries ----
    // The layer new objects get: none.
    CLayer* GetCurrentLayer() const { return nullptr; }
    // The curve-start and curve-arrow switches and the tessellation tolerance objects draw and pick with.
    void GetSnapOptions(BYTE* showStart, BYTE* showArrow, double* tolerance) const;
    // The display name of a model-object kind by its type flags.
    void GetObjectTypeName(CString& text, int flags) const;
    CMObList* GetCurveList() { return &m_curveList; }
    CMObList* GetSurfaceList() { return &m_surfaceList; }
    CMObList* GetSurfaceSelection() { return &m_surfaceSelection; }
    MDBaseViewInterface* GetViewInterface() const { return m_viewInterface; }
    MDBaseMopsInterface* GetMopsInterface() const { return m_mopsInterface; }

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
    MDBaseViewInterface* m_viewInterface;    // never assigned: null
    MDBaseMopsInterface* m_mopsInterface;    // the operation guard; owned
    CObList m_curveIntersections;            // CurveIntersectionPair records shared by two curves; owned
    int m_changeStamp;                       // the last stamp handed to SetChangeStamp; 0 at start

private:
    // Construction after the member lists: kinds, the given guard, box, work geometry, rings, reports,
    // clipboard, presets.
    void Build(MDBaseMopsInterface* guard);
    // Frees what the database owns besides its members (all of it, or what a failed Build made).
    void Release();
    // Every object of the selection gets state 2; the selection is emptied.
    static void ClearSelection(CMObList& selection);
};
