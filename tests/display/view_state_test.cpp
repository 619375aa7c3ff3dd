// The process's view state: one instance with the display defaults, pick
// replies without a context or pick view that leave the callers' records as
// they were (the pick frame apart, which is the world frame), and the host's
// views by index.

#include "display/ViewState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "platform/rhino/rhino_test_support.h"

namespace {

TEST(ViewState, OneInstanceWithTheDisplayDefaultsUntilReleased)
{
    CViewState::ReleaseInstance();
    CViewState::ReleaseInstance(); // nothing to release
    CViewState* state = CViewState::GetInstance();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(CViewState::GetInstance(), state);
    EXPECT_EQ(state->IsShaded(), 1);
    EXPECT_EQ(state->IsAllEdges(), 1);
    EXPECT_EQ(state->IsEdgesOverShading(), 1);
    EXPECT_EQ(state->IsExtraWire(), 0);
    EXPECT_EQ(state->textStyle, 0);
    EXPECT_EQ(state->IsValid(), 0) << "the camera part is not set up";

    // The switches answer what the members hold.
    state->shaded = 0;
    state->allEdges = 0;
    state->edgesOverShading = 0;
    state->extraWire = 1;
    EXPECT_EQ(state->IsShaded(), 0);
    EXPECT_EQ(state->IsAllEdges(), 0);
    EXPECT_EQ(state->IsEdgesOverShading(), 0);
    EXPECT_EQ(state->IsExtraWire(), 1);

    // The camera part works as a camera.
    state->Init(1, 400, 300);
    EXPECT_EQ(state->IsValid(), 1);

    CViewState::ReleaseInstance();
    CViewState* fresh = CViewState::GetInstance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->IsShaded(), 1);
    EXPECT_EQ(fresh->IsAllEdges(), 1);
    EXPECT_EQ(fresh->IsEdgesOverShading(), 1);
    EXPECT_EQ(fresh->IsExtraWire(), 0);
    EXPECT_EQ(fresh->IsValid(), 0);
    CViewState::ReleaseInstance();
}

TEST(ViewState, PickRepliesWithoutAContextOrViewWriteOnlyWhatTheySay)
{
    const CViewState state;
    for (const double before : {0.0, -7.5, 1e300}) {
        double tolerance = before;
        EXPECT_EQ(state.GetPickTolerance(&tolerance), &tolerance);
        EXPECT_EQ(tolerance, 0.1);
    }
    EXPECT_EQ(state.GetPickTolerance(nullptr), nullptr);

    const double points[][3] = {{0, 0, 0}, {1, 2, 3}, {-1e6, 5, 0.5}};
    PickContext context{3, 4};
    unsigned char result[32], untouched[32];
    std::memset(result, 0xA5, sizeof result);
    std::memcpy(untouched, result, sizeof result);
    for (const auto& a : points)
        for (const auto& b : points) {
            // No context: nothing is measured.
            EXPECT_EQ(state.PickDistance(a, b, nullptr, result), -1);
            EXPECT_EQ(state.PickSegmentHit(a, b, nullptr, result), -1);
            // A context but no pick view: nothing is near.
            EXPECT_EQ(state.PickDistance(a, b, &context, result), VIEW_PICK_FAR);
            EXPECT_EQ(state.PickSegmentHit(a, b, &context, result), 0);
        }
    int hit = 7;
    EXPECT_EQ(state.PickTriangleDistance(points, nullptr, &hit), -1.0);
    EXPECT_EQ(hit, 7);
    EXPECT_EQ(state.PickTriangleDistance(points, &context, &hit), VIEW_PICK_FAR);
    EXPECT_EQ(hit, 0);
    EXPECT_EQ(std::memcmp(result, untouched, sizeof result), 0);

    // The region tests read the frame: without a pick view it is the world frame whatever the record held.
    Csys frame;
    std::memset(&frame, 0xFF, sizeof frame);
    state.GetPickFrame(&frame);
    const Csys world{{0, 0, 0}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
    EXPECT_EQ(std::memcmp(&frame, &world, sizeof frame), 0);
    state.GetPickFrame(nullptr);
}

class ViewStateViews : public rhino_test::DocumentTest {};

TEST_F(ViewStateViews, ViewsByIndexOfTheActiveDocument)
{
    ASSERT_TRUE(RhinoApp().CreateStandardViews(64, 48));
    const CViewState& state = *CViewState::GetInstance();
    EXPECT_EQ(state.GetActiveView(), RhinoApp().ActiveView());
    ON_SimpleArray<CRhinoView*> listed;
    doc().GetViewList(listed, true, true);
    ASSERT_EQ(state.GetViewCount(), listed.Count());
    ASSERT_EQ(state.GetViewCount(), 4);
    std::set<CRhinoView*> seen;
    for (int i = 0; i < state.GetViewCount(); ++i) {
        EXPECT_EQ(state.GetView(i), listed[i]) << i;
        seen.insert(state.GetView(i));
    }
    std::set<CRhinoView*> named;
    for (const wchar_t* name : {L"Top", L"Front", L"Right", L"Perspective"}) named.insert(RhinoApp().FindView(name));
    EXPECT_EQ(seen, named);
    for (const int outside : {-1, 4, 1000, -2147483647 - 1}) EXPECT_EQ(state.GetView(outside), nullptr) << outside;
    RhinoApp().SetActiveView(state.GetView(2));
    EXPECT_EQ(state.GetActiveView(), state.GetView(2));
    CViewState::ReleaseInstance();
}

} // namespace
