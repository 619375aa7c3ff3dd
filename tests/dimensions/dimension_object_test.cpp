// The dimensions as model-database objects: each class's type flags and
// database, the layer's switches in front of drawing and picking, clones,
// transforms through the graphic object's operations, the object's own point
// operations against the dimension's, and the database adding, boxing and
// moving them with its other objects.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "dimensions/DimensionObject.h"
#include "framework/Layer.h"
#include "framework/WorkPlane.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/box.h"
#include "tests/dimensions/dimension_checks.h"

using dimension_test::Narrow;

namespace {

// One class of the four, made on a database.
struct Kind {
    const char* name;
    // Expected from the whole object's GetTypeFlags. The dimension part inside it answers
    // differently, with 0x3f000 for each of the four classes.
    int typeFlags;
    // Returns a raw pointer the caller owns; the tests wrap it in a unique_ptr at once so that a
    // failed check cannot leak it.
    std::function<MDimensionObj*(MDataBase*)> make;
};

// The flag words share no bit and each lies within 0x3f000, the dimension part's own word. The
// polygon's word has two bits, 0x10000 and 0x20000, so compare it whole.
const Kind kKinds[] = {
    {"linear", 0x1000, [](MDataBase* db) { return new MDimensionObjLinear(db); }},
    {"arc", 0x2000, [](MDataBase* db) { return new MDimensionObjArc(db); }},
    {"angle", 0x8000, [](MDataBase* db) { return new MDimensionObjAngle(db); }},
    {"polygon", 0x30000, [](MDataBase* db) { return new MDimensionObjPolygon(db); }},
};

// The fixture outlives the objects a test body declares, so those may hold plain pointers to db,
// layer and vertices. Its destructor body frees the vertex list first, then the members go in
// reverse order, with db last.
class DimensionObject : public ::testing::Test {
protected:
    DimensionObject() : layer(L"Dims", false, true, ColorRGB16{10, 200, 30}, 0, true, true) {}
    // The leaders made in a test only borrow this list and are gone by now, so it is freed once,
    // here. In tests that build no leader the pointer is still null.
    ~DimensionObject() override { ARRFree(vertices); }

    // The kind (1 unless given) from (0, 0, 0) to (3, 4, 0) with the dimension line through (0, 6, 0); layout
    // and value done.
    void Linear(MDimensionObjLinear& d, int kind = 1)
    {
        // The kind picks the measured distance: for these points 1 gives 3 along x and 2 gives 4
        // along y.
        d.m_kind = kind;
        d.m_points[0] = Point3{0, 0, 0};
        d.m_points[1] = Point3{3, 4, 0};
        d.m_points[2] = Point3{0, 6, 0};
        d.m_points[12] = Point3{0, 0, 1};
        // A failing ASSERT leaves this helper but not the test that called it, which goes on with
        // the points as they are.
        ASSERT_TRUE(d.ComputeLayout());
        // Besides value and label this puts the measured points on their feet: with kind 1, P1
        // moves from (3, 4, 0) to (3, 0, 0). The database test below counts on that position.
        ASSERT_TRUE(d.ComputeValue());
    }
    // A leader through (0, 0, 0), (2, 0, 0) and (2, 1, 0).
    void Leader(MDimensionObjPolygon& d)
    {
        // Zero means success. The fixture keeps a single handle, so a second call in the same test
        // would overwrite the first list's pointer and lose it.
        ASSERT_EQ(ARRCreate(sizeof(Point3), 4, 4, &vertices), 0);
        for (const Point3& p : {Point3{0, 0, 0}, Point3{2, 0, 0}, Point3{2, 1, 0}}) ARRAppend(&p, vertices);
        d.m_kind = 0x1000;
        // The leader stores the pointer, not a copy, so whatever moves its vertices changes the
        // fixture's list too.
        d.m_pointList = vertices;
        // Slots 3, 6 and 8 are those the linear dimension passes to MakeArrowTriangle as tip,
        // direction and side. Read that way, the tip is at the first vertex and points along -x,
        // away from the first segment.
        d.m_points[3] = Point3{0, 0, 0};
        d.m_points[6] = Point3{-1, 0, 0};
        d.m_points[8] = Point3{0, 1, 0};
        d.m_points[12] = Point3{0, 0, 1};
    }
    // Fifteen distinct points.
    static void Number(CDimension& d)
    {
        // The three coordinates also differ within a point, so a swapped axis shows as well as a
        // swapped index. Point 0 is (0.25, -3, 0.5) and point 14 is (14.25, 25, -13.5). These
        // values are exact in binary.
        for (int i = 0; i < CDimension::POINT_COUNT; ++i) d.m_points[i] = Point3{i + 0.25, 2.0 * i - 3, 0.5 - i};
    }

