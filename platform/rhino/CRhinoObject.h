#pragma once
// Objects of the host document: a geometry (owned, unless a subclass keeps it
// as a member), attributes, a serial number that names it for the run, and
// its state in the document (deleted, selected, highlighted). The kinds the
// host makes are points, curves, meshes and breps; plug-ins derive their own
// classes and register them by class id.

#include <set>
#include <vector>

#include "platform/opennurbs/ON_BoundingBox.h"
#include "platform/opennurbs/ON_Plane.h"
#include "platform/opennurbs/ON_COMPONENT_INDEX.h"
#include "platform/opennurbs/ON_Mesh.h"
#include "platform/opennurbs/ON_Object.h"
#include "platform/opennurbs/ON_SimpleArray.h"
#include "platform/opennurbs/ON_wString.h"
#include "platform/rhino/CRhinoObjectAttributes.h"

class CRhinoDoc;
class CRhinoLayer;
class CRhinoViewport;
class ON_BinaryArchive;
class ON_Brep;
class ON_Curve;
class ON_Point;

class CRhinoObject : public ON_Object {
    ON_OBJECT_DECLARE(CRhinoObject);

public:
    CRhinoObject();
    explicit CRhinoObject(const ON_3dmObjectAttributes& attributes);
    // Copies attributes, the geometry (when owned) and user data with a copy count above 0; the copy is in no
    // document, not selected and not highlighted.
    CRhinoObject(const CRhinoObject& other);
    CRhinoObject& operator=(const CRhinoObject&) = delete;
    // Deletes the geometry when it is owned.
    ~CRhinoObject() override;

    // A copy of the same kind (see the copy constructor).
    ON_Object* DuplicateObject() const override;
    // The kind of object by its geometry: point, curve, mesh, brep, or unknown.
    virtual ON::object_type ObjectType() const;
    // True when there is geometry with a valid box.
    virtual bool IsValid() const;
    // Appends a description of the object (kind, serial number, id, box) to the text.
    virtual void Dump(ON_wString& text) const;
    // Bytes the object holds: its own, its user data's, its geometry's when owned and its render meshes'.
    unsigned int SizeOf() const override;
    // Writes the object's own data to the archive beyond its geometry; true (nothing) here.
    bool Write(ON_BinaryArchive& archive) const override;
    // Reads what Write wrote; true (nothing) here.
    bool Read(ON_BinaryArchive& archive) override;
    // True: the host may delete the object.
    virtual bool IsDeletable() const;
    // True when the object is in a document, not deleted, visible (object and layer), not locked, and, unless
    // ignore_selection_state, not already selected.
    virtual bool IsSelectable(bool ignore_selection_state = false, bool ignore_gripsstate = false,
                              bool ignore_layer_locking = false, bool ignore_layer_visibility = false) const;
    // The box a subclass set, else the geometry's box.
    virtual ON_BoundingBox BoundingBox() const;
    // The box as seen in a viewport; the plain box here.
    virtual ON_BoundingBox BoundingBox(const CRhinoViewport* viewport) const;
    // True when a subclass set the box (SetBoundingBox with a valid box).
    bool HasOwnBoundingBox() const { return m_bbox.IsValid(); }
    // The object's frame: the world XY plane through the centre of its box here; false without a box.
    virtual bool GetFrame(ON_Plane& plane) const;
    // "object" or "objects" for the base, each kind its own word.
    virtual const wchar_t* ShortDescription(bool plural) const;

    // The geometry, or null.
    const ON_Object* Geometry() const;
    const CRhinoObjectAttributes& Attributes() const;
    // The layer of the object's attributes in its document; the document's layer 0 for an index outside the
    // table; null for an object in no document.
    const CRhinoLayer* ObjectLayer() const;
    // The document the object was added to, or null.
    CRhinoDoc* Document() const;
    // The id (from the attributes).
    ON_UUID ModelObjectId() const;
    // The serial number the document gave it (0 before it is added).
    unsigned int RuntimeSerialNumber() const;

    // Selects (on) or deselects the object; in a document the change is announced to the watchers. A refused
    // selection (not selectable) changes nothing. The selection state afterwards: 0 not selected, 1 selected,
    // 2 selected persistently.
    int Select(bool on = true, bool sync_highlight = true, bool persistent_select = true,
               bool ignore_gripsstate = false, bool ignore_layer_locking = false,
               bool ignore_layer_visibility = false) const;
    // The selection state: 0, 1 or 2; with check_subobjects, 3 when only parts are selected.
    int IsSelected(bool check_subobjects = false) const;
    // Highlights or un-highlights the object; true when the state is as asked.
    bool Highlight(bool on = true) const;
    bool IsHighlighted(bool check_subobjects = false) const;
    // Selects or deselects one part of the object; the number of parts selected afterwards.
    int SelectSubObject(const ON_COMPONENT_INDEX& component, bool select = true, bool sync_highlight = true) const;
    // Highlights one part; true when its state is as asked.
    bool HighlightSubObject(const ON_COMPONENT_INDEX& component, bool highlight = true) const;
    bool IsSubObjectSelected(const ON_COMPONENT_INDEX& component) const;
    bool IsSubObjectHighlighted(const ON_COMPONENT_INDEX& component) const;

