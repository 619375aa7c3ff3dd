// The cutter record: type rules, checks, texts, re-setting, copies, offset
// copies and comparison.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/foundation/status.h"
#include "kernel/shapes/tool.h"
#include "tests/kernel/kernel_test_support.h"
#include "tests/kernel/shapes/tool_fixture.h"

using namespace kestrova_test;

namespace {

// CutterArgs takes the taper in degrees, while the standard trigonometric functions used for
// expected values take radians.
const double kDeg10 = 10 * 3.141592653589793 / 180;

TEST(Tool, StandardTypesFollowTheDimensions)
{
    struct Case {
        const char* name;
        double corner;
        double taper;
        int type;
        double storedCorner;
    };
    // The default radius is 5. A straight cutter is a ball when its corner equals the radius, a
    // bull below that, and flat at zero or when the corner is as tiny as 1e-7. With a taper, the
    // corner times the cosine is what counts: 5 / cos(10°) is about 5.077 and brings the product
    // to 5, a ball, stored with a corner of 5. A corner of exactly 5 gives about 4.92, so it stays
    // a bull.
    const Case cases[] = {
        {"ball", 5.0, 0, TOOL_BALL, 5.0},
        {"bull", 2.0, 0, TOOL_BULL, 2.0},
        {"flat", 0.0, 0, TOOL_FLAT, 0.0},
        {"tiny corner is flat", 1e-7, 0, TOOL_FLAT, 0.0},
        {"tapered ball", 5.0 / std::cos(kDeg10), 10, TOOL_TAPER_BALL, 5.0},
        {"tapered bull", 5.0, 10, TOOL_TAPER_BULL, 5.0},
        {"tapered flat", 0.0, 10, TOOL_TAPER_FLAT, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The requested type has no say among the standard types. Asking for a flat with ball
        // dimensions still gives a ball.
        for (int asked : {TOOL_DERIVED, TOOL_FLAT, TOOL_TAPER_BULL}) {
            CutterArgs args;
            args.corner = c.corner;
            args.taper = c.taper;
            args.type = asked;
            OwnedTool tool;
            ASSERT_EQ(createTool(args, &tool.t), KRT_OK);
            EXPECT_EQ(tool.t->type, c.type);
            EXPECT_NEAR(tool.t->cornerRadius, c.storedCorner, 1e-12);
            EXPECT_EQ(tool.t->radius, 5.0);
            EXPECT_EQ(tool.t->profileRadius, 5.0);
        }
    }
}

TEST(Tool, DerivedValuesOfTaperedAndStraightCutters)
{
    CutterArgs taperFlat;
    taperFlat.taper = 10;
    OwnedTool flat;
    ASSERT_EQ(createTool(taperFlat, &flat.t), KRT_OK);
    // The wall rises over the whole flute length of 30, so the top radius is 5 + 30 · 0.1763,
    // about 10.29.
    EXPECT_NEAR(flat.t->topRadius, 5 + 30 * std::tan(kDeg10), 1e-12);
    EXPECT_NEAR(flat.t->taperTan, std::tan(kDeg10), 1e-15);
    EXPECT_NEAR(flat.t->taperCos, std::cos(kDeg10), 1e-15);
    EXPECT_NEAR(flat.t->taperSin, std::sin(kDeg10), 1e-15);

    CutterArgs taperBull = taperFlat;
    taperBull.corner = 2;
    OwnedTool bull;
    ASSERT_EQ(createTool(taperBull, &bull.t), KRT_OK);
    // The rounded corner takes up the first part of the height. The tapered wall is 30 - 1.6527 =
    // 28.3473 long and widens by 28.3473 · 0.1763 = 4.9984. That is added to the radius of 5, not
    // to tangentX, which is about 5.03.
    EXPECT_NEAR(bull.t->topRadius, 9.998393177584093, 1e-12);
    EXPECT_NEAR(bull.t->tangentX, 5 + (1 - std::cos(kDeg10)) * 2, 1e-12);
    EXPECT_NEAR(bull.t->tangentHeight, (1 - std::sin(kDeg10)) * 2, 1e-12);
    EXPECT_NEAR(bull.t->taperLength, 30 - (1 - std::sin(kDeg10)) * 2, 1e-12);

    CutterArgs straight;
    straight.corner = 2;
    OwnedTool plain;
    ASSERT_EQ(createTool(straight, &plain.t), KRT_OK);
    EXPECT_EQ(plain.t->topRadius, 5.0);
    EXPECT_EQ(plain.t->taperCos, 1.0);
    EXPECT_EQ(plain.t->taperSin, 0.0);
    // The tangent point is worked out for tapered cutters. A straight one leaves it at zero even
    // with a corner of 2.
    EXPECT_EQ(plain.t->tangentX, 0.0);
}

TEST(Tool, KeepsWhatItIsGiven)
{
    CutterArgs args;
    args.clockwise = 0;
    args.tip = 118;
    args.neck = 6;
    args.spare = 3.5;
    OwnedTool ccw;
    ASSERT_EQ(createTool(args, &ccw.t), KRT_OK);
    EXPECT_EQ(ccw.t->direction, TOOL_COUNTER_CLOCKWISE);
    EXPECT_EQ(ccw.t->tipAngle, 118.0);
    EXPECT_EQ(ccw.t->neckDiameter, 6.0);
    // Standard cutters take no spare value; profiled ones keep it.
    EXPECT_EQ(ccw.t->spareReal, 0.0);
    // The flag is normalized: 7 is not stored as it is but counts as clockwise.
    args.clockwise = 7;
    args.type = TOOL_NECKED_FLAT;
    OwnedTool cw;
    ASSERT_EQ(createTool(args, &cw.t), KRT_OK);
    EXPECT_EQ(cw.t->direction, TOOL_CLOCKWISE);
    EXPECT_EQ(cw.t->spareReal, 3.5);
    EXPECT_EQ(cw.t->type, TOOL_NECKED_FLAT);
    EXPECT_NE(cw.t->id, ccw.t->id);
}

TEST(Tool, RecessedCentreNeedsAWidthWithinTheRadius)
{
    CutterArgs args;
    args.recessed = 1;
    args.ring = 3;
    OwnedTool ring;
    ASSERT_EQ(createTool(args, &ring.t), KRT_OK);
    EXPECT_EQ(ring.t->recessed, 1);
    EXPECT_EQ(ring.t->ringWidth, 3.0);
    // A recess without a width is not an error. Creation succeeds and clears the flag, while a
    // width of 5.5 is above the radius of 5 and is refused.
    args.ring = 0;
    OwnedTool noWidth;
    ASSERT_EQ(createTool(args, &noWidth.t), KRT_OK);
    EXPECT_EQ(noWidth.t->recessed, 0);
    args.ring = 5.5;
    MTool* tooWide = nullptr;
    EXPECT_EQ(createTool(args, &tooWide), KRT_ERR_ARG);
    EXPECT_EQ(tooWide, nullptr);
}

TEST(Tool, RefusesBadParameters)
{
    const double nan = std::nan("");
    struct Case {
        const char* name;
        CutterArgs args;
        int status;
    };
    std::vector<Case> cases;
    // Cases start from the valid default cutter and change just what is named, so the refusal can
    // be traced to that change. The status defaults to KRT_ERR_ARG, and the cases that fail for
    // another reason pass their own.
    auto add = [&](const char* name, auto change, int status = KRT_ERR_ARG) {
        CutterArgs args;
        change(args);
        cases.push_back({name, args, status});
    };
    add("corner above the radius", [](CutterArgs& s) { s.corner = 5.5; });
    add("tapered corner above the radius", [](CutterArgs& s) {
        s.taper = 10;
        // Dividing by the cosine makes the product 5.5 again, above the radius of 5. The limit for
        // tapered cutters applies to that product, since a corner of 5 / cos(10°) is still
        // accepted as a ball.
        s.corner = 5.5 / std::cos(kDeg10);
    });
    add("no length", [](CutterArgs& s) { s.total = 0; });
    // The default total length is 50. Equal is already too long, so the flutes must be strictly
    // shorter than the cutter.
    add("flutes as long as the cutter", [](CutterArgs& s) { s.flute = 50; });
    add("negative flutes", [](CutterArgs& s) { s.flute = -1; });
    add("no diameter", [](CutterArgs& s) { s.diameter = 0; });
    add("negative taper of a profiled type", [](CutterArgs& s) {
        s.type = TOOL_NECKED_FLAT;
        s.taper = -1;
    });
    add("type 4", [](CutterArgs& s) { s.type = 4; });
    add("type 13", [](CutterArgs& s) { s.type = 13; });
    add("NaN diameter", [&](CutterArgs& s) { s.diameter = nan; });
    add("infinite length", [](CutterArgs& s) { s.total = INFINITY; });
    add("NaN tip angle", [&](CutterArgs& s) { s.tip = nan; });
    // The status differs from that of a plain bad argument: the dimensions are each acceptable,
    // but no usable profile comes out of them together.
    add(
        "undercut narrowing to nothing",
        [](CutterArgs& s) {
            s.type = TOOL_UNDERCUT;
            s.corner = 2;
            s.taper = 10;
        },
        KRT_ERR_OPEN);
    add(
        "outline type without outline", [](CutterArgs& s) { s.type = TOOL_FROM_TRACE; }, KRT_ERR_EMPTY);
    for (const Case& c : cases) {
        MTool* tool = nullptr;
        EXPECT_EQ(createTool(c.args, &tool), c.status) << c.name;
        EXPECT_EQ(tool, nullptr) << c.name;
    }
    // Without a place to put the result the call fails, even though the parameters are valid.
    EXPECT_EQ(createTool(CutterArgs{}, nullptr), KRT_ERR_ARG);
}

TEST(Tool, OutlineLiftsTheLengthRule)
{
    OwnedTrace outline(stepOutline());
    CutterArgs args;
    args.type = TOOL_FROM_TRACE;
    args.outline = outline.t;
    // Flutes of 60 exceed the default length of 50, which is refused for a cutter without an
    // outline.
    args.flute = 60;
    OwnedTool tool;
    EXPECT_EQ(createTool(args, &tool.t), KRT_OK);
}

TEST(Tool, TextsAreCutToTheirFieldsAtACharacterBoundary)
{
    CutterArgs args;
    // The field has 129 units, one of them for the terminator, so 128 of the 200 characters
    // remain.
    args.name = std::wstring(200, L'n');
    OwnedTool longName;
    ASSERT_EQ(createTool(args, &longName.t), KRT_OK);
    EXPECT_EQ(std::wcslen(longName.t->name), 128u);

    // 127 units, then a character of two units that would make 129: it goes whole.
    args.name = std::wstring(127, L'a') + L'\U0001F600' + L"b";
    OwnedTool pair;
    ASSERT_EQ(createTool(args, &pair.t), KRT_OK);
    EXPECT_EQ(std::wstring(pair.t->name), std::wstring(127, L'a'));

    // Re-setting cuts the same way; a null name is empty.
    args.name = std::wstring(126, L'c') + L'\U0001F600' + L"d";
    // 126 units plus the pair make exactly 128, so the pair fits whole and only the "d" is
    // dropped.
    ASSERT_EQ(setTool(args, pair.t), KRT_OK);
    EXPECT_EQ(std::wstring(pair.t->name), std::wstring(126, L'c') + L'\U0001F600');
    // Called directly, because CutterArgs holds the name as a std::wstring and cannot express a
    // null name.
    ASSERT_EQ(TOOLSet(TOOL_DERIVED, nullptr, 1, 10, 0, 30, 50, 0, 0, 0, 0, 0, 0, nullptr, pair.t), KRT_OK);
    EXPECT_EQ(pair.t->name[0], L'\0');
}

TEST(Tool, SetRebuildsAndRenewsOrChangesNothing)
{
    OwnedTool tool;
    ASSERT_EQ(createTool(CutterArgs{}, &tool.t), KRT_OK);
    // The id is part of what a successful re-set renews, so anything that refers to a cutter by id
    // must take the new one afterwards.
    const int firstId = tool.t->id;
    CutterArgs ball;
    ball.corner = 5;
    ball.name = L"B";
    ASSERT_EQ(setTool(ball, tool.t), KRT_OK);
    EXPECT_EQ(tool.t->type, TOOL_BALL);
    EXPECT_NE(tool.t->id, firstId);
    EXPECT_EQ(std::wstring(tool.t->name), L"B");
    // The new outline has the ball's arc, stroked at the re-set tolerance.
    expectStrokedWithin(tool.t->exactProfile, tool.t->strokedProfile, TOOL_RESET_CHORD_TOL);

    // Failures of the checks and of the profile builder leave every byte as it was.
    tool.t->toolNumber = 9;
    // The snapshot covers the profile pointers and the id too. A failed re-set must therefore work
    // out the new profiles aside and swap them in only after success.
    std::vector<unsigned char> before(sizeof(MTool));
    std::memcpy(before.data(), tool.t, sizeof(MTool));
    // The last point has z = 2 while the others lie at z = 0. This outline passes the parameter
    // checks and fails in the profile builder, so it tests a later stage than the corner of 7
    // does.
    OwnedTrace bent({{0, 0, 0}, {3, 0, 0}, {3, 5, 0}, {1, 8, 2}});
    CutterArgs badOutline;
    badOutline.type = TOOL_FROM_TRACE;
    badOutline.outline = bent.t;
    CutterArgs badCorner;
    badCorner.corner = 7;
    EXPECT_EQ(setTool(badOutline, tool.t), KRT_ERR_OPEN);
    EXPECT_EQ(setTool(badCorner, tool.t), KRT_ERR_ARG);
    EXPECT_EQ(std::memcmp(before.data(), tool.t, sizeof(MTool)), 0);
    EXPECT_EQ(setTool(ball, nullptr), KRT_ERR_ARG);
}

TEST(Tool, ResetKeepsTheFieldsCreationDoesNotTake)
{
    OwnedTool tool;
    ASSERT_EQ(createTool(CutterArgs{}, &tool.t), KRT_OK);
    // These values are set directly on the cutter, since creation has no arguments for them.
    // Re-setting must leave them alone, or a change of dimensions would lose them.
    tool.t->toolNumber = 7;
    tool.t->flutes = 4;
    std::wcscpy(tool.t->material, L"Carbide");
    tool.t->spareReal = 2.5;
    ASSERT_EQ(setTool(CutterArgs{}, tool.t), KRT_OK);
    EXPECT_EQ(tool.t->toolNumber, 7);
    EXPECT_EQ(tool.t->flutes, 4);
    EXPECT_EQ(std::wstring(tool.t->material), L"Carbide");
    // Re-setting a standard cutter leaves its spare value; a profiled one takes the given one.
    EXPECT_EQ(tool.t->spareReal, 2.5);
    CutterArgs necked;
    necked.type = TOOL_NECKED_FLAT;
    necked.spare = 1.0;
    ASSERT_EQ(setTool(necked, tool.t), KRT_OK);
    EXPECT_EQ(tool.t->spareReal, 1.0);
}

TEST(Tool, ProfiledCuttersAreTheSameCreatedOrReset)
{
    OwnedTrace outline(stepOutline());
    for (const TypedArgs& c : everyTypeArgs(outline.t)) {
        // Standard types are skipped because their dimensions decide the type and they ignore the
        // spare value; the table's remaining types are compared here.
        if (TOOLIsStandardType(c.args.type)) continue;
        SCOPED_TRACE(c.name);
        CutterArgs args = c.args;
        // A non-zero taper makes the derived values depend on the angle, so a re-set that kept the
        // old straight values would be noticed.
        args.taper = c.expectedType == TOOL_UNDERCUT ? 10 : 5;
        OwnedTool created;
        ASSERT_EQ(createTool(args, &created.t), KRT_OK);
        OwnedTool reset;
        // The re-set starts from a plain default cutter, so values left over from it would differ
        // from the freshly created one.
        ASSERT_EQ(createTool(CutterArgs{}, &reset.t), KRT_OK);
        ASSERT_EQ(setTool(args, reset.t), KRT_OK);
        EXPECT_EQ(created.t->topRadius, reset.t->topRadius);
        EXPECT_EQ(created.t->taperCos, reset.t->taperCos);
        EXPECT_EQ(created.t->tangentX, reset.t->tangentX);
        EXPECT_EQ(positionsOf(created.t->exactProfile).size(), positionsOf(reset.t->exactProfile).size());
    }
}

TEST(Tool, CopyOwnsCopiesOfBothProfiles)
{
    OwnedTool source;
    CutterArgs bull;
    bull.corner = 2;
    ASSERT_EQ(createTool(bull, &source.t), KRT_OK);
    OwnedTool copy;
    ASSERT_EQ(createTool(CutterArgs{}, &copy.t), KRT_OK);
    ASSERT_EQ(TOOLCopy(source.t, copy.t), KRT_OK);
    // The two compare as equal although their ids differ, so the id takes no part in the
    // comparison.
    EXPECT_EQ(TOOLCompare(source.t, copy.t), 1);
    EXPECT_NE(copy.t->id, source.t->id);
    ASSERT_NE(copy.t->strokedProfile, nullptr);
    ASSERT_NE(copy.t->exactProfile, nullptr);
    // Equal counts with different addresses show that the points were duplicated. Shared profiles
    // would be freed twice.
    EXPECT_NE(copy.t->strokedProfile, source.t->strokedProfile);
    EXPECT_NE(copy.t->exactProfile, source.t->exactProfile);
    EXPECT_EQ(LSTCount(copy.t->exactProfile), LSTCount(source.t->exactProfile));
    EXPECT_EQ(LSTCount(copy.t->strokedProfile), LSTCount(source.t->strokedProfile));
    // Freeing the source leaves the copy whole (the sanitizers watch the copy's use below).
    TOOLFree(&source.t);
    // The creation tolerance applies, not the re-set one, because the stroked profile was copied
    // from a created cutter and not built again.
    expectStrokedWithin(copy.t->exactProfile, copy.t->strokedProfile, TOOL_CREATE_CHORD_TOL);

    // A cutter copied onto itself keeps working profiles.
    ASSERT_EQ(TOOLCopy(copy.t, copy.t), KRT_OK);
    expectStrokedWithin(copy.t->exactProfile, copy.t->strokedProfile, TOOL_CREATE_CHORD_TOL);
    EXPECT_EQ(TOOLCopy(nullptr, copy.t), KRT_ERR_ARG);
    EXPECT_EQ(TOOLCopy(copy.t, nullptr), KRT_ERR_ARG);
}

TEST(Tool, OffsetCopiesGrowTheRadiiAndRoundFlatEnds)
{
    struct Case {
        const char* name;
        double corner;
        double taper;
        double distance;
        int type;
        double cornerAfter;
    };
    // The offset is added to the corner as well as to the radius, and the corner stops at zero. A
    // ball of 5 by 1 has corner 6 and radius 6 and stays a ball; a bull with corner 2 by -2 ends
    // at corner 0 and becomes flat. A flat cutter offset by 1 gets a corner of 1 below its radius
    // of 6, hence a bull.
    const Case cases[] = {
        {"flat by 1 is a bull", 0, 0, 1, TOOL_BULL, 1},
        {"flat by -1e-15 stays flat", 0, 0, -1e-15, TOOL_FLAT, 0},
        {"flat shrunk stays flat", 0, 0, -1, TOOL_FLAT, 0},
        {"ball keeps its ball", 5, 0, 1, TOOL_BALL, 6},
        {"bull grows its corner", 2, 0, 0.5, TOOL_BULL, 2.5},
        {"bull shrunk past its corner is flat", 2, 0, -2, TOOL_FLAT, 0},
        {"tapered flat by 1 is a tapered bull", 0, 10, 1, TOOL_TAPER_BULL, 1},
        {"tapered bull shrunk is a tapered flat", 2, 10, -2, TOOL_TAPER_FLAT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutterArgs args;
        args.corner = c.corner;
        args.taper = c.taper;
        OwnedTool source;
        ASSERT_EQ(createTool(args, &source.t), KRT_OK);
        OwnedTool grown;
        ASSERT_EQ(TOOLCreateOffset(source.t, c.distance, &grown.t), KRT_OK);
        EXPECT_EQ(grown.t->type, c.type);
        EXPECT_NEAR(grown.t->cornerRadius, c.cornerAfter, 1e-12);
        EXPECT_EQ(grown.t->radius, 5 + c.distance);
        EXPECT_EQ(grown.t->profileRadius, 5 + c.distance);
        EXPECT_EQ(grown.t->topRadius, source.t->topRadius + c.distance);
        EXPECT_EQ(grown.t->offsetDistance, c.distance);
        // An offset copy carries dimensions and no outlines, so code that needs a profile must not
        // expect one here.
        EXPECT_EQ(grown.t->strokedProfile, nullptr);
        EXPECT_EQ(grown.t->exactProfile, nullptr);
        EXPECT_NE(grown.t->id, source.t->id);
        if (c.taper != 0) {
            EXPECT_NEAR(grown.t->tangentX, grown.t->profileRadius + (1 - std::cos(kDeg10)) * c.cornerAfter, 1e-12);
            // The flute length of 30 is not offset. Only the part taken by the new corner is
            // subtracted: for a corner of 1 about 0.826, leaving 29.174.
            EXPECT_NEAR(grown.t->taperLength, 30 - (1 - std::sin(kDeg10)) * c.cornerAfter, 1e-12);
        }
    }
}

TEST(Tool, OffsetThatLeavesNoRadiusFailsForEveryType)
{
    OwnedTrace outline(stepOutline());
    for (const TypedArgs& c : everyTypeArgs(outline.t)) {
        OwnedTool source;
        ASSERT_EQ(createTool(c.args, &source.t), KRT_OK) << c.name;
        MTool* gone = nullptr;
        // Shrinking by the full radius leaves exactly zero, which already counts as no cutter. The
        // error is a separate status, so callers can tell it from the KRT_ERR_ARG of a null
        // source.
        EXPECT_EQ(TOOLCreateOffset(source.t, -source.t->radius, &gone), KRT_ERR_TOOL_OFFSET) << c.name;
        EXPECT_EQ(gone, nullptr);
    }
    MTool* none = nullptr;
    EXPECT_EQ(TOOLCreateOffset(nullptr, 1, &none), KRT_ERR_ARG);
}

TEST(Tool, CompareSeesTheShapeNotTheName)
{
    OwnedTool a;
    ASSERT_EQ(createTool(CutterArgs{}, &a.t), KRT_OK);
    OwnedTool copy;
    ASSERT_EQ(createTool(CutterArgs{}, &copy.t), KRT_OK);
    ASSERT_EQ(TOOLCopy(a.t, copy.t), KRT_OK);
    std::wcscpy(copy.t->name, L"other");
    copy.t->toolNumber = 3;
    EXPECT_EQ(TOOLCompare(a.t, copy.t), 1);
    OwnedTool offset;
    // 5 + 1e-15 is just one step above 5 in double precision, yet the two cutters do not compare
    // as equal. Nearly equal is not enough here.
    ASSERT_EQ(TOOLCreateOffset(a.t, 1e-15, &offset.t), KRT_OK);
    EXPECT_EQ(TOOLCompare(a.t, offset.t), 0);
    // Name and tool number may differ without effect, but the direction of rotation counts as part
    // of the shape.
    copy.t->direction = TOOL_COUNTER_CLOCKWISE;
    EXPECT_EQ(TOOLCompare(a.t, copy.t), 0);
    EXPECT_EQ(TOOLCompare(a.t, nullptr), 0);
}

TEST(Tool, FreeNullsThePointer)
{
    MTool* tool = nullptr;
    ASSERT_EQ(createTool(CutterArgs{}, &tool), KRT_OK);
    EXPECT_EQ(TOOLFree(&tool), KRT_OK);
    EXPECT_EQ(tool, nullptr);
    // The first call set the pointer to null, so a second one is answered with an error and does
    // not free the cutter again.
    EXPECT_EQ(TOOLFree(&tool), KRT_ERR_ARG);
    EXPECT_EQ(TOOLFree(nullptr), KRT_ERR_ARG);
}

TEST(Tool, StandardTypeCodes)
{
    // The range goes past both ends of the codes, and 4 is a gap between standard types. Types 4
    // and 13 are refused at creation, so a 0 from this function does not mean that the type is a
    // valid profiled one.
    for (int type = -3; type <= 14; ++type) {
        const bool standard = type == -1 || type == 1 || type == 2 || type == 3 || type == 5 || type == 6 || type == 7;
        EXPECT_EQ(TOOLIsStandardType(type), standard ? 1 : 0) << type;
    }
}

TEST(Tool, BuildProfileReplacesBothOutlinesOnlyOnSuccess)
{
    OwnedTrace outline(stepOutline());
    CutterArgs args;
    args.type = TOOL_FROM_TRACE;
    args.outline = outline.t;
    OwnedTool tool;
    ASSERT_EQ(createTool(args, &tool.t), KRT_OK);
    // Kept for comparing addresses only. Once a later build succeeds, it may point to freed
    // memory.
    Trace* stroked = tool.t->strokedProfile;
    OwnedTrace bent({{0, 0, 0}, {3, 0, 0}, {3, 5, 0}, {1, 8, 2}});
    EXPECT_EQ(TOOLBuildProfile(0.001, bent.t, tool.t), KRT_ERR_OPEN);
    EXPECT_EQ(tool.t->strokedProfile, stroked);
    // A chord tolerance of zero is refused even with a good outline, since a curve cannot be
    // stroked into finitely many chords without any deviation.
    EXPECT_EQ(TOOLBuildProfile(0.0, outline.t, tool.t), KRT_ERR_ARG);
    ASSERT_EQ(TOOLBuildProfile(0.01, outline.t, tool.t), KRT_OK);
    // Comparing with the old address would prove nothing here, because the allocator may hand out
    // the freed block again.
    EXPECT_NE(tool.t->strokedProfile, nullptr);
}

} // namespace
