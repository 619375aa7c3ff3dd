#pragma once
// The host's document: its object table, layers, units and tolerances,
// render mesh settings and undo history.
//
// Objects keep their place in the table when deleted (IsDeleted) while an undo
// or redo record names them, so that undo can bring them back; a replacement
// (a transform, a replace) is a new object with the old one's id and a new
// serial number, and LookupObject finds the live one. Undo records one step
// per command while recording is on; changes made with recording off are not
// recorded and leave the history as it was. A deleted object nothing can bring
// back any more is freed for good, announced first (OnPurgeObject): when the
// last record naming it goes (the oldest forgotten, the redo records a new
// record drops, the history cleared), and, deleted while no record named it,
// when the command that deleted it ends (outside commands, when a record
// next closes). Names of freed objects find nothing: a serial number is never
// given twice in a document.
// A plug-in adds what it changed of its own data to a step as a handler
// (CRhinoUndoEventHandler), which Undo and Redo call in its place.
// Changes are made on the interface thread only: from any other thread they
// fail (and the first such attempt says so).

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/opennurbs/ON_3dmSettings.h"
#include "platform/opennurbs/ON_3dmUnitsAndTolerances.h"
#include "platform/opennurbs/ON_Xform.h"
#include "platform/rhino/CRhinoLayerTable.h"
#include "platform/rhino/CRhinoObject.h"
#include "platform/rhino/CRhinoUndoEventHandler.h"

class ON_Arc;
class ON_Circle;
class ON_Curve;
class ON_Line;
class ON_Polyline;
class CRhinoView;

class CRhinoDocProperties {
public:
    const ON_3dmUnitsAndTolerances& UnitsAndTolerances() const { return m_units; }
    void SetUnitsAndTolerances(const ON_3dmUnitsAndTolerances& units) { m_units = units; }
    const ON_MeshParameters& RenderMeshParameters() const { return m_render_mesh; }
    void SetRenderMeshParameters(const ON_MeshParameters& parameters) { m_render_mesh = parameters; }
    // The same under the names plug-ins use.
    const ON_3dmUnitsAndTolerances& ModelUnitsAndTolerances() const { return m_units; }
    const ON_MeshParameters& RenderMeshSettings() const { return m_render_mesh; }
    // Notes kept with the document, and whether they are to be shown when it opens.
    const ON_wString& Notes() const { return m_notes; }
    bool NotesVisible() const { return m_notes_visible; }
    void SetNotes(const wchar_t* notes, bool visible)
    {
        m_notes = notes;
        m_notes_visible = visible;
    }
    // Who saved the document first and who last (login names); empty before the first save.
    const ON_wString& CreatedBy() const { return m_created_by; }
    const ON_wString& LastEditedBy() const { return m_last_edited_by; }
    void SetRevisionHistory(const wchar_t* created_by, const wchar_t* last_edited_by)
    {
        m_created_by = created_by;
        m_last_edited_by = last_edited_by;
    }

private:
    ON_3dmUnitsAndTolerances m_units;
    ON_MeshParameters m_render_mesh;
    ON_wString m_notes;
    bool m_notes_visible = false;
    ON_wString m_created_by;
    ON_wString m_last_edited_by;
};

class CRhinoDoc {
public:
    CRhinoDoc();
    ~CRhinoDoc();
    CRhinoDoc(const CRhinoDoc&) = delete;
    CRhinoDoc& operator=(const CRhinoDoc&) = delete;