    // Declared first so that it is destroyed last, after the layer.
    MDataBase db;
    CLayer layer;
    ElemArray* vertices = nullptr;
};

// Asks the object and its dimension part the same questions: the database must agree, while the
// type flags must differ.
TEST_F(DimensionObject, EachClassTakesItsTypeFlagsDatabaseAndAttributes)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<MDimensionObj> object(kind.make(&db));
        EXPECT_EQ(object->GetTypeFlags(), kind.typeFlags);
        EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(MDimensionObj)));
        EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(MGraphic)));
        EXPECT_EQ(object->GetOwner(), &db);
        EXPECT_EQ(object->DimensionPart()->GetDataBase(), &db);
        EXPECT_EQ(object->DimensionPart()->GetTypeFlags(), 0x3f000u) << "the dimension part keeps its type word";
        EXPECT_EQ(object->GetColorByLayer(), 1);
        EXPECT_EQ(object->m_selectable, 1);
        EXPECT_EQ(object->m_deletable, 1);
        EXPECT_EQ(object->GetLayer(), nullptr) << "the database names no current layer";
    }
    MDimensionObjLinear linear(&db);
    // The constructors leave different default kinds, 1 for linear and 4 for arc, with the same
    // placeholder label.
    EXPECT_EQ(linear.m_kind, 1);
    EXPECT_EQ(Narrow(linear.m_label), "TEST");
    MDimensionObjArc arc(&db);
    EXPECT_EQ(arc.m_kind, 4);
    EXPECT_EQ(Narrow(arc.m_label), "TEST");
}

// Checks the answers without a layer first, then with one. Without a layer the name is empty and
// the four switches read as on.
TEST_F(DimensionObject, DisplayAttributesAreTheLayersOnes)
{
    MDimensionObjLinear d(&db);
    CString name;
    // The flags start false and the count at -1, the opposite of what is expected, so an output
    // left unwritten fails the checks.
    bool active = false, displayed = false, selectable = false, deletable = false;
    ColorRGB16 colour{};
    int count = -1;
    d.GetDisplayAttributes(name, active, displayed, &colour, count, selectable, deletable);
    EXPECT_EQ(Narrow(name), "");
    EXPECT_TRUE(active && displayed && selectable && deletable);
    EXPECT_EQ(colour.red + colour.green + colour.blue, 0);
    EXPECT_EQ(count, 0);

    d.SetLayer(&layer);
    // Changed after SetLayer on purpose: the object must read the layer at the time of the call,
    // not values kept from when it was attached. Deletable alone stays true, so it cannot be
    // confused with the three switches that are off.
    layer.SetProperties(L"Dims", false, false, ColorRGB16{10, 200, 30}, 3, false, true);
    d.GetDisplayAttributes(name, active, displayed, &colour, count, selectable, deletable);
    EXPECT_EQ(Narrow(name), "Dims");
    EXPECT_FALSE(active);
    EXPECT_FALSE(displayed);
    EXPECT_FALSE(selectable);
    EXPECT_TRUE(deletable);
    EXPECT_EQ(colour.red, 10);
    EXPECT_EQ(colour.green, 200);
    EXPECT_EQ(colour.blue, 30);
    EXPECT_EQ(count, 3);
}

