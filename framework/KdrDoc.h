#pragma once
// The document: the one document object of the plug-in's object layer, made
// on first use and kept for the life of the process. Almost everything it
// does is handed on: model objects live in the model database that the
// command handler owns, so the document's own database pointer stays null,
// as do its layer list and work-plane manager; code that reads them must not
// rely on a value being there.
//
// The document carries state that nothing in this system sets (display
// modes and colours, spare words and texts); it starts zero-filled. The
// selecting-in-host flag is true while a model object selects or deselects
// its own host object, so that the host's selection events it causes are
// not taken for the user's.

#include <cstdint>

#include "platform/mfc/CObList.h"
#include "platform/mfc/CString.h"
#include "platform/win32/win_types.h"

class CLayerList;
class CCsysList;
class CPlaneMan;
class CRhinoObject;
class MDataBase;
struct TraceNode;
struct SelectionChange;
template <typename T>
class ON_SimpleArray;

// The codes of the document's broadcast. The kind of the hint object goes with the code, and a receiver
// tells it by the code alone:
//   - an operation (Rop) for 58, 2011, 2014 and 2017;
//   - a SelectionChange for 2001, 2002, 2009, 2010 and 2015 (2015: the picked objects in its first list);
//   - the document's KdrKeyEvent for 1001 and 1002, a KdrWheelEvent for 1003;
//   - null for every other code.
enum DrawHint : int {
    HINT_REDRAW = 0,                   // the browser redraws the host document
    HINT_REBUILD_TREES = 6,            // each tree rebuilds itself
    HINT_PROJECTS_CHANGED = 57,        // sent by the Projects tree; no receiver acts on it
    HINT_OPERATION_SHOWN = 58,         // an operation: the browser shows its tab
    HINT_OBJECTS_MODIFIED = 59,        // model objects changed under an operation
    HINT_TREE_NOTICE_60 = 60,          // sent by the trees; no receiver acts on it
    HINT_TREE_NOTICE_61 = 61,          // the same
    HINT_KEY_DOWN = 1001,              // the document's last key event
    HINT_KEY_UP = 1002,                // the same
    HINT_MOUSE_WHEEL = 1003,           // a KdrWheelEvent
    HINT_SELECTION_CHANGED = 2001,     // a SelectionChange: host selection follows, host redrawn
    HINT_SELECTION_CHANGED_ALT = 2002, // the same
    HINT_SURFACE_SELECTION = 2009,     // the surface SelectionChange of a selection: host selection follows
    HINT_CURVE_SELECTION = 2010,       // the curve SelectionChange of a selection: host selection follows
    HINT_OPERATION_ADDED = 2011,       // an operation: its tree adds it, or refreshes when listed
    HINT_TREES_ACCEPT = 2012,          // the trees accept it; nothing else
    HINT_SELECT_NEXT_ITEM = 2013,      // each tree selects the item after the selected one
    HINT_OPERATION_READ = 2014,        // an operation read with a document: its tree inserts it
    HINT_OBJECTS_SELECTED = 2015,      // a SelectionChange whose first list is selected in the host
    HINT_DOCUMENT_OPENED = 2016,       // the Projects tree regenerates its operations; the Projects tab shows
    HINT_OPERATION_LEAVING = 2017,     // an operation leaving the list, still alive: a tree showing it drops its item
};

// A listener of the broadcast, told after the model database's steps and the plug-in's forward: the sender, the
// hint and the hint object.
typedef void (*KdrHintReceiverFn)(void* context, void* sender, int hint, void* object);

// The last key event of the command-input box: character code, repeat count, key flags.
struct KdrKeyEvent {
    int32_t keyCode;
    int32_t repeatCount;
    int32_t keyFlags;
};

// The record of hint 1003: the wheel delta, a word left unset, the document.
struct KdrWheelEvent {
    int32_t delta;
    int32_t unset;
    class CKdrDoc* document;
};