    // Adds the object, which the document then owns: the attributes' id is kept unless nil or used by another
    // object, the layer index is the current layer's when outside the table, the serial number is the next.
    // False (the caller keeps the object) for null, an object in a document, or off the interface thread.
    bool AddObject(CRhinoObject* object, bool reference = false, bool in_history = false);
    // Attributes for a new object: no id yet, on the current layer.
    ON_3dmObjectAttributes DefaultAttributes() const;
    // A new point object at the point; null off the interface thread.
    CRhinoPointObject* AddPointObject(const ON_3dPoint& point, const ON_3dmObjectAttributes* attributes = nullptr);
    // A new curve object holding a copy of the curve; null for a curve without a finite box.
    CRhinoCurveObject* AddCurveObject(const ON_Curve& curve, const ON_3dmObjectAttributes* attributes = nullptr);
    // A new curve object holding a line, arc, circle or polyline curve of the value; null as above.
    CRhinoCurveObject* AddCurveObject(const ON_Line& line, const ON_3dmObjectAttributes* attributes = nullptr);
    CRhinoCurveObject* AddCurveObject(const ON_Arc& arc, const ON_3dmObjectAttributes* attributes = nullptr);
    CRhinoCurveObject* AddCurveObject(const ON_Circle& circle, const ON_3dmObjectAttributes* attributes = nullptr);
    CRhinoCurveObject* AddCurveObject(const ON_Polyline& polyline, const ON_3dmObjectAttributes* attributes = nullptr);
    // A new mesh object holding a copy of the mesh; null for a mesh without faces or with a vertex index
    // outside its vertices.
    CRhinoMeshObject* AddMeshObject(const ON_Mesh& mesh, const ON_3dmObjectAttributes* attributes = nullptr);
    // A new brep object holding a copy of the brep; null for a brep without faces or without a finite box.
    CRhinoBrepObject* AddBrepObject(const ON_Brep& brep, const ON_3dmObjectAttributes* attributes = nullptr);

    // Deletes the object (kept in the table for undo); false for an object not live in this document, one
    // that refuses (IsDeletable), a locked one unless ignore_modes, or off the interface thread.
    bool DeleteObject(const CRhinoObjRef& object, bool quiet = true, bool ignore_modes = false);
    // Brings a deleted object back; false unless it is deleted in this document and its id is free.
    bool UndeleteObject(const CRhinoObject* object);
    // Takes a deleted object out of the table for good and deletes it (announced first), nulling the pointer:
    // nothing can bring it back. False, nothing done, for an object not deleted in this document, one an undo or
    // redo record names (undo may yet restore it), or off the interface thread.
    bool PurgeObject(CRhinoObject*& object);
    // Frees for good the objects deleted while no record named them (recording off, or no record open) that none
    // names now, each announced first. The host calls it when a command ends; a record closing outside a command
    // does it too.
    void PurgeUnrecordedObjects();
    // Replaces the object by the new one, which takes its id and a new serial number; the old one is deleted,
    // user data with a copy count above 0 moves to the new one, and the new one is selected when the old one
    // was. False (the caller keeps new_object) when either cannot take part.
    bool ReplaceObject(const CRhinoObjRef& object, CRhinoObject* new_object);
    // Replaces the object by a copy with the curve as its geometry.
    bool ReplaceObject(const CRhinoObjRef& object, const ON_Curve& curve);
    // Transforms the object: a copy with transformed geometry and user data replaces it (delete_original) or
    // is added beside it. The new object, or null when the geometry cannot follow the transform.
    CRhinoObject* TransformObject(const CRhinoObjRef& object, const ON_Xform& xform, bool delete_original = true,
                                  bool ignore_modes = false, bool add_if_history = false);
    // Transforms several objects as one change: each is replaced, then the new ones that replace selected
    // objects are selected. The number transformed.
    int TransformObjects(const ON_SimpleArray<const CRhinoObject*>& objects, const ON_Xform& xform);
    // Hides the object (its attributes' mode); it is deselected first. False when it is not live here.
    bool HideObject(const CRhinoObjRef& object, bool ignore_layer_mode = false);
    // Shows a hidden object.
    bool ShowObject(const CRhinoObjRef& object, bool ignore_layer_mode = false);
    // Gives the object new attributes (its id and the layer's validity kept); false when it is not live here.
    bool ModifyObjectAttributes(const CRhinoObjRef& object, const CRhinoObjectAttributes& attributes,
                                bool quiet = false);

