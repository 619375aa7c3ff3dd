// The geometry object: creation, traces and curves with their box and
// stamps, merging with stacks, removal, transforms, arrays and picking.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/contours/geomobj.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/nlib_data.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "platform/nlib/nlib.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// An object freed at the end of the test (whatever it holds then).
struct OwnedObject {
    GeomObj* o = nullptr;
    // A constructor cannot use ASSERT_ macros, so a failed creation is reported and the test goes
    // on.
    explicit OwnedObject(int units = 1, int type = 7) { EXPECT_EQ(GEOMOBJCreate(units, type, &o), KRT_OK); }
    OwnedObject(const OwnedObject&) = delete;
    OwnedObject& operator=(const OwnedObject&) = delete;
    ~OwnedObject() { GEOMOBJFree(&o); }
    GeomObj* operator->() { return o; }
    // The object takes over the trace made here, so the test must not free it.
    void add(const std::vector<TP>& points) { EXPECT_EQ(GEOMOBJAddTrace(makeTrace(points), o), KRT_OK); }
};

// Expected values are in the order of box.v: the three minima, then the three maxima. Six must be
// given, as the loop reads six.
void expectBox(const Box& box, std::vector<double> expected, double tol = 1e-12)
{
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box.v[i], expected[i], tol) << "box value " << i;
}

// A KdrCurve over a degree-1 NLib curve on the stack.
KdrCurve* curveOn(NlibStack* stack, double x)
{
    // Zeroed memory leaves the members not set here, such as subcurves, null. The object the curve
    // is added to frees it.
    KdrCurve* curve = static_cast<KdrCurve*>(std::calloc(1, sizeof(KdrCurve)));
    // Two points of weight 1 make the straight line from (x, 0, 0) to (x, 1, 0), so x can later
    // identify the curve.
    const NlibHPoint Pw[] = {{x, 0, 0, 1}, {x, 1, 0, 1}};
    const double U[] = {0, 0, 1, 1};
    // The curve's memory belongs to the stack, so the curve must go into the object that owns this
    // stack and must not outlive it.
    curve->curve = S_getcus(stack);
    // The sizes are highest indices and not counts: 1 for two points, then degree 1, then 3 for
    // four knots. They must satisfy 3 = 1 + 1 + 1.
    EXPECT_EQ(U_makcu2(curve->curve, Pw, 1, 1, U, 3, stack), NLIB_OK);
    curve->uvTrace = makeTrace({{x, 0, 0}, {x, 1, 0}});
    return curve;
}

// Lists the x of each curve's first control point, which is the x given to curveOn, so order and
// membership can be compared as plain numbers. An object without a ring gives an empty list. The
// ring stores pointers, so LSTGetAt yields the address of a pointer.
std::vector<double> curveXs(GeomObj* o)
{
    std::vector<double> xs;
    for (int i = 0; o->curves && i < LSTCount(o->curves); ++i)
        xs.push_back((*static_cast<KdrCurve**>(LSTGetAt(o->curves, i)))->curve->polygon->Pw[0].x);
    return xs;
}

// Adds up the allocation nodes over all the lists of a stack. The merge test compares this sum
// before and after to see that no block was lost or added.
int blocksOn(NlibStack* stack)
{
    int count = 0;
    for (NlibAllocNode* head : stack->lists)
        for (; head; head = head->next) ++count;
    return count;
}

