#pragma once
// Dimensions as model-database objects. MDimensionObj is the graphic object
// that carries a dimension; each of its four classes is also the matching
// dimension and answers the graphic object's drawing, picking, box,
// transform and clone operations through its dimension part, behind the
// display and selection switches of the object's layer. A call made through
// the dimension part (Draw, Pick, IsInRegion, ReleaseGeometry) runs behind the
// same switches.
//
// The model database keeps these objects in its other-object list
// (MDataBase::AddOther) and draws, picks and moves them with the rest.

#include "database/MGraphic.h"
#include "dimensions/DimensionAngle.h"
#include "dimensions/DimensionArc.h"
#include "dimensions/DimensionLinear.h"
#include "dimensions/DimensionPolygon.h"

class MDimensionObj : public MGraphic {
    DECLARE_DYNAMIC(MDimensionObj)
public:
    // Type flags 0x3f000; attributes from the document's model database.
    MDimensionObj();
    ~MDimensionObj() override = default;

    // Owner, not hidden, attribute word and style 1, the database's current layer, then the display
    // attributes' colour, colour by layer, and their selectable and deletable answers.
    void InitAttributes(MDataBase* dataBase);

    // The object's layer's name, switches, colour and count when it has a layer, so that switching a layer
    // off or locking it reaches its dimensions; the graphic object's answers without one.
    void GetDisplayAttributes(CString& LayerName, bool& bIsActive, bool& bDisplayOn, ColorRGB16* color,
                              int& numObjs, bool& isSelectable, bool& isDeletable) const override;

    // The graphic object's single-point operations on each of the fifteen points of a dimension, in order.
    virtual void CopyPoints(const CDimension* source, CDimension* target);
    virtual void MovePoints(const Point3* offset, CDimension* target);
    virtual void RotatePoints(const Point3* centre, const Point3* axis, double angle, CDimension* target);
    virtual void ScalePoints(double sx, double sy, double sz, CDimension* target);
    virtual void MirrorPoints(const Point3* base, int type, CDimension* target);
    virtual void TransformPoints(int direction, const Csys* frame, CDimension* target);

    // The own colour; with the layer displayed and colour by layer set, the display attributes' colour.
    void GetDrawColor(ColorRGB16* colour) const;
    // The dimension part's hit tests behind the display and selection switches; with a switch off, false
    // (the element test writes -1.0 into the distance).
    bool HitTestElement(int elementKind, const Point3* p1, const Point3* p2, const Point3* p3, const CString& label,
                        const Point3* anchor, const void* pick, double* distance) const;
    bool HitTestPoints(int elementKind, const Point3* p1, const Point3* p2, const Point3* p3, const CString& label,
                       const Point3* anchor, Trace* region) const;

    // The dimension this object carries.
    virtual CDimension* DimensionPart() = 0;
    virtual const CDimension* DimensionPart() const = 0;

protected:
    // Whether the display attributes allow drawing and picking (selectable and displayed); the attributes'
    // colour written when asked for.
    bool SwitchesOn(ColorRGB16* colour = nullptr) const;
};

// The four classes share one body: `Self` is the class itself, `Dimension` its dimension part.
template <typename Self, typename Dimension, int TypeFlags>
class MDimensionObjOf : public MDimensionObj, public Dimension {
public:
    MDimensionObjOf() { MGraphic::SetTypeFlags(TypeFlags); }
    // The same on the given database: the graphic's owner and the dimension part's database.
    explicit MDimensionObjOf(MDataBase* dataBase) : MDimensionObjOf()
    {
        SetOwner(dataBase);
        Dimension::m_dataBase = dataBase;
        Dimension::AttachDataBase(dataBase);
        // The label settings follow the style of the database now attached.
        Dimension::InitTextSettings();
    }

    using MDimensionObj::GetTypeFlags;
    using MDimensionObj::SetTypeFlags;
    CDimension* DimensionPart() override { return this; }
    const CDimension* DimensionPart() const override { return this; }

    // ---- Graphic operations through the dimension part ----
    void ReleaseGeometry() override {}
    void ComputeBoundingBox(const Csys*, Box* box) override { Dimension::GetBoundingBox(0, box); }
    // The database unions this box when it adds the object.
    void GetBoundingBox(Box* box) override { Dimension::GetBoundingBox(0, box); }
    bool GetBoundingBox(int spare, Box* box) override { return Dimension::GetBoundingBox(spare, box); }
    void Move(const Point3* offset) override { Dimension::Move(offset); }
    void Rotate(const Point3* centre, const Point3* axis, double angle) override
    {
        Dimension::Rotate(centre, axis, angle);
    }
    void Scale(double sx, double sy, double sz) override { Dimension::Scale(sx, sy, sz); }
    void Mirror(const double* centre, int type) override
    {
        const Point3 base{centre[0], centre[1], centre[2]};
        Dimension::Mirror(&base, type);
    }
    void TransformByFrame(int direction, const Csys* frame) override { Dimension::Transform(direction, frame); }

    // A new object of this class on the same database and layer, with the dimension part's copy (kind, label,
    // value, frame, points and the borrowed inputs).
    MGraphic* Clone() override
    {
        Self* copy = new Self(GetOwner());
        CopyAttributesTo(copy);
        Dimension::CopyTo(copy);
        return copy;
    }

    // Draws the dimension in the display attributes' colour (written into the record of the dimension-part
    // form) when the layer is displayed and selectable.
    bool DrawWithColor(const ColorRGB16*, int style, int flags) override
    {
        ColorRGB16 colour{};
        if (!SwitchesOn(&colour)) return false;
        Dimension::Draw(&colour, style, flags);
        return true;
    }
    void Draw(ColorRGB* colour, int mode, int flags) override
    {
        ColorRGB16 own{};
        if (!SwitchesOn(colour ? colour : &own)) return;
        Dimension::Draw(colour ? colour : &own, mode, flags);
    }
    bool Draw(int flags) override
    {
        ColorRGB16 colour{};
        if (!SwitchesOn(&colour)) return false;
        Dimension::Draw(&colour, 1, flags);
        return true;
    }
    // With a switch off, false and the distance -1.0 (every kind alike).
    bool Pick(const void* pick, double* distance) override
    {
        if (!SwitchesOn()) {
            if (distance) *distance = -1.0;
            return false;
        }
        return Dimension::Pick(pick, distance);
    }
    bool IsInRegion(Trace* region) override { return SwitchesOn() && Dimension::IsInRegion(region); }
};

class MDimensionObjLinear : public MDimensionObjOf<MDimensionObjLinear, CDimensionLinear, 0x1000> {
public:
    using MDimensionObjOf::MDimensionObjOf;
};

class MDimensionObjArc : public MDimensionObjOf<MDimensionObjArc, CDimensionArc, 0x2000> {
public:
    using MDimensionObjOf::MDimensionObjOf;
};

class MDimensionObjAngle : public MDimensionObjOf<MDimensionObjAngle, CDimensionAngle, 0x8000> {
public:
    using MDimensionObjOf::MDimensionObjOf;
};

class MDimensionObjPolygon : public MDimensionObjOf<MDimensionObjPolygon, CDimensionPolygon, 0x30000> {
public:
    using MDimensionObjOf::MDimensionObjOf;
};