    // The live object with the id, or null.
    CRhinoObject* LookupObject(const ON_UUID& id) const;
    // Appends the live objects on the layer (matched by its index in this document's table), in add order;
    // their number.
    int LookupObject(const CRhinoLayer& layer, ON_SimpleArray<CRhinoObject*>& objects) const;
    // The object (live or deleted) with the serial number, or null (also for an object freed for good).
    CRhinoObject* LookupObjectByRuntimeSerialNumber(unsigned int serial_number) const;
    // Every object of the table in add order, deleted ones included.
    const std::vector<CRhinoObject*>& Objects() const;
    // The bytes the table's deleted objects hold together (CRhinoObject::SizeOf): what the document keeps only for
    // an undo or a redo to bring back.
    uint64_t SizeOfDeletedObjects() const;

    // Selects (or deselects) the objects as one change: one object announces itself alone, several together.
    // The number whose state changed.
    int SelectObjects(const ON_SimpleArray<const CRhinoObject*>& objects, bool select = true);
    // Selects every selectable object; the number selected.
    int SelectAll();
    // Deselects every object; the number deselected. Announced when any was selected.
    int UnselectAll(bool ignore_persistent_selections = false);
    // Marks the document's views for a redraw at the next idle (and tells the watchers).
    void Redraw();
    // Appends the document's open views (the standard ones when standard_views is set; there are no page
    // views); their number.
    int GetViewList(ON_SimpleArray<CRhinoView*>& views, bool standard_views = true, bool page_views = false) const;

    CRhinoDocProperties& Properties();
    const CRhinoDocProperties& Properties() const;
    CRhinoLayerTable& LayerTable();
    const CRhinoLayerTable& LayerTable() const;

    // Turns undo recording on or off; the previous setting.
    bool EnableUndoRecording(bool enable = true);
    // True while recording is on.
    bool UndoRecordingIsEnabled() const;
    // True while recording is on and a record is open (a command runs).
    bool UndoRecordingIsActive() const;
    // Opens a record (the command table does this for each command); its serial number, 0 when recording is
    // off or one is open.
    unsigned int BeginUndoRecord(const wchar_t* description);
    // Closes the record; a record with no change is dropped. False for another serial number.
    bool EndUndoRecord(unsigned int undo_record_sn);
    // Adds a plug-in's part to the record being recorded, after the changes recorded so far; the document owns
    // the handler from then on. False (the caller keeps it) for null, while no record is being recorded or off
    // the interface thread.
    bool AddCustomUndoEvent(CRhinoUndoEventHandler* handler);
    // Undoes the newest record; false when there is none.
    bool Undo();
    // Redoes the newest undone record; false when there is none.
    bool Redo();
    int UndoRecordCount() const;
    int RedoRecordCount() const;
    // Appends the plug-in parts (custom undo events) of the record the next undo (or, with `redo`, the next redo)
    // would run, in the order it would run them; their number, 0 when there is nothing to undo (redo).
    int CustomUndoEventsOfNext(bool redo, ON_SimpleArray<const CRhinoUndoEventHandler*>& handlers) const;
    // Forgets the oldest undo record, as if it had never been kept: Undo then stops short of it. The history stays
    // whole either side, as only its far end goes. The deleted objects only it could bring back are freed. False
    // when there is no undo record or off the interface thread.
    bool ForgetOldestUndoRecord();
    // Forgets the redo record farthest ahead (the one undone first), so that the nearer ones still redo in order;
    // the deleted objects only it could bring back are freed. False when there is no redo record or off the
    // interface thread.
    bool ForgetFarthestRedoRecord();
    // Appends the live objects the next undo (or, with `redo`, the next redo) would delete outright, in the order
    // it would delete them: what an undo of an add or a redo of a delete takes away. An object it would replace
    // is not among them. Their number; 0 when there is nothing to undo (redo).
    int ObjectsDeletedByNext(bool redo, ON_SimpleArray<const CRhinoObject*>& objects) const;
    // Forgets every undo and redo record and what the open one recorded so far; the deleted objects they named are
    // freed.
    void ClearUndoRecords();