    // Not hidden and its layer shown.
    bool IsVisible() const;
    // Hidden by its attributes.
    bool IsHidden() const;
    // Locked by its attributes or its layer.
    bool IsLocked() const;
    // Deleted from its document (kept there for undo).
    bool IsDeleted() const;

    // Makes the render meshes with the document's render mesh settings (the default ones outside a document).
    int CreateMeshes();
    // Makes the meshes of that type with the parameters (only render meshes are kept; other types make nothing
    // and answer 0): for a mesh object the mesh itself; for a brep one mesh per face in face order, a grid over
    // the face's surface when the face is its whole surface, else an empty mesh. The grid starts at the grid
    // count per direction and, with a tolerance above 0, is doubled in a direction (up to 256 quads) while a
    // grid line strays further than the tolerance from the surface midway between two vertices. Every mesh
    // remembers the parameters. The number made. The argument `ignore_custom` is not used.
    int CreateMeshes(ON::mesh_type type, const ON_MeshParameters& parameters, bool ignore_custom = false);
    // Appends the render meshes (CreateMeshes makes them when missing); their number.
    int GetMeshes(ON_SimpleArray<const ON_Mesh*>& meshes) const;
    // Appends the meshes of that type the object holds, making none; their number (0 for another type).
    int GetMeshes(ON::mesh_type type, ON_SimpleArray<const ON_Mesh*>& meshes) const;
    // Forgets the render meshes (the geometry changed).
    void DestroyMeshes();

protected:
    // Sets the geometry; owned: deleted with the object and copied with it.
    void SetGeometry(ON_Object* geometry, bool owned = true);
    // The box BoundingBox answers; an empty box hands the question back to the geometry.
    void SetBoundingBox(const ON_BoundingBox& box);

    ON_Object* m_geometry = nullptr;
    bool m_owns_geometry = true;
    ON_BoundingBox m_bbox;

private:
    friend class CRhinoDoc;
    friend class CRhinoDocFileAccess;
    void ClearDocumentState();

    CRhinoObjectAttributes m_attributes;
    CRhinoDoc* m_doc = nullptr;
    unsigned int m_serial_number = 0;
    bool m_deleted = false;
    mutable int m_select_state = 0;
    mutable bool m_highlighted = false;
    mutable std::set<ON_COMPONENT_INDEX> m_selected_parts;
    mutable std::set<ON_COMPONENT_INDEX> m_highlighted_parts;
    mutable std::vector<ON_Mesh> m_render_meshes;
    mutable bool m_have_render_meshes = false;
};

// A point of the document.
class CRhinoPointObject : public CRhinoObject {
    ON_OBJECT_DECLARE(CRhinoPointObject);

public:
    CRhinoPointObject();
    explicit CRhinoPointObject(const ON_3dmObjectAttributes& attributes);
    ON_Object* DuplicateObject() const override;
    ON::object_type ObjectType() const override;
    const wchar_t* ShortDescription(bool plural) const override;
    // Copies the point into the object.
    void SetPoint(const ON_Point& point);
    // The point (never null).
    const ON_Point& Point() const;
};

// A curve of the document.
class CRhinoCurveObject : public CRhinoObject {
    ON_OBJECT_DECLARE(CRhinoCurveObject);

public:
    CRhinoCurveObject();
    explicit CRhinoCurveObject(const ON_3dmObjectAttributes& attributes);
    ON_Object* DuplicateObject() const override;
    ON::object_type ObjectType() const override;
    const wchar_t* ShortDescription(bool plural) const override;
    // Takes over the curve (deleting one it held); null empties it.
    void SetCurve(ON_Curve* curve);
    // The curve, or null.
    const ON_Curve* Curve() const;
};

// A mesh of the document.
class CRhinoMeshObject : public CRhinoObject {
    ON_OBJECT_DECLARE(CRhinoMeshObject);

public:
    CRhinoMeshObject();
    explicit CRhinoMeshObject(const ON_3dmObjectAttributes& attributes);
    ON_Object* DuplicateObject() const override;
    ON::object_type ObjectType() const override;
    const wchar_t* ShortDescription(bool plural) const override;
    // Takes over the mesh (deleting one it held); null empties it.
    void SetMesh(ON_Mesh* mesh);
    // The mesh, or null.
    const ON_Mesh* Mesh() const;
};

// A brep (surface or polysurface) of the document.
class CRhinoBrepObject : public CRhinoObject {
    ON_OBJECT_DECLARE(CRhinoBrepObject);

public:
    CRhinoBrepObject();
    explicit CRhinoBrepObject(const ON_3dmObjectAttributes& attributes);
    ON_Object* DuplicateObject() const override;
    ON::object_type ObjectType() const override;
    const wchar_t* ShortDescription(bool plural) const override;
    // Takes over the brep (deleting one it held); null empties it.
    void SetBrep(ON_Brep* brep);
    // The brep, or null.
    const ON_Brep* Brep() const;
};

// A reference to a document object, as the host's calls take it.
class CRhinoObjRef {
public:
    CRhinoObjRef() = default;
    CRhinoObjRef(const CRhinoObject* object);

    // The object, or null.
    const CRhinoObject* Object() const;
    // The object's id when it was referenced.
    ON_UUID ObjectUuid() const;

private:
    const CRhinoObject* m_object = nullptr;
    ON_UUID m_uuid;
};