TEST(GeomObjLife, NewObjectIsEmptyWithAFreshStamp)
{
    // Stamps come from the same running counter, so an object created after this call must have a
    // higher one.
    const int before = KRTNextId();
    OwnedObject obj(-1, 7);
    EXPECT_GT(obj->stamp, before);
    EXPECT_EQ(obj->units, -1);
    EXPECT_EQ(obj->type, 7);
    EXPECT_EQ(obj->name[0], L'\0');
    EXPECT_EQ(obj->traces, nullptr);
    EXPECT_EQ(obj->curves, nullptr);
    EXPECT_EQ(obj->stack, nullptr);
    // The empty box is inside out, with minima at DBL_MAX and maxima at -DBL_MAX, so the first
    // point added replaces all six values.
    EXPECT_EQ(obj->box.v[0], DBL_MAX);
    EXPECT_EQ(obj->box.v[5], -DBL_MAX);
    EXPECT_EQ(GEOMOBJCountTraces(obj.o), 0);
    EXPECT_EQ(GEOMOBJCreate(0, 7, nullptr), KRT_ERR_ARG);

    EXPECT_EQ(GEOMOBJCreateNurbs(obj.o), KRT_OK);
    NlibStack* stack = obj->stack;
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(GEOMOBJCreateNurbs(obj.o), KRT_OK); // the stack stays the one made first
    EXPECT_EQ(obj->stack, stack);
    EXPECT_EQ(GEOMOBJCreateNurbs(nullptr), KRT_ERR_ARG);

    // Both forms of nothing are accepted: a pointer to a null object and a null pointer.
    GeomObj* none = nullptr;
    GEOMOBJFree(&none);
    GEOMOBJFree(nullptr);
}

TEST(GeomObjLife, FreeReleasesTracesCurvesAndStack)
{
    GeomObj* o = nullptr;
    ASSERT_EQ(GEOMOBJCreate(1, 7, &o), KRT_OK);
    ASSERT_EQ(GEOMOBJCreateNurbs(o), KRT_OK);
    GEOMOBJAddTrace(makeTrace({{0, 0, 0}, {1, 1, 0}}), o);
    // The compound curve has no NLib curve of its own, just a list of pieces. Freeing the object
    // must therefore go down into subcurves and release each piece with its uvTrace.
    KdrCurve* compound = static_cast<KdrCurve*>(std::calloc(1, sizeof(KdrCurve)));
    ASSERT_EQ(LSTCreate(sizeof(KdrCurve*), &compound->subcurves), KRT_OK);
    KdrCurve* piece = curveOn(o->stack, 2.0);
    // The list elements are pointers, so the address of the pointer is passed, not the curve
    // itself.
    LSTAppend(compound->subcurves, &piece);
    ASSERT_EQ(GEOMOBJAddCurve(compound, o), KRT_OK);
    ASSERT_EQ(GEOMOBJAddCurve(curveOn(o->stack, 1.0), o), KRT_OK);
    GEOMOBJFree(&o); // the sanitizer reports anything left or freed twice
    EXPECT_EQ(o, nullptr);
}

TEST(GeomObjTraces, AddingGrowsTheBoxAndStampsTheNode)
{
    OwnedObject obj;
    const int stamp = obj->stamp;
    EXPECT_EQ(GEOMOBJAddTrace(makeTrace({{0, 0, 0}, {1, 2, 3}}), obj.o), KRT_OK);
    expectBox(obj->box, {0, 0, 0, 1, 2, 3});
    // Adding a trace stamps the new node but leaves the object's own stamp alone; the merge and
    // transform tests expect the object's stamp to rise.
    EXPECT_EQ(obj->stamp, stamp);
    EXPECT_GT(obj->traces->stamp, stamp);
    // A null trace counts as nothing to add and gives KRT_OK, with the count and the box as
    // before.
    EXPECT_EQ(GEOMOBJAddTrace(nullptr, obj.o), KRT_OK);
    EXPECT_EQ(GEOMOBJCountTraces(obj.o), 1);
    expectBox(obj->box, {0, 0, 0, 1, 2, 3});
    // The add is refused, so the trace stays with the test, and OwnedTrace frees it.
    OwnedTrace orphan({{0, 0, 0}});
    EXPECT_EQ(GEOMOBJAddTrace(orphan.t, nullptr), KRT_ERR_ARG);

    Box box;
    EXPECT_EQ(GEOMOBJGetBox(obj.o, &box), KRT_OK);
    expectBox(box, {0, 0, 0, 1, 2, 3});
    EXPECT_EQ(GEOMOBJGetBox(nullptr, &box), KRT_ERR_ARG);

    // An installed list replaces the box by its own; a null list changes nothing.
    OwnedList other;
    other.add(makeTrace({{-1, -1, -1}, {0, 0, 0}}));
    TraceNode* mine = obj->traces;
    EXPECT_EQ(GEOMOBJSetTraces(obj.o, nullptr), KRT_OK);
    EXPECT_EQ(obj->traces, mine);
    // The former list is not freed, and afterwards the object and other point at the same nodes.
    // Without putting mine back below, both would free that list at the end and mine would leak.
    EXPECT_EQ(GEOMOBJSetTraces(obj.o, other.first), KRT_OK);
    expectBox(obj->box, {-1, -1, -1, 0, 0, 0});
    obj->traces = mine; // each list back with its owner
    EXPECT_EQ(GEOMOBJSetTraces(nullptr, other.first), KRT_ERR_ARG);
}

