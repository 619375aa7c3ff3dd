// Read-only questions to the model database: counts and positions with
// deleted objects, look-ups by kernel record, radius bounds, planes parallel
// to a frame, colour masks, reverse, append and merge, boxes and layers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "database/MSurface.h"
#include "database/model_fixtures.h"
#include "framework/KdrDoc.h"
#include "framework/Layer.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/colour.h"
#include "platform/win32/message_box.h"

using model_test::entriesOf;
using model_test::ObjectList;

namespace {

// A database whose objects are freed however the test ends.
class QueriesTest : public ::testing::Test {
protected:
    // Only the two main lists are read for deletion: a deleted or selected object also stays in
    // its main list, so walking the other four as well would free it twice.
    void TearDown() override
    {
        std::vector<CObject*> objects;
        for (CMObList* list : {&db.m_curveList, &db.m_surfaceList})
            for (POSITION at = list->GetHeadPosition(); at != nullptr;) objects.push_back(list->GetNext(at));
        // The lists are emptied before the objects go, so that no list still holds a freed pointer
        // when the database itself is destroyed after this method.
        for (CMObList* list : {&db.m_curveList, &db.m_curveSelection, &db.m_deletedCurveList, &db.m_surfaceList,
                               &db.m_surfaceSelection, &db.m_deletedSurfaceList})
            list->RemoveAll();
        for (CObject* object : objects) delete object;
    }
    // The returned pointer is only borrowed. The curve is in the database's curve list from here
    // on, and TearDown frees it from there, so a test must not delete it.
    MCurve* addCurve(Trace* trace)
    {
        auto* curve = new MCurve(trace, &db);
        db.AddCurve(curve);
        return curve;
    }
    // The same holds as for addCurve: the surface is freed by TearDown through the surface list.
    MSurface* addSurface(const meshtest::Arrays& arrays)
    {
        auto* surface = new MSurface(meshtest::fromArrays(arrays), &db);
        db.AddSurface(surface);
        return surface;
    }

    MDataBase db;
};

// A null list reads as an empty one, so a query that returns no list and one that returns an empty
// list compare alike. Where the difference matters, as in the merge cases, the pointer is checked
// separately.
std::vector<CObject*> entries(const CObList* list) { return list ? entriesOf(*list) : std::vector<CObject*>{}; }

} // namespace