    // Whole chunks of the file last opened that this run cannot read (unknown sections, plug-ins not loaded),
    // written back unchanged when the document is saved.
    std::vector<std::vector<unsigned char>>& KeptChunks();
    // Whole object chunks of the file last opened whose class is not registered, written back unchanged.
    std::vector<std::vector<unsigned char>>& KeptObjects();
    // The chunk of a plug-in that refused to read it when the file was opened: written back unchanged in place of
    // what the plug-in holds, unless the user agrees to replace it (CRhinoApp::FileSave).
    struct RefusedChunk {
        ON_UUID plugin;                   // the plug-in's id
        std::vector<unsigned char> whole; // the chunk as stored
        bool held = false;                // whether the plug-in wrote data of its own right after refusing
        std::vector<unsigned char> left;  // what it wrote then: the same data at a save means nothing new
        bool replace = false;             // the next save writes the plug-in's data instead
    };
    std::vector<RefusedChunk>& RefusedChunks();
    // The file the document was opened from or last saved to (empty for a new document).
    const std::wstring& PathName() const;
    void SetPathName(const std::wstring& path);

    // Empties the document: objects, layers, units, undo, kept and refused chunks, path (no events). New and Open call
    // it.
    void Clear();
    // True on the interface thread; on others, says so (the first time) and answers false.
    bool CanChange() const;

private:
    struct UndoAction {
        enum Kind { added, deleted, replaced, attributes, custom } kind;
        CRhinoObject* object;          // added, deleted, attributes; replaced: the old object
        CRhinoObject* new_object;      // replaced: the new object
        CRhinoObjectAttributes before; // attributes
        CRhinoObjectAttributes after;  // attributes
        std::shared_ptr<CRhinoUndoEventHandler> handler = nullptr; // custom: a plug-in's part; owned
    };
    struct UndoRecord {
        unsigned int serial_number = 0;
        std::wstring description;
        std::vector<UndoAction> actions;
    };

    bool IsLiveHere(const CRhinoObject* object) const;
    // True when an undo or redo record, or the open one, names the object.
    bool IsRecorded(const CRhinoObject* object) const;
    // Counts the names of the action's objects up (+1) or down (-1); appends to `unnamed` those no record names
    // any more.
    void Name(const UndoAction& action, int by, std::vector<CRhinoObject*>* unnamed = nullptr);
    // Takes the record's names away; appends to `unnamed` the objects no record names any more.
    void Unname(const UndoRecord& record, std::vector<CRhinoObject*>& unnamed);
    // Frees for good those of the objects that are deleted in this table and that no record names: each is
    // announced (OnPurgeObject) before any is freed.
    void Purge(const std::vector<CRhinoObject*>& objects);
    // Records went: frees the objects they alone named, and, outside a command, those deleted unrecorded.
    void Rest(std::vector<CRhinoObject*> unnamed);
    bool Insert(CRhinoObject* object, bool keep_id);
    // Replaces a live object by a new one (see ReplaceObject); the old object's selection state, or -1 when
    // the replace is refused. The new object is selected afterwards when select_now is set.
    int Replace(CRhinoObject& old_object, CRhinoObject& new_object, bool select_now);
    // A copy of the object with its geometry, user data and box transformed, not in the document; null when the
    // geometry cannot follow the transform.
    CRhinoObject* TransformedCopy(const CRhinoObject& object, const ON_Xform& xform) const;
    // Copies onto the new object the old one's user data with a copy count above 0 that it lacks.
    static void CarryUserData(const CRhinoObject& old_object, CRhinoObject& new_object);
    void Record(const UndoAction& action);
    void SwapObjects(CRhinoObject& current, CRhinoObject& restored);
    void ApplyAttributes(CRhinoObject& object, const CRhinoObjectAttributes& attributes);
    // Sets the object's selection state (0, 1, 2), announcing a change from or to 0 when asked; false off the
    // interface thread.
    bool SetSelection(const CRhinoObject& object, int state, bool announce);
    void RunRecord(UndoRecord& record, bool undo);
    // Calls `visit` with each action of the record the next undo (or redo) runs, in the order it runs them.
    template <typename Visit>
    void WalkNext(bool redo, Visit visit) const;