// Each switch alone stops drawing, picking and region tests of every class; a switched-off pick writes -1.0.
TEST_F(DimensionObject, LayerSwitchesStopDrawingAndPicking)
{
    struct Switches {
        const char* name;
        bool displayed, selectable;
    };
    // Each row turns off one switch and leaves the other on, so neither can hide a missing check
    // of the other.
    for (const Switches& s : {Switches{"layer off", false, true}, Switches{"layer locked", true, false}}) {
        SCOPED_TRACE(s.name);
        layer.SetProperties(L"Dims", true, s.displayed, ColorRGB16{10, 200, 30}, 0, s.selectable, true);
        for (const Kind& kind : kKinds) {
            SCOPED_TRACE(kind.name);
            std::unique_ptr<MDimensionObj> object(kind.make(&db));
            object->SetLayer(&layer);
            // The 7.0 is a marker, set again before each call; otherwise the -1.0 left by the
            // previous call would satisfy the next check.
            double distance = 7.0;
            const double pick[2] = {0, 0};
            EXPECT_FALSE(object->Pick(pick, &distance));
            EXPECT_EQ(distance, -1.0);
            distance = 7.0;
            // The same pick through a CDimension pointer must still meet the layer's switches,
            // which belong to the graphic side of the object.
            EXPECT_FALSE(object->DimensionPart()->Pick(pick, &distance)) << "through the dimension part too";
            EXPECT_EQ(distance, -1.0);
            distance = 7.0;
            const Point3 a{0, 0, 0}, b{1, 0, 0};
            EXPECT_FALSE(object->HitTestElement(1, &a, &b, &b, CString(), &a, pick, &distance));
            EXPECT_EQ(distance, -1.0);
            // The region and drawing calls below take null pointers, which relies on the layer
            // refusing before those arguments are needed.
            EXPECT_FALSE(object->IsInRegion(nullptr));
            EXPECT_FALSE(object->DimensionPart()->IsInRegion(nullptr));
            EXPECT_FALSE(object->HitTestPoints(1, &a, &b, &b, CString(), &a, nullptr));
            EXPECT_FALSE(object->Draw(0));
            EXPECT_FALSE(object->DrawWithColor(nullptr, 1, 0));
        }
    }
}

TEST_F(DimensionObject, DrawColourFollowsTheLayerWhenColouredByLayer)
{
    // The own colour differs from the layer's in each component, so a mix of the two cannot pass.
    MDimensionObjAngle d(&db);
    const ColorRGB16 own{1, 2, 3};
    d.SetColor(&own);
    d.SetLayer(&layer);
    struct Case {
        const char* name;
        bool displayed;
        BYTE byLayer;
        ColorRGB16 want;
    };
    // The layer's colour needs both conditions, colouring by layer and a displayed layer. The
    // third row keeps the first but drops the second, and the own colour returns.
    const Case cases[] = {
        {"by layer", true, 1, {10, 200, 30}},
        {"own colour", true, 0, {1, 2, 3}},
        {"layer off: own colour", false, 1, {1, 2, 3}},
    };
    // The rows share one object and one layer, so each sets both switches and depends on nothing
    // left by the row before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer.SetDisplay(c.displayed);
        d.SetColorByLayer(c.byLayer);
        ColorRGB16 got{};
        d.GetDrawColor(&got);
        EXPECT_EQ(got.red, c.want.red);
        EXPECT_EQ(got.green, c.want.green);
        EXPECT_EQ(got.blue, c.want.blue);
    }
}