TEST(GeomObjCurves, RingIsMadeOnTheFirstAdd)
{
    OwnedObject obj;
    ASSERT_EQ(GEOMOBJCreateNurbs(obj.o), KRT_OK);
    KdrCurve* first = curveOn(obj->stack, 1.0);
    // GEOMOBJAppendCurve does not make a ring, so the curve still belongs to the test here and can
    // be handed to GEOMOBJAddCurve below. Adding a null curve makes no ring either.
    GEOMOBJAppendCurve(&first, obj.o); // no ring yet: not appended
    EXPECT_EQ(obj->curves, nullptr);
    EXPECT_EQ(GEOMOBJAddCurve(nullptr, obj.o), KRT_OK);
    EXPECT_EQ(obj->curves, nullptr);
    EXPECT_EQ(GEOMOBJAddCurve(first, obj.o), KRT_OK);
    KdrCurve* second = curveOn(obj->stack, 2.0);
    GEOMOBJAppendCurve(&second, obj.o);
    EXPECT_EQ(curveXs(obj.o), (std::vector<double>{1, 2}));
    // The curve is already in the object's ring, so the refused call must leave it alone; the
    // object still frees it.
    EXPECT_EQ(GEOMOBJAddCurve(first, nullptr), KRT_ERR_ARG);
}

TEST(GeomObjCurves, RemoveEntryTakesTheTraceAndCurveAtTheIndex)
{
    OwnedObject obj;
    ASSERT_EQ(GEOMOBJCreateNurbs(obj.o), KRT_OK);
    // The same x marks a trace and its curve, so after each removal both lists can be checked for
    // the same entry.
    for (double x : {1.0, 2.0, 3.0}) {
        obj.add({{x, 0, 0}, {x, 5, 0}});
        GEOMOBJAddCurve(curveOn(obj->stack, x), obj.o);
    }
    // The entry removed is the middle one. The traces left at x = 1 and x = 3 still span the same
    // box, and removal is expected to change neither box nor stamp.
    const Box box = obj->box;
    const int stamp = obj->stamp;
    // Indices start at 0, so 3 is one past the last of three entries. That is no error, and the
    // count stays 3.
    EXPECT_EQ(GEOMOBJRemoveEntry(3, obj.o), KRT_OK); // past the end: nothing
    EXPECT_EQ(GEOMOBJCountTraces(obj.o), 3);
    EXPECT_EQ(GEOMOBJRemoveEntry(1, obj.o), KRT_OK);
    ASSERT_EQ(GEOMOBJCountTraces(obj.o), 2);
    EXPECT_EQ(positionsOf(tracesOf(obj->traces)[1])[0].x, 3.0);
    EXPECT_EQ(curveXs(obj.o), (std::vector<double>{1, 3}));
    EXPECT_EQ(obj->stamp, stamp);
    expectBox(obj->box, {box.v[0], box.v[1], box.v[2], box.v[3], box.v[4], box.v[5]});
    // The curve list may be shorter than the trace list: each is removed from on its own.
    EXPECT_EQ(GEOMOBJRemoveEntry(0, obj.o), KRT_OK);
    EXPECT_EQ(GEOMOBJRemoveEntry(0, obj.o), KRT_OK);
    // Taking the last trace sets the list pointer back to null. Further removals from the empty
    // object, or from a null one, still give KRT_OK.
    EXPECT_EQ(obj->traces, nullptr);
    EXPECT_TRUE(curveXs(obj.o).empty());
    EXPECT_EQ(GEOMOBJRemoveEntry(0, obj.o), KRT_OK);
    EXPECT_EQ(GEOMOBJRemoveEntry(0, nullptr), KRT_OK);
}

// ---- Merge ----