    std::vector<CRhinoObject*> m_objects;
    // Every id an object of this document has had: a new id is never one of them, whatever the generator gives
    // (a seeded one replays the ids of an earlier session, which a document opened from it holds).
    std::set<ON_UUID> m_ids;
    std::vector<std::vector<unsigned char>> m_kept_chunks;
    std::vector<std::vector<unsigned char>> m_kept_objects;
    std::vector<RefusedChunk> m_refused_chunks;
    std::wstring m_path;
    unsigned int m_next_serial_number = 1;
    CRhinoDocProperties m_properties;
    CRhinoLayerTable m_layers;
    bool m_undo_enabled = true;
    bool m_undoing = false;
    UndoRecord* m_open_record = nullptr;
    unsigned int m_next_undo_sn = 1;
    std::vector<UndoRecord> m_undo;
    std::vector<UndoRecord> m_redo;
    // How many actions of the undo, redo and open records name each object (as their object or new object); an
    // object no record names is not listed.
    std::unordered_map<const CRhinoObject*, int> m_named;
    // Objects deleted while no record named them, freed at the next rest (PurgeUnrecordedObjects).
    std::vector<CRhinoObject*> m_unrecorded;
    mutable std::atomic<bool> m_said_wrong_thread{false};

    friend class CRhinoObject;
};

// The exact box holding every object of the array (grown from box when grow is set): of the geometry, or of
// the box a subclass set. With a plane, the box in the plane's frame (coordinates along its axes from its
// origin). False when no object has a box or the plane is not valid.
bool RhinoGetTightBoundingBox(const ON_SimpleArray<CRhinoObject*>& objects, ON_BoundingBox& box, bool grow = false,
                              const ON_Plane* plane = nullptr, bool ignore = false);
bool RhinoGetTightBoundingBox(const ON_SimpleArray<const CRhinoObject*>& objects, ON_BoundingBox& box,
                              bool grow = false, const ON_Plane* plane = nullptr, bool ignore = false);

// Walks the objects of a document that pass its filters, in add order; deleted objects never.
class CRhinoObjectIterator {
public:
    enum object_state : unsigned int {
        normal_objects = 1,
        locked_objects = 2,
        hidden_objects = 4,
        normal_or_locked_objects = 3,
        all_objects = 0xFFFFFFFF,
    };
    enum object_category : unsigned int {
        active_objects = 1,
        reference_objects = 2,
        active_and_reference_objects = 3,
    };

    CRhinoObjectIterator(CRhinoDoc& doc, object_state state = normal_or_locked_objects,
                         object_category category = active_objects);
    // Only selected objects (or, false, any).
    void EnableSelectedObjectFilter(bool enable = true);
    // Only visible objects.
    void EnableVisibleFilter(bool enable = true);
    // Only objects of these kinds.
    void SetObjectFilter(unsigned int object_types);
    // The first object that passes, or null.
    CRhinoObject* First();
    // The next one, or null.
    CRhinoObject* Next();

private:
    bool Passes(const CRhinoObject* object) const;

    CRhinoDoc& m_doc;
    object_state m_state;
    object_category m_category;
    bool m_selected_only = false;
    bool m_visible_only = false;
    unsigned int m_types = 0xFFFFFFFF;
    std::size_t m_next = 0;
};