TEST_F(QueriesTest, CountsAndPositionsLeaveDeletedObjectsOut)
{
    MCurve* a = addCurve(model_test::makeSquare(0, 0, 1));
    MCurve* b = addCurve(model_test::makeSquare(2, 0, 1));
    MCurve* c = addCurve(model_test::makeSquare(4, 0, 1));
    MSurface* s = addSurface(model_test::flatGrid(2, 1)); // four triangles
    MSurface* t = addSurface(model_test::flatGrid(1, 1)); // two
    // Both a and c are selected, and c is deleted afterwards. The selected count of 1 below
    // therefore shows that deletion also takes a curve out of the selection.
    ObjectList selected{a, c};
    db.SelectCurveList(&selected);
    ASSERT_TRUE(db.DeleteCurve(b, 1));
    ASSERT_TRUE(db.DeleteCurve(c, 1));
    ASSERT_TRUE(db.DeleteSurface(t, 1));

    // Deleting b and c leaves the curve list at 3 entries while the live count drops to 1. The
    // triangle count is 4 rather than 6, because the two triangles of the deleted surface t are
    // left out.
    EXPECT_EQ(db.m_curveList.GetCount(), 3);
    EXPECT_EQ(db.GetCurveCount(), 1);
    EXPECT_EQ(db.GetSurfaceCount(), 1);
    EXPECT_EQ(db.GetSelectedCurveCount(), 1);
    EXPECT_EQ(db.GetSelectedSurfaceCount(), 0);
    EXPECT_EQ(db.GetTriangleCount(), 4);

    // The curve list's own numbering counts deleted curves, the live numbering does not.
    struct Case {
        const char* name;
        MObject* object;
        // A value of -1 marks an object that is not in the curve list; GetCurveAt is then not
        // asked.
        int at;   // GetCurveAt finds it at
        int live; // IndexOfLiveCurve
    };
    // With b back, a and b are live and c is still deleted. So c keeps position 2 in the list
    // while it has no live index, and b gets its old position 1 in both numberings.
    ASSERT_TRUE(db.UndeleteCurve(b));
    const Case cases[] = {{"first", a, 0, 0}, {"undeleted", b, 1, 1}, {"deleted", c, 2, -1}, {"a surface", s, -1, -1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.at >= 0) {
            EXPECT_EQ(db.GetCurveAt(k.at), k.object);
        }
        EXPECT_EQ(db.IndexOfLiveCurve(k.object), k.live);
    }
    // The list holds 3 curves, so 3 is the first position past the end. A position outside the
    // list gives null on either side.
    EXPECT_EQ(db.GetCurveAt(3), nullptr);
    EXPECT_EQ(db.GetCurveAt(-1), nullptr);
    EXPECT_EQ(db.IndexOfCurveByTrace(b->GetKernelObject()), 1);
    // Look-ups by kernel record pass over deleted curves: c still sits at position 2 of the list,
    // but neither its index nor the curve is found.
    EXPECT_EQ(db.IndexOfCurveByTrace(c->GetKernelObject()), -1);
    EXPECT_EQ(db.FindCurveByTrace(b->GetKernelObject()), b);
    EXPECT_EQ(db.FindCurveByTrace(c->GetKernelObject()), nullptr);
    EXPECT_EQ(db.FindSurfaceByMesh(s->GetKernelObject()), s);
    EXPECT_EQ(db.FindSurfaceByMesh(t->GetKernelObject()), nullptr);

    // A live curve without a host object has no id: false and 16 zeros.
    unsigned char id[16];
    // The buffer starts with a non-zero pattern, so the zeros expected below can only come from
    // the call itself.
    std::fill(std::begin(id), std::end(id), 0x5A);
    EXPECT_FALSE(db.GetCurveHostObjectId(a, id));
    EXPECT_EQ(std::vector<unsigned char>(id, id + 16), std::vector<unsigned char>(16, 0));
}

TEST_F(QueriesTest, RadiusBoundsAndPlanesParallelToAFrame)
{
    ObjectList circles{};
    std::vector<std::unique_ptr<MCurve>> owned;
    // The radii lie closely around 5 to pin the tolerance. Those off by 0.0000005 are found, those
    // off by 0.0000015 and 0.000002 are not, although both bounds passed below are exactly 5.
    for (double r : {4.9999985, 4.9999995, 5.0, 5.0000005, 5.000002}) {
        // These curves belong to no database. The vector owns them and the list only points at
        // them, so the vector must outlive each use of the list.
        owned.push_back(std::make_unique<MCurve>(model_test::makeCircle(0, 0, r), nullptr));
        circles.AddTail(owned.back().get());
    }
    auto deleted = std::make_unique<MCurve>(model_test::makeCircle(0, 0, 5), nullptr);
    deleted->SetState(MSTATE_DELETED); // the state is not asked
    circles.AddTail(deleted.get());
    // The caller owns the returned list, but not the curves in it: destroying a CObList leaves its
    // elements alone.
    std::unique_ptr<CObList> found(MDataBase::SelectCurvesByRadius(5, 5, &circles));
    EXPECT_EQ(entries(found.get()),
              (std::vector<CObject*>{owned[1].get(), owned[2].get(), owned[3].get(), deleted.get()}));

    // Planar curves whose plane normal lies along the frame's z axis, either way.
    auto flat = std::make_unique<MCurve>(model_test::makeSquare(0, 0, 1), nullptr);
    // This one lies flat at height 3. It must be found together with the square at height 0, since
    // only the direction of the plane counts and not its offset.
    auto raised = std::make_unique<MCurve>(kestrova_test::makeRectangle(0, 0, 2, 1, 3), nullptr);
    // This square stands in the xz plane, so its normal runs along y and only the frame with y as
    // its z axis finds it.
    auto upright = std::make_unique<MCurve>(
        model_test::makeTrace({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}}), nullptr);
    // The corner at (1, 1, 1) lies off the plane of the other three. The curve has no plane of its
    // own and is expected in none of the cases.
    auto twisted = std::make_unique<MCurve>(
        model_test::makeTrace({{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}, {0, 0, 0}}), nullptr);
    ObjectList curves{flat.get(), raised.get(), upright.get(), twisted.get()};
    struct Case {
        const char* name;
        double z[3];
        std::vector<CObject*> parallel;
    };
    const Case cases[] = {
        {"z up", {0, 0, 1}, {flat.get(), raised.get()}},
        {"z down", {0, 0, -1}, {flat.get(), raised.get()}},
        {"y as z", {0, 1, 0}, {upright.get()}},
        {"tilted", {0, 0.6, 0.8}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Csys frame{};
        frame.axes.m[0] = 1;
        frame.axes.m[4] = 1;
        // Elements 6 to 8 hold the frame's z axis. The x and y axes stay the same in each case, so
        // the differing results come from z alone; the tilted axis has length 1 (0.36 + 0.64) but
        // matches neither normal present.
        for (int k = 0; k < 3; ++k) frame.axes.m[6 + k] = c.z[k];
        std::unique_ptr<CObList> parallel(MDataBase::SelectCurvesParallelToFrame(&frame, &curves));
        EXPECT_EQ(entries(parallel.get()), c.parallel);
    }
}