// The document's display settings that the drawing of model objects reads.
struct KdrDisplaySettings {
    DWORD backgroundColor = 0;   // 0x00BBGGRR
    int shadingStyle = 32799;    // 32798 flat shading with face normals, 32799 smooth with vertex normals
    BYTE showCurveStart = 0;     // curves mark their start point
    BYTE showCurveDirection = 0; // curves mark their direction at half their length
    int toolDisplayMode = 0;     // 0 shaded, 1 outlines, 2 stippled shading, 3 no tool
    BYTE showHolder = 0;         // the holder drawn with the tool
    DWORD toolColors[3] = {0x000000FF, 0x0000FFFF, 0x00808080}; // cutter, flute, holder; 0x00BBGGRR
    CCsysList* csysList = nullptr; // not owned; null: no coordinate systems drawn
};

// The document's base: the state every document holds, and the work-geometry operations, which do nothing here.
class CKdrDocMethods {
public:
    // Every field zero, null or empty; the object list of block size 10.
    CKdrDocMethods();

    // Rebuilds the work part and work curves at the tolerance from the chosen object sets; a status, 0 here.
    virtual int BuildWorkGeometry(double tolerance, bool allSurfaces, bool selectedSurfaces, bool allCurves,
                                  bool selectedCurves);
    // Frees what the build made; nothing here.
    virtual void ReleaseGeometry();
    virtual ~CKdrDocMethods();
    CKdrDocMethods(const CKdrDocMethods&) = delete;
    CKdrDocMethods& operator=(const CKdrDocMethods&) = delete;

    // ---- Fields, in order ----
    MDataBase* m_dataBase;    // not owned; never set: null
    CObList m_objects;        // never used
    int m_spareValue;         // 0; never read
    int m_spareWordsA[10];    // never used
    int m_spareWordsB[10];    // never used
    int m_displayModes[2];    // read only by drawing nothing calls
    int m_metricUnits;        // non-zero when the model is in millimetres; never set: 0
    CString m_spareTexts[7];  // never used
    CLayerList* m_layerList;  // not owned; never set: null
    CObList* m_commandList;   // not owned; read by the stateful commands; never set: null
    CPlaneMan* m_planeMan;    // not owned; never set: null
    DWORD m_displayColors[3]; // 0x00BBGGRR
    DWORD m_highlightColor;   // 0x00BBGGRR
    DWORD m_planeColors[3];   // work-plane colours, 0x00BBGGRR: x axis, y axis, grid
    DWORD m_csysColor;        // coordinate-system colour, 0x00BBGGRR
    CString m_moreTexts[8];   // never used
    KdrKeyEvent m_lastKey;    // written by the command-input box before its key hints
    KdrDisplaySettings m_display;
};

class CKdrDoc : public CKdrDocMethods {
public:
    // The document, made on the first call.
    static CKdrDoc* GetInstance();
    // Destroys the document; the next GetInstance makes a new one.
    static void Release();

    // ---- Work geometry, through the command handler's model database ----
    // The host bridge's build; a non-zero status unchanged; on 0 the database takes a new change stamp. -1
    // without a database.
    int BuildWorkGeometry(double tolerance, bool allSurfaces, bool selectedSurfaces, bool allCurves,
                          bool selectedCurves) override;
    // The surface objects' kernel meshes, then the curve objects' traces, freed.
    void ReleaseGeometry() override;
    // The build from every visible object at the tolerance; status and stamp as BuildWorkGeometry.
    virtual int BuildWorkGeometryFromAll(double tolerance);
    // The traces of the list's model objects appended to `out`; the bridge's status, -1 without a database.
    virtual int BuildWorkCurvesFromList(CObList* objects, TraceNode** out);

    // The document's own model database pointer: null (the command handler's database is the one in use).
    MDataBase* GetDataBase() const { return m_dataBase; }
    // The document's layer list: null.
    CLayerList* GetLayerList() const { return m_layerList; }
    // The document's work-plane manager: null.
    CPlaneMan* GetPlaneMan() const { return m_planeMan; }
    // Set while the host's Undo or Redo runs (the in-command flag); nothing reads it.
    void SetUndoRedoFlag(bool running) { m_inCommand = running ? 1 : 0; }
    // Set while a model object selects or deselects its own host object.
    void SetSelectingInHost(bool selecting) { m_selectingInHost = selecting ? 1 : 0; }
    bool IsSelectingInHost() const { return m_selectingInHost != 0; }