// A clone is a new object of the same class on the same database and layer, carrying kind, label, value and
// points, and (for the inputs the dimension borrows) the same inputs.
TEST_F(DimensionObject, ClonesCarryKindLabelValueAndPoints)
{
    // Kind 2 and the label "4.0 in" differ from the constructor's 1 and "TEST", so a clone that
    // was merely constructed would fail.
    MDimensionObjLinear linear(&db);
    Linear(linear, 2);
    linear.SetLayer(&layer);
    // Cloned through the base class, as code that knows just MGraphic would do it. The
    // dynamic_cast below then proves that the derived class was made.
    std::unique_ptr<MGraphic> copy(static_cast<MGraphic&>(linear).Clone());
    auto* clone = dynamic_cast<MDimensionObjLinear*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, &linear);
    EXPECT_EQ(clone->GetTypeFlags(), 0x1000);
    EXPECT_EQ(clone->m_kind, 2);
    EXPECT_EQ(Narrow(clone->m_label), "4.0 in");
    EXPECT_DOUBLE_EQ(clone->m_value, 4.0);
    EXPECT_EQ(clone->GetLayer(), &layer);
    EXPECT_EQ(clone->GetOwner(), &db);
    EXPECT_EQ(clone->GetDataBase(), &db);
    // Compares bytes, without the tolerance of EXPECT_POINT: a clone's points must be exact
    // copies.
    EXPECT_EQ(std::memcmp(clone->m_points, linear.m_points, sizeof linear.m_points), 0);

    MDimensionObjPolygon leader(&db);
    Leader(leader);
    leader.m_label = L"note";
    std::unique_ptr<MGraphic> leaderCopy(static_cast<MGraphic&>(leader).Clone());
    auto* leaderClone = dynamic_cast<MDimensionObjPolygon*>(leaderCopy.get());
    ASSERT_NE(leaderClone, nullptr);
    EXPECT_EQ(leaderClone->m_kind, 0x1000);
    EXPECT_EQ(Narrow(leaderClone->m_label), "note");
    // The same pointer, not an equal list: leader and clone share the vertices, and neither may
    // free them.
    EXPECT_EQ(leaderClone->m_pointList, vertices);
    // The helper does not set slot 14; the clone has it filled from the vertex list.
    EXPECT_POINT(leaderClone->m_points[14], 2, 1, 0); // the last vertex

    // Declared before the arc and its clone so that it outlives both. Only its address matters
    // here, so it needs no geometry.
    MCurve circle;
    MDimensionObjArc arc(&db);
    arc.m_sourceCurve = &circle;
    std::unique_ptr<MGraphic> arcCopy(static_cast<MGraphic&>(arc).Clone());
    auto* arcClone = dynamic_cast<MDimensionObjArc*>(arcCopy.get());
    ASSERT_NE(arcClone, nullptr);
    EXPECT_EQ(arcClone->m_sourceCurve, &circle);

    MDimensionObjAngle angle(&db);
    // Value and label are set by hand, so the clone must carry them over rather than work them out
    // from points.
    angle.m_value = 120.0;
    angle.m_label = L"120.0 deg";
    std::unique_ptr<MGraphic> angleCopy(static_cast<MGraphic&>(angle).Clone());
    auto* angleClone = dynamic_cast<MDimensionObjAngle*>(angleCopy.get());
    ASSERT_NE(angleClone, nullptr);
    EXPECT_EQ(angleClone->GetTypeFlags(), 0x8000);
    EXPECT_DOUBLE_EQ(angleClone->m_value, 120.0);
    EXPECT_EQ(Narrow(angleClone->m_label), "120.0 deg");
}

// The graphic object's transforms reach every point (and a leader's vertices), called through MGraphic.
TEST_F(DimensionObject, GraphicTransformsMoveTheDimensionPart)
{
    MDimensionObjLinear linear(&db);
    Number(linear);
    Point3 before[CDimension::POINT_COUNT];
    // The transforms follow one another on the same object, so the snapshot is taken again before
    // each and the expected values are relative to the last step.
    std::memcpy(before, linear.m_points, sizeof before);
    MGraphic& graphic = linear;
    const Point3 offset{1, -2, 0.5};
    graphic.Move(&offset);
    for (int i = 0; i < CDimension::POINT_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_POINT(linear.m_points[i], before[i].x + 1, before[i].y - 2, before[i].z + 0.5);
    }
    const double centre[3] = {1, 1, 1};
    std::memcpy(before, linear.m_points, sizeof before);
    // Here 2 selects the plane through the centre across x, so x becomes 2 * 1 - x. Point 0, at x
    // = 1.25 after the move, goes to 0.75.
    graphic.Mirror(centre, 2);
    for (int i = 0; i < CDimension::POINT_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_POINT(linear.m_points[i], 2 - before[i].x, before[i].y, before[i].z);
    }
    const Point3 origin{0, 0, 0}, z{0, 0, 1};
    std::memcpy(before, linear.m_points, sizeof before);
    // The angle is in radians, and a positive quarter turn about z takes (x, y) to (-y, x). Point
    // 0 goes from (0.75, -5, 1) to (5, 0.75, 1).
    graphic.Rotate(&origin, &z, 3.14159265358979323846 / 2);
    for (int i = 0; i < CDimension::POINT_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_POINT(linear.m_points[i], -before[i].y, before[i].x, before[i].z);
    }
    Csys frame = WorldFrame();
    frame.origin = Point3{10, 20, 30};
    std::memcpy(before, linear.m_points, sizeof before);
    // With 1 the points are taken as coordinates in the frame and brought out to the world. The
    // frame's axes are the world's, so this just adds the origin: point 0 ends at (15, 20.75, 31).
    graphic.TransformByFrame(1, &frame);
    for (int i = 0; i < CDimension::POINT_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_POINT(linear.m_points[i], before[i].x + 10, before[i].y + 20, before[i].z + 30);
    }

    MDimensionObjPolygon leader(&db);
    Leader(leader);
    const Point3 right{1, 0, 0};
    static_cast<MGraphic&>(leader).Move(&right);
    // Reads the fixture's own list, which shows that the move changed the shared vertices in place
    // and not a private copy.
    const Point3* v = static_cast<const Point3*>(vertices->data);
    EXPECT_POINT(v[0], 1, 0, 0);
    EXPECT_POINT(v[1], 3, 0, 0);
    EXPECT_POINT(v[2], 3, 1, 0);
    EXPECT_POINT(leader.m_points[3], 1, 0, 0);
}

