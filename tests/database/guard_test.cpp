// The operation guard: a curve is in use while a sweep keeps it as a rail or
// a puff as a border or detail curve; relief containment curves do not
// count; every surface counts. The database's unforced purge keeps what is
// in use.

#include <gtest/gtest.h>

#include <cstdlib>

#include "database/MDBaseMopsInterface.h"
#include "database/model_fixtures.h"
#include "project/rop_fixtures.h"

using model_test::CountedGraphic;
using model_test::curveOf;
using model_test::refsOf;
using model_test::surfaceOf;

namespace {

class GuardTest : public rop_test::HandlerTest {
protected:
    // An operation of the type given to the manager, which owns it from then on.
    Rop* addOperation(int type)
    {
        Rop* rop = rop_test::NewRop(type);
        EXPECT_EQ(opman->AddOperation(rop), KRT_OK);
        return rop;
    }
};

} // namespace

TEST_F(GuardTest, CurvesUsedBySweepsAndPuffsOnly)
{
    auto rail = curveOf({{0, 0}, {1, 0}});
    auto border = curveOf({{0, 0}, {0, 1}});
    auto detail = curveOf({{0, 1}, {1, 1}});
    auto containment = curveOf({{2, 2}, {3, 3}});
    auto unused = curveOf({{5, 5}, {6, 6}});
    auto surface = surfaceOf(meshtest::kUnitSquare);
    int destroyed = 0;
    CountedGraphic plain(&destroyed, MTYPE_GRAPHIC);

    Rop* relief = addOperation(ROP_RELIEF);
    relief->relief = static_cast<RopReliefParams*>(std::calloc(1, sizeof(RopReliefParams)));
    relief->relief->curves = refsOf({containment.get()});
    Rop* sweep = addOperation(ROP_SWEEP);
    sweep->sweep = static_cast<RopSweepParams*>(std::calloc(1, sizeof(RopSweepParams)));
    sweep->sweep->rails = refsOf({rail.get()});
    Rop* puff = addOperation(ROP_PUFF);
    puff->puff = static_cast<RopPuffParams*>(std::calloc(1, sizeof(RopPuffParams)));
    puff->puff->borderCurves = refsOf({border.get()});
    puff->puff->detailCurves = refsOf({detail.get()});
    // A sweep whose rails have no list yet is passed over.
    Rop* bare = addOperation(ROP_SWEEP);
    bare->sweep = static_cast<RopSweepParams*>(std::calloc(1, sizeof(RopSweepParams)));
    bare->sweep->rails = static_cast<RopObjectRefs*>(std::calloc(1, sizeof(RopObjectRefs)));

    MDBaseMopsInterface* guard = handler->GetModelDataBase()->GetMopsInterface();
    ASSERT_NE(guard, nullptr);
    struct Case {
        const char* name;
        MObject* object;
        bool used;
    };
    const Case cases[] = {
        {"sweep rail", rail.get(), true},      {"puff border", border.get(), true},
        {"puff detail", detail.get(), true},   {"relief containment", containment.get(), false},
        {"unused curve", unused.get(), false}, {"any surface", surface.get(), true},
        {"plain graphic", &plain, false},      {"no object", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guard->IsObjectUsed(c.object), c.used);
        if (c.object && (c.object->GetTypeFlags() & MTYPE_CURVE)) {
            EXPECT_EQ(opman->IsObjectReferenced(c.object), c.used ? 1 : 0);
        }
    }
}

TEST_F(GuardTest, UnforcedPurgeKeepsWhatIsInUse)
{
    MDataBase* db = handler->GetModelDataBase();
    int destroyed = 0;
    auto* rail = new CountedGraphic(&destroyed, MTYPE_CURVE);
    auto* loose = new CountedGraphic(&destroyed, MTYPE_CURVE);
    auto* surface = new CountedGraphic(&destroyed, MTYPE_SURFACE);
    CObList list(10);
    for (MGraphic* object : std::initializer_list<MGraphic*>{rail, loose, surface}) {
        object->SetState(MSTATE_NORMAL);
        list.AddTail(object);
    }
    Rop* sweep = addOperation(ROP_SWEEP);
    sweep->sweep = static_cast<RopSweepParams*>(std::calloc(1, sizeof(RopSweepParams)));
    sweep->sweep->rails = refsOf({rail});

    db->DeleteObjectsByState(0x73, &list, 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(model_test::entriesOf(list), (std::vector<CObject*>{rail, surface}));
    db->DeleteObjectsByState(0x73, &list, 1);
    EXPECT_EQ(destroyed, 3);
    EXPECT_TRUE(list.IsEmpty());
    // Forced, the purge destroyed the rail: the sweep let go of it first.
    EXPECT_EQ(LSTCount(sweep->sweep->rails->objects), 0);
}
