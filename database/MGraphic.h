#pragma once
// Drawable model objects: attributes (colour, hidden flag, name, style,
// layer, colour by layer), the point transforms every subclass and the
// dimension objects use, and the slots through which curves and surfaces are
// transformed, drawn, picked and snapped.
//
// Drawing, picking, region tests and snapping are the view services' work,
// reached through the view interface of the owner database, which holds one
// of its own; an object without an owner is never followed to one (no layer,
// empty type name, not selected, nothing drawn).
//
// Display flags handed to the drawing: 0x80 erase (DrawFlagged), 0x1000
// highlighted, 0x3000 highlighted while selected, 0x2000 highlight removed.

#include <new>

#include "database/GObject.h"
#include "database/MObject.h"
#include "kernel/foundation/types.h"
#include "platform/mfc/CString.h"
#include "platform/win32/win_types.h"

class CLayer;
class MDBaseViewInterface;
struct SnapResult; // the view services' snap record

// Display flags of model-object drawing.
enum ModelDrawFlags : int {
    MDRAW_ERASE = 0x80,
    MDRAW_HIGHLIGHT = 0x1000,
    MDRAW_SELECTED = 0x2000,
};

// The second base of graphic objects: two slots that do nothing, and no data.
class MReference {
public:
    virtual void ReferenceHookA();
    virtual void ReferenceHookB();

protected:
    MReference() = default;
    ~MReference() = default;
};

class MGraphic : public MObject, public MReference {
    DECLARE_SERIAL(MGraphic)
public:
    // Empty name and second text, not hidden, style 1, no layer, colour by layer, selectable and deletable;
    // type flags 1. The colour is left for Init.
    MGraphic();
    // ReleaseHook with the object, then the fields.
    ~MGraphic() override;

    void Serialize(CArchive& archive) override;

    // ---- MObject slots ----
    // The graphic object's own stamp word.
    void SetStamp(int stamp) override;
    int GetStamp() const override;
    // These and the geometry slots below forward to the wrapper (GetGeometry), so they do nothing for an
    // object without one: a plain graphic object, or a curve or surface whose geometry was released.
    void GetBoundaryPolylines(double tolerance, PolylineNode* list, TraceList* regions) override;
    void Tessellate(double tolerance, ElemArray** out) override;

    // ---- Virtual operations, in slot order ----
    // Frees the geometry; nothing here.
    virtual void ReleaseGeometry();
    // The box in the frame's coordinates (the wrapper's GetBoundingBoxInFrame); untouched without a wrapper.
    virtual void ComputeBoundingBox(const Csys* frame, Box* box);
    // The box (the wrapper's); untouched without a wrapper.
    virtual void GetBoundingBox(Box* box);
    // The own colour.
    virtual void GetColor(ColorRGB16* colour) const;
    virtual void SetColor(const ColorRGB16* colour);
    // The own colour; with colour by layer set, the attribute query's colour instead.
    virtual void GetDisplayColor(ColorRGB16* colour) const;
    // Draw with the flags and 0x80.
    virtual void DrawFlagged(int flags);
    // Flag 0x1000: DrawHighlighted; else flag 0x2000: DrawUnhighlighted; else nothing.
    virtual void Redraw(int flags);
    // Draws with 0x3000 when the owner reports the object selected, else 0x1000, bracketed by the view
    // interface's highlight calls when there is one.
    virtual void DrawHighlighted();
    // Draws with 0x2000, bracketed by the view interface's un-highlight calls when there is one.
    virtual void DrawUnhighlighted();
    // Moves the geometry (the wrapper's Move).
    virtual void Move(const Point3* offset);
    // Adds the offset to the point unless it is exactly zero.
    virtual void MovePoint(Point3* point, const Point3* offset);
    // Turns the geometry (the wrapper's Rotate).
    virtual void Rotate(const Point3* centre, const Point3* axis, double angle);
    // Turns the point by `angle` radians about the axis (used as given, not normalised) through the centre;
    // angle 0 leaves it bit for bit; a centre no further than 1e-14 from the origin is not applied.
    virtual void RotatePoint(Point3* point, const Point3* centre, const Point3* axis, double angle);
    // Scales the geometry (the wrapper's Scale).
    virtual void Scale(double sx, double sy, double sz);
    // Scales each coordinate about the origin by its factor when the factor is above 0 and not 1, the product
    // rounded through single precision.
    virtual void ScalePoint(Point3* point, double sx, double sy, double sz);
    // Mirrors the geometry (the wrapper's Mirror).
    virtual void Mirror(const double* centre, int type);
    // Type 0 negates z, 1 y, 2 x, about the centre (three doubles; the 1e-14 rule of RotatePoint); any other
    // type changes nothing.
    virtual void MirrorPoint(Point3* point, const double* centre, int type);
    // Takes the geometry into or out of a frame; nothing here.
    virtual void TransformByFrame(int direction, const Csys* frame);
    // Direction non-zero: frame coordinates to world (origin + x X + y Y + z Z); 0: world into the frame
    // ((p - origin) . X, . Y, . Z).
    virtual void TransformPoint(Point3* point, int direction, const Csys* frame);
    // A new copy owned by the caller; null here.
    virtual MGraphic* Clone();
    // Selects or highlights the host object behind the object; false here.
    virtual bool SelectInHost(int unused, int code);
    // Drawing, picking, region tests and snapping are the view services' work, reached through the owner
    // database's view interface by the curve and surface objects; here nothing is drawn, hit, found or snapped
    // to, and each answers false.
    // Draws in the given colour and style.
    virtual bool DrawWithColor(const ColorRGB16* colour, int style, int flags);
    // Draws in the display colour.
    virtual bool Draw(int flags);
    // Whether the pick hits the object, and the distance. An object whose wrapper holds a record but which
    // is not selectable or not visible reports the distance -1.0; otherwise the distance is left alone.
    virtual bool Pick(const void* pick, double* distance);
    // Whether the object lies in the region trace.
    virtual bool IsInRegion(Trace* region);
    // The nearest snap point for the modes.
    virtual bool Snap(int modes, const void* pick, SnapResult* result);
    // The object's display attributes: empty layer name, active, displayed, black, 0 objects, selectable,
    // deletable.
    virtual void GetDisplayAttributes(CString& LayerName, bool& bIsActive, bool& bDisplayOn, ColorRGB16* color,
                                      int& numObjs, bool& isSelectable, bool& isDeletable) const;
    // The kernel wrapper; null here.
    virtual GObject* GetGeometry() const;