// The object's own point operations give what the dimension's do, point for point, and touch only the target.
TEST_F(DimensionObject, OwnPointOperationsMatchTheDimensions)
{
    // The axis has unit length (0.36 + 0.64 = 1) and is tilted, so the rotation changes all three
    // coordinates in general.
    const Point3 offset{0.5, -1, 2}, centre{1, 2, 3}, axis{0, 0.6, 0.8};
    Csys frame = WorldFrame();
    frame.origin = Point3{-4, 5, 6};
    // Turns the frame a quarter about z and keeps its axes perpendicular. Going into and out of it
    // then differ in rotation as well as in offset.
    frame.axes.m[0] = 0;
    frame.axes.m[1] = 1;
    frame.axes.m[3] = -1;
    frame.axes.m[4] = 0;
    struct Case {
        const char* name;
        std::function<void(MDimensionObj&, CDimension&)> own;
        std::function<void(CDimension&, CDimension&)> dimension;
    };
    // The qualified CDimension:: calls bypass any override, so the object's operation is compared
    // with the base one and never with itself.
    const Case cases[] = {
        {"move", [&](MDimensionObj& o, CDimension& t) { o.MovePoints(&offset, &t); },
         [&](CDimension& d, CDimension& t) { d.CDimension::MovePoints(&offset, &t); }},
        {"rotate", [&](MDimensionObj& o, CDimension& t) { o.RotatePoints(&centre, &axis, 0.7, &t); },
         [&](CDimension& d, CDimension& t) { d.CDimension::RotatePoints(&centre, &axis, 0.7, &t); }},
        {"scale", [&](MDimensionObj& o, CDimension& t) { o.ScalePoints(1.1, 1, 3, &t); },
         [&](CDimension& d, CDimension& t) { d.CDimension::ScalePoints(1.1, 1, 3, &t); }},
        {"mirror", [&](MDimensionObj& o, CDimension& t) { o.MirrorPoints(&centre, 1, &t); },
         [&](CDimension& d, CDimension& t) { d.CDimension::MirrorPoints(&centre, 1, &t); }},
        {"into a frame", [&](MDimensionObj& o, CDimension& t) { o.TransformPoints(0, &frame, &t); },
         [&](CDimension& d, CDimension& t) { d.CDimension::TransformPoints(0, &frame, &t); }},
        {"out of a frame", [&](MDimensionObj& o, CDimension& t) { o.TransformPoints(1, &frame, &t); },
         [&](CDimension& d, CDimension& t) { d.CDimension::TransformPoints(1, &frame, &t); }},
        {"copy", [&](MDimensionObj& o, CDimension& t) { o.CopyPoints(o.DimensionPart(), &t); },
         [&](CDimension& d, CDimension& t) { d.CDimension::CopyPoints(&d, &t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New objects for each case, so no operation works on the result of an earlier one.
        MDimensionObjAngle object(&db), ownTarget(&db), dimensionTarget(&db);
        Number(object);
        Number(ownTarget);
        Number(dimensionTarget);
        // Both targets are shifted by 100 in x. Without it the copy case would write the points
        // already there, and the check that the target changed would fail.
        for (Point3& p : ownTarget.m_points) p.x += 100;
        for (Point3& p : dimensionTarget.m_points) p.x += 100;
        Point3 unchanged[CDimension::POINT_COUNT], targetBefore[CDimension::POINT_COUNT];
        std::memcpy(unchanged, object.m_points, sizeof unchanged);
        std::memcpy(targetBefore, ownTarget.m_points, sizeof targetBefore);
        c.own(object, ownTarget);
        c.dimension(object, dimensionTarget);
        for (int i = 0; i < CDimension::POINT_COUNT; ++i) {
            SCOPED_TRACE(i);
            EXPECT_POINT(ownTarget.m_points[i], dimensionTarget.m_points[i].x, dimensionTarget.m_points[i].y,
                         dimensionTarget.m_points[i].z);
        }
        EXPECT_EQ(std::memcmp(unchanged, object.m_points, sizeof unchanged), 0) << "the source stays";
        EXPECT_NE(std::memcmp(ownTarget.m_points, targetBefore, sizeof targetBefore), 0) << "the target changed";
    }
}

// The database keeps a dimension with its other objects: its box joins the database box, and the database's
// moves reach its points.
TEST_F(DimensionObject, TheDatabaseAddsBoxesAndMovesDimensions)
{
    // On the heap because AddOther hands it to the database; a local or a unique_ptr would free it
    // a second time.
    auto* linear = new MDimensionObjLinear(&db);
    Linear(*linear);
    db.AddOther(linear);
    EXPECT_EQ(db.GetOtherCount(), 1);
    EXPECT_EQ(linear->GetState(), MSTATE_NORMAL);
    Box box;
    BOXInit(&box);
    db.UpdateBox(0x73, nullptr, &box);
    // P0 (0, 0), P3 (0, 6), P4 (3, 6), P1 at its foot (3, 0): the extension lines and the dimension line.
    EXPECT_NEAR(box.v[0], 0, 1e-9);
    // The box holds the minimum x, y, z in v[0] to v[2] and the maximum in v[3] to v[5]; only x
    // and y are checked.
    EXPECT_NEAR(box.v[1], 0, 1e-9);
    EXPECT_NEAR(box.v[3], 3, 1e-9);
    EXPECT_NEAR(box.v[4], 6, 1e-9);

    // The list holds plain pointers and deletes nothing when it goes out of scope.
    CObList objects;
    objects.AddTail(linear);
    const Point3 offset{2, 1, 0};
    db.MoveObjects(&objects, &offset);
    EXPECT_POINT(linear->m_points[0], 2, 1, 0);
    // P1 started from its foot (3, 0), not from the (3, 4) it was given, hence (5, 1).
    EXPECT_POINT(linear->m_points[1], 5, 1, 0);
    EXPECT_POINT(linear->m_points[3], 2, 7, 0);
    EXPECT_POINT(linear->m_points[4], 5, 7, 0);

    CObList copies;
    db.CopyAndMoveObjects(&objects, &offset, &copies);
    ASSERT_EQ(copies.GetCount(), 1);
    auto* copy = dynamic_cast<MDimensionObjLinear*>(copies.GetHead());
    ASSERT_NE(copy, nullptr);
    // The copy starts from the already moved original: (2, 1) + (2, 1) = (4, 2).
    EXPECT_POINT(copy->m_points[0], 4, 2, 0);
    EXPECT_POINT(linear->m_points[0], 2, 1, 0); // the original stays
    // The copy was never added to the database, so the test has to delete it.
    delete copy;
    // The database owns what it adds: a reset frees the dimension (the leak checker watches).
    db.ResetContents(true);
    // From here on linear, and its entry in objects, point to freed memory and must not be used.
    EXPECT_EQ(db.GetOtherCount(), 0);
}

} // namespace