TEST_F(QueriesTest, ColourMasksTypeMasksAndStates)
{
    ColorRGB16 palette[3];
    for (int i = 0; i < 3; ++i) CLRFromColorRef(&palette[i], CLRPaletteColor(i));
    MCurve* red = addCurve(model_test::makeSquare(0, 0, 1));
    MCurve* green = addCurve(model_test::makeSquare(2, 0, 1));
    MCurve* selectedGreen = addCurve(model_test::makeSquare(4, 0, 1));
    MCurve* deletedRed = addCurve(model_test::makeSquare(6, 0, 1));
    MSurface* surface = addSurface(model_test::flatGrid(1, 1));
    for (auto [object, colour] : {std::pair<MGraphic*, int>{red, 0}, {green, 1}, {selectedGreen, 1}, {deletedRed, 0},
                                  {surface, 0}}) {
        // Colouring by layer is turned off first and the object then gets its own palette colour,
        // which is what the masks below are compared with.
        object->SetColorByLayer(0);
        object->SetColor(&palette[colour]);
    }
    // After these steps the curves are in three states: red and green normal, one green selected,
    // one red deleted. All four remain in the curve list, which lets the cases tell a state test
    // from a colour test.
    ObjectList chosen{selectedGreen};
    db.SelectCurveList(&chosen);
    db.DeleteCurve(deletedRed, 1);

    struct Case {
        const char* name;
        CMObList* list;
        int typeMask;
        // Entry k switches palette colour k on, and only the value 1 does so. An empty vector is
        // passed as count 0 with a null pointer, which means no colour test at all.
        std::vector<int> enabled; // colour count = its size
        std::vector<CObject*> found;
    };
    // In the case with colour 1 on, the curve list holds two green curves but only the normal one
    // comes back. The selected one is found through the selection list, as the deleted red one is
    // through the deleted list.
    const Case cases[] = {
        {"normal curves of any colour", &db.m_curveList, MTYPE_CURVE, {}, {red, green}},
        {"palette colour 0 on", &db.m_curveList, MTYPE_CURVE, {1, 0}, {red}},
        {"palette colour 1 on", &db.m_curveList, MTYPE_CURVE, {0, 1}, {green}},
        {"only exactly 1 enables", &db.m_curveList, MTYPE_CURVE, {2, 2}, {}},
        {"the selection", &db.m_curveSelection, MTYPE_CURVE, {0, 1}, {selectedGreen}},
        {"the deleted list", &db.m_deletedCurveList, MTYPE_CURVE, {1}, {deletedRed}},
        {"surfaces by the surface mask", &db.m_surfaceList, MTYPE_SURFACE, {1}, {surface}},
        {"surfaces by the curve mask", &db.m_surfaceList, MTYPE_CURVE, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectList found{};
        MDataBase::CollectByColorMask(c.list, c.typeMask, static_cast<int>(c.enabled.size()),
                                      c.enabled.empty() ? nullptr : c.enabled.data(), &found);
        EXPECT_EQ(entriesOf(found), c.found);
    }
    // Without the state test every listed object of the colour counts.
    ObjectList all{red, green, selectedGreen, deletedRed};
    ObjectList any{};
    const int greenOnly[2] = {0, 1};
    // The same mask over the same four curves now gives both green ones, the selected one
    // included. The reds are missing because of their colour, not their state.
    MDataBase::CollectByColorMaskAnyState(&all, MTYPE_CURVE, 2, greenOnly, &any);
    EXPECT_EQ(entriesOf(any), (std::vector<CObject*>{green, selectedGreen}));
    // The result leaves out the selected and the deleted curve, so this query tests the state as
    // well as the kind. The list is the caller's to free.
    std::unique_ptr<CObList> kinds(db.GetCurvesOfKind(MTYPE_CURVE));
    EXPECT_EQ(entries(kinds.get()), (std::vector<CObject*>{red, green}));
    ObjectList viaSurfaces{};
    db.CollectSurfacesByColorMask(MTYPE_SURFACE, 0, nullptr, &viaSurfaces);
    EXPECT_EQ(entriesOf(viaSurfaces), std::vector<CObject*>{surface});
}

TEST_F(QueriesTest, ReverseAppendAndMerge)
{
    // The counter is handed to each probe object and must still be 0 after all list operations:
    // they may move pointers about, but not destroy what the pointers refer to.
    int destroyed = 0;
    std::vector<std::unique_ptr<model_test::CountedGraphic>> objects;
    std::vector<CObject*> e;
    for (int k = 0; k < 5; ++k) {
        objects.push_back(std::make_unique<model_test::CountedGraphic>(&destroyed));
        e.push_back(objects.back().get());
    }
    struct Reverse {
        std::vector<CObject*> in, out;
    };
    // Odd and even lengths are both covered, since the middle entry of an odd list stays where it
    // is. The third case holds one pointer twice, so the entries must be swapped by position and
    // not by looking the object up.
    const Reverse reversals[] = {
        {{e[0], e[1], e[2], e[3], e[4]}, {e[4], e[3], e[2], e[1], e[0]}},
        {{e[0], e[1], e[2], e[3]}, {e[3], e[2], e[1], e[0]}},
        {{e[0], e[1], e[0]}, {e[0], e[1], e[0]}},
        {{e[2]}, {e[2]}},
        {{}, {}},
    };
    for (const Reverse& r : reversals) {
        ObjectList list(r.in);
        MDataBase::ReverseList(&list);
        EXPECT_EQ(entriesOf(list), r.out);
    }
    MDataBase::ReverseList(nullptr);

    ObjectList destination{e[0]};
    ObjectList empty{};
    ObjectList source{e[1], e[2]};
    // Append returns the destination it was given, also when there is nothing to add. With a null
    // destination it returns null and makes no list.
    EXPECT_EQ(MDataBase::AppendObjects(&destination, &empty), &destination);
    EXPECT_EQ(entriesOf(destination), std::vector<CObject*>{e[0]});
    EXPECT_EQ(MDataBase::AppendObjects(&destination, &source), &destination);
    EXPECT_EQ(entriesOf(destination), (std::vector<CObject*>{e[0], e[1], e[2]}));
    EXPECT_EQ(MDataBase::AppendObjects(nullptr, &source), nullptr);

    struct Merge {
        const char* name;
        const CObList* first;
        const CObList* second;
        // Says whether a list is expected at all: with nothing to merge the result is null, not an
        // empty list.
        bool made;
        std::vector<CObject*> merged;
    };
    // By now the destination holds e[0], e[1], e[2] from the append above. Merging it with the
    // source gives five entries, because repeated objects are kept.
    const Merge merges[] = {
        {"both empty", &empty, &empty, false, {}},
        {"both missing", nullptr, nullptr, false, {}},
        {"first empty", &empty, &source, true, {e[1], e[2]}},
        {"both", &destination, &source, true, {e[0], e[1], e[2], e[1], e[2]}},
    };
    for (const Merge& m : merges) {
        SCOPED_TRACE(m.name);
        std::unique_ptr<CObList> merged(MDataBase::MergeLists(m.first, m.second));
        EXPECT_EQ(merged != nullptr, m.made);
        EXPECT_EQ(entries(merged.get()), m.merged);
    }
    // Checked here while the probes are still alive; the vector that owns them destroys them only
    // when the test ends.
    EXPECT_EQ(destroyed, 0);

    // Clones of the objects that make one, appended after what the destination holds.
    auto curve = model_test::curveOf({{0, 0}, {2, 0}});
    // The probe e[3] makes no clone and is skipped without leaving a gap, so the destination grows
    // from 1 entry to 2 and not to 3.
    ObjectList originals{e[3], curve.get()};
    ObjectList clones{e[0]};
    MDataBase::CloneObjects(&originals, &clones);
    ASSERT_EQ(clones.GetCount(), 2);
    // The clone belongs to the test, which takes it from the tail of the list. It must be a
    // separate object with as many records as the original.
    std::unique_ptr<MCurve> clone(static_cast<MCurve*>(clones.GetTail()));
    EXPECT_NE(clone.get(), curve.get());
    EXPECT_EQ(LSTCount(clone->GetKernelObject()), LSTCount(curve->GetKernelObject()));

    // The database's own lists reverse in place too.
    MCurve* a = addCurve(model_test::makeSquare(0, 0, 1));
    MCurve* b = addCurve(model_test::makeSquare(2, 0, 1));
    db.ReverseCurveList();
    EXPECT_EQ(entriesOf(db.m_curveList), (std::vector<CObject*>{b, a}));
}

TEST_F(QueriesTest, BoxesOfLiveObjectsAndTheDatabaseBox)
{
    MCurve* a = addCurve(model_test::makeSquare(0, 0, 1));
    MCurve* b = addCurve(kestrova_test::makeRectangle(5, 5, 7, 8, 2));
    MCurve* c = addCurve(model_test::makeSquare(-10, -10, 1));
    db.DeleteCurve(c, 1);
    // The deleted curve c is listed on purpose: had it been counted, the lower corner would lie at
    // -10 instead of 0.
    ObjectList all{a, b, c};
    Box box;
    MDataBase::ComputeListBox(nullptr, &all, &box);
    EXPECT_EQ(std::vector<double>(box.v, box.v + 6), (std::vector<double>{0, 0, 0, 7, 8, 2}));
    // In a frame moved by (1, 2, 3): the same box less the origin.
    Csys frame{};
    frame.origin = Point3{1, 2, 3};
    frame.axes.m[0] = frame.axes.m[4] = frame.axes.m[8] = 1;
    // Each bound is shifted by the origin: the upper corner (7, 8, 2) becomes (7 - 1, 8 - 2, 2 -
    // 3) = (6, 6, -1).
    MDataBase::ComputeListBox(&frame, &all, &box);
    EXPECT_EQ(std::vector<double>(box.v, box.v + 6), (std::vector<double>{-1, -2, -3, 6, 6, -1}));

    const Box first{{0, 0, 0, 1, 1, 1}};
    const Box second{{-1, 2, 0, 0, 3, 4}};
    // The database box grows only by what is passed here. The curves added above reach x = 7, yet
    // the upper x stays 1; per axis the smaller minimum and the larger maximum are kept.
    db.UnionBox(&first);
    db.UnionBox(&second);
    EXPECT_EQ(std::vector<double>(db.m_box.v, db.m_box.v + 6), (std::vector<double>{-1, 0, 0, 1, 3, 4}));
    // The value 300 does not fit into a byte, so a component cut to 8 bits would come back as 44.
    db.SetLayerColor(1, 2, 300);
    EXPECT_EQ(db.m_layerColor.blue, 300);
    EXPECT_EQ(db.m_layerColor.red, 1);
}

TEST_F(QueriesTest, LayersCountedAndRepaired)
{
    auto kept = model_test::layer();
    auto foreign = model_test::layer();
    MCurve* onKept = addCurve(model_test::makeSquare(0, 0, 1));
    MCurve* onForeign = addCurve(model_test::makeSquare(2, 0, 1));
    MCurve* alsoForeign = addCurve(model_test::makeSquare(8, 0, 1));
    MCurve* deletedOnKept = addCurve(model_test::makeSquare(4, 0, 1));
    MSurface* surface = addSurface(model_test::flatGrid(1, 1));
    onKept->SetLayer(kept.get());
    onForeign->SetLayer(foreign.get());
    alsoForeign->SetLayer(nullptr);
    deletedOnKept->SetLayer(kept.get());
    surface->SetLayer(kept.get());
    // The deleted curve keeps its layer but drops out of the live counts, so only onKept is
    // counted among the curves.
    db.DeleteCurve(deletedOnKept, 1);
    EXPECT_EQ(db.CountLiveCurvesOnLayer(kept.get()), 1);
    EXPECT_EQ(db.CountLiveSurfacesOnLayer(kept.get()), 1);
    ObjectList onLayer{};
    // Both calls add to the same list, so the surface has to come after the curve.
    db.CollectLiveCurvesOnLayer(&onLayer, kept.get());
    db.CollectLiveSurfacesOnLayer(&onLayer, kept.get());
    EXPECT_EQ(entriesOf(onLayer), (std::vector<CObject*>{onKept, surface}));

    // The document's layer list holds only `kept`, which is not current: each object on another layer or on
    // none gets one message.
    CLayerList layers{CLayerList::NoDefaultLayer{}};
    // Ownership of the layer passes to the list, and kept is null from here on; the layer is
    // reached below as GetAt(0). The foreign layer remains with its own pointer and is not in the
    // list.
    layers.m_layers.AddTail(kept.release());
    CKdrDoc* kdr = CKdrDoc::GetInstance();
    // The document is a shared instance and here points at a local list, so the pointer must be
    // cleared before the test returns.
    kdr->m_layerList = &layers;
    int messages = 0;
    // The observer counts each message through the pointer registered with it and answers IDOK.
    // The previous observer is kept so that it can be put back.
    const MessageBoxObserverFn previous = SetMessageBoxObserver(
        [](const MSGBOXPARAMSW*, void* count) {
            ++*static_cast<int*>(count);
            return IDOK;
        },
        &messages);
    // With -1 no layer is current, so there is nowhere to move a stray: the two strays are
    // reported and left as they are, while onKept causes no message.
    layers.SetCurrent(-1);
    ObjectList strays{onKept, onForeign, alsoForeign};
    db.RepairObjectLayers(&strays);
    EXPECT_EQ(messages, 2);
    EXPECT_EQ(onForeign->GetLayer(), foreign.get());
    // With a current layer the strays move onto it, without a message.
    layers.SetCurrent(0);
    // The count stays at 2 and both strays end on layer 0, the one that had no layer included.
    db.RepairObjectLayers(&strays);
    EXPECT_EQ(messages, 2);
    EXPECT_EQ(onForeign->GetLayer(), layers.GetAt(0));
    EXPECT_EQ(alsoForeign->GetLayer(), layers.GetAt(0));
    EXPECT_EQ(onKept->GetLayer(), layers.GetAt(0));
    // The counter is a local variable, so the observer must be removed before the test ends, or a
    // later message would write to a dead address.
    SetMessageBoxObserver(previous, nullptr);
    kdr->m_layerList = nullptr;
}