    // ---- The broadcast ----
    // Hints 2001, 2002, 2009, 2010 (a SelectionChange) and 2015: the model objects' host objects are
    // deselected (first list, then drawn) and selected (second and third lists, redrawn) in the host; 2001 and
    // 2002 then redraw the host document. A null hint object ends these hints at once. Every hint (these after
    // their steps) then goes to the plug-in's browser (CKestrovaPlugIn::UpdateBrowser), then to the listener.
    //
    // The broadcast belongs to the interface thread. Made on a worker of a CWorkerDialog, an object-free hint is
    // handed to the interface thread and broadcast there once the worker has been joined; a hint with an
    // object, or one from any other thread, is dropped (its object may be gone by then).
    void UpdateAllViews(void* sender, int hint, void* object);
    // Installs (null removes) the listener of the broadcast; the previous one.
    KdrHintReceiverFn SetHintReceiver(KdrHintReceiverFn receiver, void* context);

    // ---- Host objects ----
    // Forwards to the command handler's model database (AddHostObject, OnHostObjectDeleted,
    // OnHostObjectUndeleted, OnHostObjectReplaced); false without a database.
    bool OnHostObjectAdded(CRhinoObject* host, CObList* objects);
    bool OnHostObjectDeleted(CRhinoObject* host, CObList* objects);
    bool OnHostObjectUndeleted(CRhinoObject* host, CObList* objects);
    bool OnHostObjectReplaced(CRhinoObject* oldHost, CRhinoObject* newHost);
    // The model objects bound to the host object(s) made the model selection (see SelectHostObject), without
    // the broadcast: the surface and curve changes are returned for the caller to broadcast (null when nothing
    // changed in that selection, or when the host objects name no model object).
    void CollectSelectionOfHostObject(const CRhinoObject* host, bool select, bool add,
                                      SelectionChange** surfaceChange, SelectionChange** curveChange);
    void CollectSelectionOfHostObjects(const ON_SimpleArray<const CRhinoObject*>& hosts, bool select, bool add,
                                       SelectionChange** surfaceChange, SelectionChange** curveChange);
    // The host selected (`select` true) or deselected the objects. A selection makes their model objects the
    // model selection, or with `add` toggles them in it; a deselection takes them out of it. Then hints 2009
    // and 2010 with the two reports. Nothing when the host objects name no model object.
    void SelectHostObject(bool select, const CRhinoObject* host, bool add);
    void SelectHostObjects(bool select, const ON_SimpleArray<const CRhinoObject*>& hosts, bool add);
    // True: every surface and curve object selected, then hints 2009 and 2010. False: both selections cleared,
    // no broadcast.
    void SelectAll(bool select);
    // Every normal and locked active host object that is a point, curve, surface, brep or mesh handed to
    // OnHostObjectAdded (its model objects appended to `objects`); the selected ones then selected as a toggle.
    void AddAllHostObjects(CObList* objects);

    // ---- Host views and the web ----
    // Every standard and page view of the active host document in wireframe (true) or shaded (false).
    void SetViewsWireframe(bool wireframe);
    // Opens the maker's web page (string 62103) when it is an https address; nothing otherwise.
    void OpenWebSite();

    // ---- Fields added to the base's, in order ----
    BYTE m_inCommand;       // set while a command the event watcher tracks runs
    BYTE m_objectEvent;     // read by the watcher's object handlers; never set: 0
    BYTE m_selectingInHost; // see SetSelectingInHost
    BYTE m_attributeEvent;  // read by the watcher's attribute handler; never set: 0

protected:
    // The base's state, the spare value and the four flags cleared.
    CKdrDoc();
    ~CKdrDoc() override;

    static CKdrDoc* s_instance; // the document; null until the first GetInstance

private:
    // The model objects the host object's link names, appended to `curves` (link kind 8) or `surfaces` (16).
    void GatherLinkedObjects(const CRhinoObject* host, CObList* surfaces, CObList* curves);
    // The selection step of the two selection operations: nothing when both lists are empty.
    void ApplyHostSelection(bool select, CObList* surfaces, CObList* curves, bool add,
                            SelectionChange** surfaceChange, SelectionChange** curveChange);
    // The broadcast itself, on the interface thread.
    void Broadcast(void* sender, int hint, void* object);

    KdrHintReceiverFn m_hintReceiver = nullptr; // the broadcast's receiver; none until installed
    void* m_hintContext = nullptr;
};