    // ---- Attributes ----
    bool IsHidden() const { return m_hidden != 0; }
    void Hide() { m_hidden = 1; }
    void Show() { m_hidden = 0; }
    // False when the attribute query says not displayed; else whether the object is not hidden.
    bool IsVisible() const;
    // False without a layer; else the layer's own answer.
    bool IsSelectable() const;
    CString GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }
    int GetStyle() const { return m_style; }
    void SetStyle(int style) { m_style = style; }
    BYTE GetColorByLayer() const { return m_colorByLayer; }
    void SetColorByLayer(BYTE colorByLayer) { m_colorByLayer = colorByLayer; }
    CLayer* GetLayer() const { return m_layer; }
    void SetLayer(CLayer* layer) { m_layer = layer; }
    // The owner's display name for the type flags; empty without an owner.
    CString GetTypeName() const;
    // True for a displayed, selectable object whose type flags meet the mask and, when count is 1 or more,
    // whose display colour equals kernel palette colour i for some i below count with enabled[i] exactly 1.
    bool MatchesFilter(int typeMask, int count, const int* enabled) const;

    // ---- Fields ----
    ColorRGB16 m_color;   // own colour; set by Init
    int m_hidden;         // 1 hides the object
    int m_attribute;      // 1; carried only by Clone
    CString m_name;       // display name; the database names an unnamed object when it adds it
    int m_style;          // style word: kept with the colour in the list file, passed to curve drawing
    CString m_secondText; // carried only by Clone
    CLayer* m_layer;      // the object's layer; not owned; null until the database assigns one
    BYTE m_colorByLayer;  // 1: the display colour is the attribute query's
    BYTE m_selectable;    // the attribute query's isSelectable, copied at Init
    BYTE m_deletable;     // the attribute query's isDeletable, copied at Init
    BYTE m_spareByte;     // 1; nothing reads it
    int m_graphicStamp;   // change stamp of a graphic object

protected:
    // The view interface of the owner database; null without an owner or when the database holds none.
    MDBaseViewInterface* GetViewInterface() const;
    // The part of a curve's or surface's Init that every graphic object shares: owner, not hidden, the int
    // attribute and style 1, the owner's current layer (when there is an owner), then the attribute query's
    // colour, colour by layer, and its selectable and deletable answers.
    void InitGraphic(MDataBase* owner);
    // What a clone takes over: owner, hidden flag, the int attribute, colour, style, second text, layer,
    // colour by layer, the selectable and deletable copies, type flags and state word (not the name, stamp or
    // host object reference).
    void CopyAttributesTo(MGraphic* copy) const;
    // A new `Object` over a duplicate of `wrapper`, Init with this object's owner and its attributes copied;
    // null without a wrapper or when the duplicate fails.
    template <typename Object>
    MGraphic* CloneOver(GObject* wrapper) const;
};

// Wire-frame objects.
class MWire : public MGraphic {
    DECLARE_SERIAL(MWire)
public:
    MWire() = default;
    ~MWire() override = default;
    void Serialize(CArchive& archive) override;
    // Stores the wrapper; nothing here.
    virtual void SetGeometry(GObject* geometry);
};

// Face objects.
class MFace : public MGraphic {
    DECLARE_SERIAL(MFace)
public:
    MFace() = default;
    ~MFace() override = default;
    void Serialize(CArchive& archive) override;
    // Stores the wrapper; nothing here.
    virtual void SetGeometry(GObject* geometry);
};

template <typename Object>
MGraphic* MGraphic::CloneOver(GObject* wrapper) const
{
    GObject* duplicate = wrapper ? wrapper->Duplicate() : nullptr;
    if (!duplicate) return nullptr;
    Object* copy = new (std::nothrow) Object();
    if (!copy) {
        delete duplicate;
        return nullptr;
    }
    // A class whose default constructor gives it an empty wrapper (the host-backed ones) lets it go for the
    // duplicate.
    delete copy->GetGeometry();
    copy->SetGeometry(nullptr);
    copy->Init(m_owner);
    copy->SetGeometry(duplicate);
    CopyAttributesTo(copy);
    return copy;
}