TEST(GeomObjMerge, IntoANullDestinationHandsTheSourceOver)
{
    GeomObj* source = nullptr;
    ASSERT_EQ(GEOMOBJCreate(1, 7, &source), KRT_OK);
    GEOMOBJAddTrace(makeTrace({{0, 0, 0}, {1, 0, 0}}), source);
    const int stamp = source->stamp;
    // Remembers the address to show that the very same object moves across: no copy is made, the
    // stamp stays, and the source pointer is cleared so that there is one owner.
    GeomObj* kept = source;
    GeomObj* destination = nullptr;
    EXPECT_EQ(GEOMOBJMerge(&source, &destination), KRT_OK);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(destination, kept);
    EXPECT_EQ(destination->stamp, stamp);
    EXPECT_EQ(GEOMOBJMerge(&source, &destination), KRT_ERR_ARG); // no source object
    // A missing destination pointer is refused before anything is taken over: destination is still
    // in use in the next call and is freed at the end.
    EXPECT_EQ(GEOMOBJMerge(&destination, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(GEOMOBJMerge(nullptr, &destination), KRT_ERR_ARG);
    GEOMOBJFree(&destination);
}

TEST(GeomObjMerge, TwoObjectsBecomeOneWithBothStacks)
{
    struct Case {
        const char* name;
        bool sourceStack, destinationStack;
    };
    // The four combinations cover each way of ending up with one stack. When the source alone has
    // one, the destination must come out with a stack it did not have before.
    const Case cases[] = {{"both stacks", true, true},
                          {"only the source's", true, false},
                          {"only the destination's", false, true},
                          {"none", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GeomObj *source = nullptr, *destination = nullptr;
        ASSERT_EQ(GEOMOBJCreate(1, 7, &source), KRT_OK);
        ASSERT_EQ(GEOMOBJCreate(1, 7, &destination), KRT_OK);
        if (c.sourceStack) GEOMOBJCreateNurbs(source);
        if (c.destinationStack) GEOMOBJCreateNurbs(destination);
        GEOMOBJAddTrace(makeTrace({{0, 0, 0}, {1, 1, 1}}), destination);
        GEOMOBJAddTrace(makeTrace({{5, 5, 5}, {6, 6, 6}}), source);
        GEOMOBJAddTrace(makeTrace({{-2, 0, 0}, {-1, 0, 0}}), source);
        // The curve data lives on its object's stack, so merging has to carry the blocks along
        // with the curves. Otherwise the moved curves would refer to memory freed with the source.
        if (c.sourceStack) GEOMOBJAddCurve(curveOn(source->stack, 7.0), source);
        if (c.destinationStack) GEOMOBJAddCurve(curveOn(destination->stack, 3.0), destination);
        // Counted before the merge, because the source object is gone afterwards.
        const int blocks =
            (c.sourceStack ? blocksOn(source->stack) : 0) + (c.destinationStack ? blocksOn(destination->stack) : 0);
        const int stamp = destination->stamp;

        ASSERT_EQ(GEOMOBJMerge(&source, &destination), KRT_OK);
        EXPECT_EQ(source, nullptr);
        EXPECT_GT(destination->stamp, stamp);
        const std::vector<Trace*> traces = tracesOf(destination->traces);
        ASSERT_EQ(traces.size(), 3u);
        EXPECT_EQ(positionsOf(traces[0])[0].x, 0.0); // the destination's first
        EXPECT_EQ(positionsOf(traces[1])[0].x, 5.0);
        EXPECT_EQ(positionsOf(traces[2])[0].x, -2.0);
        // The union of all three traces: x runs from -2 to 6, y and z from 0 to 6.
        expectBox(destination->box, {-2, 0, 0, 6, 6, 6});
        std::vector<double> xs;
        // The destination's curves come first, then the source's, in the same order as the traces.
        if (c.destinationStack) xs.push_back(3.0);
        if (c.sourceStack) xs.push_back(7.0);
        EXPECT_EQ(curveXs(destination), xs);
        EXPECT_EQ(destination->stack != nullptr, c.sourceStack || c.destinationStack);
        if (destination->stack) {
            EXPECT_EQ(blocksOn(destination->stack), blocks); // one stack holds all the data
        }
        GEOMOBJFree(&destination);
    }
}

// ---- Transforms ----

TEST(GeomObjTransform, ScaleByOneChangesNothingNotEvenTheStamp)
{
    OwnedObject obj;
    obj.add({{1, 2, 3}, {4, 5, 6}});
    const int stamp = obj->stamp;
    GEOMOBJScale(obj.o, 1.0);
    // A factor this close to 1 counts as 1. The sum is a different double from 1.0, so an exact
    // comparison would scale and stamp the object.
    GEOMOBJScale(obj.o, 1.0 + 1e-15);
    EXPECT_EQ(obj->stamp, stamp);
    expectBox(obj->box, {1, 2, 3, 4, 5, 6});
    GEOMOBJScale(obj.o, 2.0);
    EXPECT_GT(obj->stamp, stamp);
    expectBox(obj->box, {2, 4, 6, 8, 10, 12});
    expectPoint(positionsOf(obj->traces->trace)[1], 8, 10, 12);
    // The negative z factor turns 6 to 12 into -6 to -12, so minimum and maximum must change
    // places to give -12 and -6. In y, 4 to 10 becomes 2 to 5.
    GEOMOBJScaleXYZ(obj.o, 1.0, 0.5, -1.0);
    expectBox(obj->box, {2, 2, -12, 8, 5, -6});
    GEOMOBJScale(nullptr, 2.0);
}

TEST(GeomObjTransform, AlignMovesABoxPointOntoTheOrigin)
{
    struct Case {
        // bottom 1 puts the lowest z at 0, and bottom 0 the highest, so z 1 to 3 becomes 0 to 2 or
        // -2 to 0. Reference 0 centres the box in XY: the centre (3, 4) moves to the origin,
        // giving -1 to 1 and -2 to 2. References 1 to 4 put a corner there, starting at the minima
        // and going round through maximum x. With 5 or -1 nothing moves, not even z.
        int bottom, reference;
        std::vector<double> box;
    };
    // The box (2, 2, 1)-(4, 6, 3).
    const Case cases[] = {
        {1, 0, {-1, -2, 0, 1, 2, 2}}, {0, 0, {-1, -2, -2, 1, 2, 0}}, {1, 1, {0, 0, 0, 2, 4, 2}},
        {1, 2, {-2, 0, 0, 0, 4, 2}},  {1, 3, {-2, -4, 0, 0, 0, 2}},  {1, 4, {0, -4, 0, 2, 0, 2}},
        {1, 5, {2, 2, 1, 4, 6, 3}},   {1, -1, {2, 2, 1, 4, 6, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "bottom " << c.bottom << ", reference " << c.reference);
        OwnedObject obj;
        obj.add({{2, 2, 1}, {4, 6, 3}});
        GEOMOBJAlign(obj.o, c.bottom, c.reference);
        expectBox(obj->box, c.box);
        // Builds a second box from the points themselves. Comparing both shows that the traces
        // moved along with the stored box and not the box alone.
        Box traced;
        BOXInit(&traced);
        for (const Point3& p : positionsOf(obj->traces->trace)) BOXAddPoint(&p, &traced);
        expectBox(traced, c.box);
    }
}

TEST(GeomObjTransform, MovesAndTurnsKeepTheBoxAroundTheTraces)
{
    OwnedObject obj;
    obj.add({{1, 0, 0}, {2, 0, 0}});
    const Point3 offset = {0, 0, 5};
    GEOMOBJTranslate(obj.o, &offset);
    expectBox(obj->box, {1, 0, 5, 2, 0, 5});
    const Point3 centre = {0, 0, 0}, axis = {0, 0, 1};
    int stamp = obj->stamp;
    // A quarter turn about z takes (1, 0) to (0, 1) and (2, 0) to (0, 2). The tolerance in
    // expectBox absorbs the rounding of the cosine.
    GEOMOBJRotate(obj.o, &centre, &axis, kPi / 2);
    expectBox(obj->box, {0, 1, 5, 0, 2, 5});
    EXPECT_GT(obj->stamp, stamp);
    stamp = obj->stamp;
    const Point3 mirrorPoint = {0, 0, 1};
    // With 0 as the first argument the traces are mirrored in place and no copies are added. The
    // plane lies at z = 1, so z = 5 goes to 2 * 1 - 5 = -3.
    EXPECT_EQ(GEOMOBJMirror(0, obj.o, XFM_MIRROR_XY, &mirrorPoint), KRT_OK);
    expectBox(obj->box, {0, 1, -3, 0, 2, -3});
    EXPECT_GT(obj->stamp, stamp);
    // The points are re-expressed in this frame. (0, 2, -3) less the origin is (0, 1, -3), which
    // lies 1 along the frame's x, so the box runs from 0 to 1 in x with y at 0.
    const Point3 origin = {0, 1, 0}, x = {0, 1, 0}, y = {-1, 0, 0};
    GEOMOBJTransform(obj.o, &origin, &x, &y);
    expectBox(obj->box, {0, 0, -3, 1, 0, -3});
    const Point3 bad = {0, 0, 0};
    stamp = obj->stamp;
    GEOMOBJTransform(obj.o, &origin, &bad, &y); // no frame: nothing changes
    EXPECT_EQ(obj->stamp, stamp);

    // A set that is not the object's own moves; the box stays the object's.
    OwnedList set;
    set.add(makeTrace({{0, 0, 0}, {1, 0, 0}}));
    GEOMOBJTranslateTraces(obj.o, &offset, set.first);
    expectPoint(positionsOf(set.first->trace)[0], 0, 0, 5);
    expectBox(obj->box, {0, 0, -3, 1, 0, -3});

    OwnedObject empty;
    stamp = empty->stamp;
    // Moving, turning or mirroring an object without traces is accepted and changes nothing, so
    // the stamp stays.
    GEOMOBJTranslate(empty.o, &offset);
    GEOMOBJRotate(empty.o, &centre, &axis, 1.0);
    EXPECT_EQ(GEOMOBJMirror(1, empty.o, XFM_MIRROR_XY, &mirrorPoint), KRT_OK);
    EXPECT_EQ(empty->stamp, stamp);
    Csys frame{{1, 1, 1}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
    GEOMOBJTransformCsys(0, empty.o, &frame); // a fresh stamp even without traces
    EXPECT_GT(empty->stamp, stamp);
    // The sevens are a marker: for an object without traces the output box must be left as the
    // caller had it.
    Box untouched{{7, 7, 7, 7, 7, 7}};
    GEOMOBJGetBoxInCsys(&frame, empty.o, &untouched);
    expectBox(untouched, {7, 7, 7, 7, 7, 7});
    GEOMOBJTransformCsys(0, obj.o, &frame);
    // The frame sits at (1, 1, 1) with unshifted axes, so 1 is subtracted from every coordinate: x
    // from 0 to 1 becomes -1 to 0, and z goes from -3 to -4.
    expectBox(obj->box, {-1, -1, -4, 0, -1, -4});
    // Without a frame the result is the object's own box.
    GEOMOBJGetBoxInCsys(nullptr, obj.o, &untouched);
    expectBox(untouched, {-1, -1, -4, 0, -1, -4});
}

TEST(GeomObjArrays, CopiesOfTheOwnListAtEveryStep)
{
    OwnedObject obj;
    for (double y : {0.0, 1.0, 2.0}) obj.add({{0, y, 0}, {1, y, 0}});
    const int stamp = obj->stamp;
    const Point3 offset = {10, 0, 0};
    // The set to copy is the very list that receives the copies. The copying has to stay with the
    // three original traces: 3 + 2 * 3 = 9. If it followed the growing list it would copy its own
    // copies.
    ASSERT_EQ(GEOMOBJArrayTranslate(2, obj.o, &offset, obj->traces), KRT_OK);
    const std::vector<Trace*> traces = tracesOf(obj->traces);
    ASSERT_EQ(traces.size(), 9u);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) expectPoint(positionsOf(traces[3 * k + i])[0], 10.0 * k, i, 0);
    // The second step moves by 20, so the trace ends at x = 1 reach 21. The stamp does not change,
    // as with adding traces.
    expectBox(obj->box, {0, 0, 0, 21, 2, 0});
    EXPECT_EQ(obj->stamp, stamp);
    EXPECT_EQ(GEOMOBJArrayTranslate(-1, obj.o, &offset, obj->traces), KRT_ERR_ARG);
    EXPECT_EQ(GEOMOBJArrayTranslate(1, obj.o, &offset, nullptr), KRT_ERR_ARG);

    OwnedObject turning;
    turning.add({{1, 0, 0}, {2, 0, 0}});
    const Point3 centre = {0, 0, 0}, axis = {0, 0, 1};
    // The three copies stand at 90, 180 and 270 degrees from the original, so the end (2, 0)
    // appears at (0, 2), (-2, 0) and (0, -2). The original stays first in the list.
    ASSERT_EQ(GEOMOBJArrayRotate(3, turning.o, &centre, &axis, kPi / 2, turning->traces), KRT_OK);
    const std::vector<Trace*> turned = tracesOf(turning->traces);
    ASSERT_EQ(turned.size(), 4u);
    expectPoint(positionsOf(turned[1])[1], 0, 2, 0);
    expectPoint(positionsOf(turned[2])[1], -2, 0, 0);
    expectPoint(positionsOf(turned[3])[1], 0, -2, 0);
    expectBox(turning->box, {-2, -2, 0, 2, 2, 0});
    // n = 0 turns the set itself.
    ASSERT_EQ(GEOMOBJArrayRotate(0, turning.o, &centre, &axis, kPi, turning->traces), KRT_OK);
    expectPoint(positionsOf(tracesOf(turning->traces)[0])[1], -2, 0, 0);
}

TEST(GeomObjArrays, MirroredCopies)
{
    OwnedObject obj;
    obj.add({{1, 1, 0}, {2, 1, 0}});
    obj.add({{1, 2, 0}, {2, 3, 0}});
    const Point3 mirrorPoint = {0, 0, 0};
    // With 1 as the first argument the originals stay and mirrored copies are appended in the same
    // order. The YZ plane through the origin flips the sign of x, so the end (2, 3) gives (-2, 3)
    // in the fourth trace.
    ASSERT_EQ(GEOMOBJMirror(1, obj.o, XFM_MIRROR_YZ, &mirrorPoint), KRT_OK);
    const std::vector<Trace*> traces = tracesOf(obj->traces);
    ASSERT_EQ(traces.size(), 4u);
    expectPoint(positionsOf(traces[2])[1], -2, 1, 0);
    expectPoint(positionsOf(traces[3])[1], -2, 3, 0);
    expectBox(obj->box, {-2, 1, 0, 2, 3, 0});
}

// ---- Stamps, chaining, picking ----

TEST(GeomObjStamps, ResetChainAndPick)
{
    OwnedObject obj;
    // The first two traces meet at (1, 0, 0) and the third touches neither, so chaining must turn
    // three traces into two.
    obj.add({{0, 0, 0}, {1, 0, 0}});
    obj.add({{1, 0, 0}, {1, 1, 0}});
    obj.add({{5, 5, 0}, {6, 5, 0}});
    EXPECT_EQ(GEOMOBJResetStamps(obj.o), KRT_OK);
    EXPECT_EQ(obj->stamp, 1);
    EXPECT_EQ(obj->traces->stamp, 1);
    // The reset reaches the object and its first node; the second node must still carry another
    // stamp.
    EXPECT_NE(obj->traces->next->stamp, 1);

    EXPECT_EQ(GEOMOBJChainTraces(obj.o), KRT_OK);
    EXPECT_EQ(GEOMOBJCountTraces(obj.o), 2);
    // Chaining changes the number of traces without giving the object a new stamp, so it is still
    // the 1 set by the reset.
    EXPECT_EQ(obj->stamp, 1);
    OwnedObject empty;
    EXPECT_EQ(GEOMOBJChainTraces(empty.o), KRT_OK);
    EXPECT_EQ(GEOMOBJChainTraces(nullptr), KRT_OK);

    // Without a view nothing projects within the pick limit: only the distance is written.
    Point3 picked = {7, 7, 7};
    double distance = 0.0;
    GEOMOBJPickPoint(obj.o, 0, 0, &picked, &distance);
    EXPECT_EQ(distance, DBL_MAX);
    expectPoint(picked, 7, 7, 7);
    // No result is checked here; the call just has to return for an object with traces when there
    // is no view.
    GEOMOBJDebugDraw(obj.o);
}

} // namespace
