// The host's command line: lines run one by one, their failures reported with
// the line, and getters answered by the lines that follow their command.

#include <cmath>
#include <string>
#include <vector>

#include "platform/mfc/afxwin.h"
#include "platform/rhino/CRhinoGet.h"
#include "platform/rhino/CRhinoScript.h"
#include "rhino_test_support.h"

namespace {

using rhino_test::DocumentTest;
using rhino_test::FunctionCommand;

// The failure text expected for the disabled button quotes this number ("button 1501"), so the two
// change together.
constexpr int idDisabled = 1501;

// Script lines name these buttons by caption: "click OK" has to reach the one captioned "&OK", so
// the ampersand is no part of the name. The third button starts disabled, to give a click that
// must be refused.
const DialogItemTemplate askItems[] = {
    {WC_BUTTON, L"&OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 140, 7, 50, 14, IDOK},
    {WC_BUTTON, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 140, 24, 50, 14, IDCANCEL},
    {WC_BUTTON, L"Disabled", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED | WS_VISIBLE, 0, 140, 41, 50, 14, idDisabled},
};

// The title "Ask" is what the quiet-limit failure names, as in `no answer came for "Ask"`. The
// item count is taken from the array, so a button added there needs no change here.
const DialogTemplate askTemplate{4712,
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                 0,
                                 10,
                                 10,
                                 200,
                                 70,
                                 L"Ask",
                                 nullptr,
                                 askItems,
                                 static_cast<int>(std::size(askItems))};

// Each test runs on a new document with a quiet limit short enough for a test, and the host's commands plus
// "AskDialog" (a modal dialog) in the table.
class ScriptTest : public DocumentTest {
protected:
    // The base goes first: it makes the empty document and registers the watcher before the
    // commands and the limit are set up.
    void SetUp() override
    {
        DocumentTest::SetUp();
        RhinoInstallHostCommands();
        // Read before the new limit is set, as TearDown would otherwise put back 200 instead of
        // the value found here.
        m_limit = ScriptGetQuietLimit();
        ScriptSetQuietLimit(200);
    }
    void TearDown() override
    {
        // The limit is set through a free function and outlasts the fixture, so it is put back for
        // the tests that run after this one.
        ScriptSetQuietLimit(m_limit);
        DocumentTest::TearDown();
    }

    // Runs the lines as a script; the exit code.
    int runLines(std::initializer_list<const wchar_t*> texts, bool keepGoing = false)
    {
        // The lines go into the fixture's own queue, which is not emptied here: a second call in
        // one test would add to what the first left, failures included. Tests read
        // `lines.failures` and `lines.Remaining()` after the call.
        for (const wchar_t* text : texts) lines.Add(text);
        return RhinoRunScriptLines(lines, keepGoing);
    }

    int liveCount()
    {
        int count = 0;
        // The document's list can still hold objects marked as deleted, so its size is no count of
        // what a user would see. After a point is added and undone, this gives 0.
        for (const CRhinoObject* object : doc().Objects()) count += object->IsDeleted() ? 0 : 1;
        return count;
    }

    ScriptLineQueue lines;
    // A member, so the command exists for as long as the test can run lines that name it. Any end
    // of the dialog other than IDOK makes the command cancel, including the cancellation when no
    // answer comes within the quiet limit.
    FunctionCommand ask{L"AskDialog", [](CRhinoDoc&) {
                            CDialog dialog;
                            dialog.InitModalIndirect(&askTemplate);
                            return dialog.DoModal() == IDOK ? CRhinoCommand::success : CRhinoCommand::cancel;
                        }};

private:
    DWORD m_limit = 0;
};

} // namespace

TEST_F(ScriptTest, AFailingLineIsReportedWithItsNumberAndEndsTheRun)
{
    struct Case {
        // One entry for each script line, so the number in the failure is the entry's index plus
        // one.
        std::vector<const wchar_t*> script;
        const wchar_t* failure; // "LINE: reason"
        int objectsAfter;       // the run stopped at the failing line
    };
    const Case cases[] = {
        {{L"Point 0 0 0", L"  # a comment", L"Bogus 1 2", L"Point 1 1 1"}, L"3: unknown command \"Bogus\"", 1},
        {{L"Point 1 x 3", L"Point 1 1 1"}, L"1: Point: \"x\" is not a number", 0},
        {{L"Circle 0 0 0 inf"}, L"1: Circle: \"inf\" is not a number", 0},
        {{L"Line 0 0 0 1 1"}, L"1: Line: numbers missing (Line x0 y0 z0 x1 y1 z1)", 0},
        {{L"Echo \"not closed"}, L"1: a quote is not closed", 0},
        {{L"pick 1"}, L"1: pick: no getter is waiting for it", 0},
        {{L"answer ok"}, L"1: answer: no message box is open", 0},
        {{L"AskDialog", L"click Disabled", L"click OK", L"Point 0 0 0"},
         L"2: click: button 1501 \"Disabled\" is disabled",
         0},
        {{L"Point 0 0 0", L"AskDialog"}, L"2: no answer came for \"Ask\" within the quiet limit: it was cancelled", 1},
        {{L"Delete"}, L"1: Delete: nothing is selected", 0},
        {{L"Undo"}, L"1: Undo: there is nothing to undo", 0},
        {{L"Options units parsecs"}, L"1: Options: \"parsecs\" is not a unit", 0},
        {{L"Layer hide Nowhere"}, L"1: Layer: no layer \"Nowhere\"", 0},
    };
    for (const Case& c : cases) {
        // A queue for each case, not the fixture's `lines`, so that line numbers start at 1 again
        // and no earlier failure is in the list.
        ScriptLineQueue queue;
        for (const wchar_t* text : c.script) queue.Add(text);
        SCOPED_TRACE(std::string("first line: ") + rhino_test::narrow(c.script[0]));
        EXPECT_EQ(RhinoRunScriptLines(queue, false), 1);
        ASSERT_FALSE(queue.failures.empty());
        // Just the beginning is compared, over the length of the expected text, so the host may
        // add more after it. The whole message is printed when the beginnings differ.
        EXPECT_EQ(queue.failures[0].substr(0, std::wcslen(c.failure)), c.failure)
            << rhino_test::narrow(queue.failures[0].c_str());
        // Shows that the lines after the failing one did not run: in the "Point 1 x 3" case a run
        // that went on would leave one object from "Point 1 1 1" instead of 0.
        EXPECT_EQ(liveCount(), c.objectsAfter);
        // The next case counts objects from zero, so what this one made has to go.
        RhinoApp().FileNew();
    }
}

TEST_F(ScriptTest, KeepGoingRunsTheRestAndStillExitsWithOne)
{
    EXPECT_EQ(runLines({L"Bogus", L"Point 1 2 3", L"Point x 0 0", L"Point 4 5 6"}, true), 1);
    ASSERT_EQ(lines.failures.size(), 2u);
    EXPECT_EQ(lines.failures[0], L"1: unknown command \"Bogus\"");
    EXPECT_EQ(liveCount(), 2);
}

TEST_F(ScriptTest, QuitEndsTheRunAndAnswersAreTakenByTheDialog)
{
    // The dialog takes "click OK" while it is open, so the run goes on with the point. QUIT in
    // capitals is still the command, and it ends the run with 0 before Bogus could fail.
    EXPECT_EQ(runLines({L"AskDialog", L"click OK", L"Point 0 0 0", L"QUIT", L"Bogus"}), 0);
    EXPECT_TRUE(lines.failures.empty());
    EXPECT_EQ(liveCount(), 1);
    // Five lines went in and four were taken, the click among them.
    EXPECT_EQ(lines.Remaining(), 1) << "the line after Quit is not read";
}

TEST_F(ScriptTest, HostCommandsRunAsCommandsWithTheirEvents)
{
    struct Case {
        std::vector<const wchar_t*> before; // lines run before the watcher starts listening
        const wchar_t* line;
        // The complete list in its order: an extra event or two swapped ones fail the case.
        std::vector<std::string> events;
    };
    // Serial numbers start at 1 in each new document, so a case can name its objects by the order
    // in which they were made. Move puts a new object in place of the old one: object 1 gives way
    // to object 2, which is selected in turn. In "Sel point" the line is object 2, which leaves 1
    // and 3. New is the exception among the commands here, with no begin or end line.
    const Case cases[] = {
        {{}, L"point 1 2 3", {"begin Point", "add 1", "end Point 0"}},
        {{L"Point 0 0 0", L"Point 1 0 0"}, L"SelAll", {"begin SelAll", "selects 1,2", "end SelAll 0"}},
        {{L"Point 0 0 0", L"Sel 1"},
         L"Move 1 0 0",
         {"begin Move", "replace 1>2", "delete 1", "add 2", "select 2", "end Move 0"}},
        {{L"Point 0 0 0", L"Sel 1"}, L"SelNone", {"begin SelNone", "deselect all 1", "end SelNone 0"}},
        {{L"Point 0 0 0", L"Line 0 0 0 1 0 0", L"Point 1 0 0"}, L"Sel point", {"begin Sel", "selects 1,3", "end Sel 0"}},
        {{L"Point 0 0 0", L"Point 1 0 0", L"Point 2 0 0"},
         L"Sel last 2 point",
         {"begin Sel", "selects 2,3", "end Sel 0"}},
        {{L"Point 0 0 0", L"Sel 1"}, L"Delete", {"begin Delete", "delete 1", "end Delete 0"}},
        {{L"Point 0 0 0"}, L"Undo", {"begin Undo", "delete 1", "end Undo 0"}},
        {{L"Point 0 0 0", L"Sel 1", L"Hide"}, L"Show", {"begin Show", "attributes 1", "end Show 0"}},
        {{}, L"Options units in", {"begin Options", "end Options 0"}},
        {{}, L"Layer hide Default", {"begin Layer", "layer 3 0", "end Layer 0"}},
        {{}, L"New", {"close", "new"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rhino_test::narrow(c.line));
        ScriptLineQueue setup;
        for (const wchar_t* text : c.before) setup.Add(text);
        // A failed preparation stops the test here, as the events of the line under test would
        // then mean nothing.
        ASSERT_EQ(RhinoRunScriptLines(setup, false), 0);
        // Drops the events of the preparing lines and those of the FileNew that ended the previous
        // case. Clearing has to come after the setup run, or its "begin" and "add" lines would
        // stand before the expected ones.
        watcher.lines.clear();
        ScriptLineQueue queue;
        queue.Add(c.line);
        EXPECT_EQ(RhinoRunScriptLines(queue, false), 0);
        EXPECT_TRUE(queue.failures.empty());
        EXPECT_EQ(watcher.lines, c.events);
        RhinoApp().FileNew();
    }
    // The event lines for Options only show that the command ran, so the unit itself is checked
    // here, with the long name "inches" where the table uses "in".
    EXPECT_EQ(runLines({L"Options units inches"}), 0);
    EXPECT_EQ(doc().Properties().UnitsAndTolerances().m_unit_system, ON::inches);
}

TEST_F(ScriptTest, GeometryCommandsMakeTheirShapes)
{
    // Each line makes one object, and the checks below find it by its place in this list. The
    // rectangle and the box are given from their high corner to their low one, which must not
    // matter for the result.
    ASSERT_EQ(
        runLines({L"Polyline 0 0 0 2 0 0 2 1 0", L"Rectangle 4 3 0 0", L"Circle 1 1 0 2", L"Arc 0 0 0 1 0 90",
                  L"Curve 0 0 0 1 2 0 3 2 0 4 0 0", L"PlaneSrf 0 0 2 3 1", L"Box 1 1 1 0 0 0", L"Line 0 0 0 0 0 5"}),
        0);
    struct Expected {
        ON::object_type type;
        double min[3], max[3];
    };
    // In the order of the script lines. The circle about (1, 1) with radius 2 spans -1 to 3 on
    // both axes; the quarter arc of radius 1 about the origin runs from (1, 0) to (0, 1); the
    // plane lies flat at z 1, so its lowest and highest z are equal.
    const Expected expected[] = {
        {ON::curve_object, {0, 0, 0}, {2, 1, 0}},   {ON::curve_object, {0, 0, 0}, {4, 3, 0}},
        {ON::curve_object, {-1, -1, 0}, {3, 3, 0}}, {ON::curve_object, {0, 0, 0}, {1, 1, 0}},
        {ON::curve_object, {0, 0, 0}, {4, 2, 0}},   {ON::brep_object, {0, 0, 1}, {2, 3, 1}},
        {ON::mesh_object, {0, 0, 0}, {1, 1, 1}},    {ON::curve_object, {0, 0, 0}, {0, 0, 5}},
    };
    // Stops the test when an object is missing, since the loop indexes the document's list by the
    // length of the table.
    ASSERT_EQ(doc().Objects().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const CRhinoObject& object = *doc().Objects()[i];
        EXPECT_EQ(object.ObjectType(), expected[i].type);
        const ON_BoundingBox box = object.BoundingBox();
        for (int k = 0; k < 3; ++k) {
            // Curves' boxes may be those of their control points: the polygon holds the curve.
            EXPECT_NEAR(box.m_min[k], expected[i].min[k], 1e-9);
            // Entry 4 is the free-form curve, whose listed maximum is that of its given points.
            // The curve itself may stay below it: a cubic with these four control points rises to
            // y 1.5, not 2. Its ends lie on the minimum, so that check holds either way.
            if (i != 4) {
                EXPECT_NEAR(box.m_max[k], expected[i].max[k], 1e-9);
            }
        }
    }
    // The casts here and below are unchecked and rest on the script order: index 5 is the
    // PlaneSrf, index 6 the Box. A line put in before them shifts both.
    const ON_Brep* brep = static_cast<const CRhinoBrepObject*>(doc().Objects()[5])->Brep();
    ASSERT_NE(brep, nullptr);
    // The face covers its whole surface, with no trimming to a smaller outline.
    EXPECT_TRUE(brep->FaceIsSurface(0));
    const ON_Mesh* box = static_cast<const CRhinoMeshObject*>(doc().Objects()[6])->Mesh();
    // One quad for each side of the box, not two triangles.
    EXPECT_EQ(box->QuadCount(), 6);
}

// ---- Getters ----

TEST_F(ScriptTest, GettersTakeOnlyAFittingNextLine)
{
    struct Case {
        const wchar_t* getter; // "point", "rect" or "pick"
        std::vector<const wchar_t*> answer;
        CRhinoCommand::result result;
        std::string got;     // the point, corners or serial numbers
        // Tells a line that was taken from one that was left: a line of the wrong kind stays for
        // the next reader, while a fitting line with bad values is used up.
        int remaining;       // lines left after the getter
        const wchar_t* fail; // a failure reported, or null
    };
    // A rectangle's corners start at the first point given and change x first: "rect 4 3 -1 0.5"
    // gives (4, 3), (-1, 3), (-1, 0.5), (4, 0.5). Picked objects keep the order of the line, so
    // "pick 3 1" yields 3 before 1. With curves 1, 3 and 4, "last 2 curve" means 3 and 4, while
    // plain "curve" gives three, one above the getter's limit.
    const Case cases[] = {
        {L"point", {L"point 1 2.5 -3"}, CRhinoCommand::success, "1 2.5 -3", 0, nullptr},
        {L"point", {L"POINT 0 0 0", L"Echo x"}, CRhinoCommand::success, "0 0 0", 1, nullptr},
        {L"point", {L"rect 0 0 1 1"}, CRhinoCommand::cancel, "9 9 9", 1, nullptr},
        {L"point", {}, CRhinoCommand::cancel, "9 9 9", 0, nullptr},
        {L"point", {L"cancel"}, CRhinoCommand::cancel, "9 9 9", 0, nullptr},
        {L"point", {L"point 1 two 3"}, CRhinoCommand::cancel, "9 9 9", 0, L"1: point: \"two\" is not a number"},
        {L"point", {L"point 1 2"}, CRhinoCommand::cancel, "9 9 9", 0, L"1: point: numbers missing"},
        {L"rect", {L"rect 0 0 4 3"}, CRhinoCommand::success, "0 0 0 | 4 0 0 | 4 3 0 | 0 3 0", 0, nullptr},
        {L"rect", {L"rect 4 3 -1 0.5"}, CRhinoCommand::success, "4 3 0 | -1 3 0 | -1 0.5 0 | 4 0.5 0", 0, nullptr},
        {L"rect", {L"point 1 1 1"}, CRhinoCommand::cancel, "-", 1, nullptr},
        {L"pick", {L"pick 3 1"}, CRhinoCommand::success, "3 1", 0, nullptr},
        {L"pick", {L"pick 2"}, CRhinoCommand::cancel, "", 0, L"1: pick: object 2 cannot be picked here"},
        {L"pick", {L"pick 1 1"}, CRhinoCommand::cancel, "", 0, L"1: pick: object 1 is named twice"},
        {L"pick", {L"pick 1 3 4"}, CRhinoCommand::cancel, "", 0, L"1: pick: 3 objects given, 1 to 2 wanted"},
        {L"pick", {L"pick 99"}, CRhinoCommand::cancel, "", 0, L"1: pick: object 99 cannot be picked here"},
        {L"pick", {L"point 0 0 0"}, CRhinoCommand::cancel, "", 1, nullptr},
        // Objects by kind, as List prints it: the last n added, or all of them.
        {L"pick", {L"pick last 2 curve"}, CRhinoCommand::success, "3 4", 0, nullptr},
        {L"pick", {L"pick last 1 curves"}, CRhinoCommand::success, "4", 0, nullptr},
        {L"pick", {L"pick curve"}, CRhinoCommand::cancel, "", 0, L"1: pick: 3 objects given, 1 to 2 wanted"},
        {L"pick", {L"pick last 2 point"}, CRhinoCommand::cancel, "", 0,
         L"1: pick: 1 objects of the kind \"point\", 2 wanted"},
        {L"pick", {L"pick point"}, CRhinoCommand::cancel, "", 0, L"1: pick: object 2 cannot be picked here"},
        {L"pick", {L"pick mesh"}, CRhinoCommand::cancel, "", 0, L"1: pick: 0 objects of the kind \"mesh\""},
        {L"pick", {L"pick last two curve"}, CRhinoCommand::cancel, "", 0, L"1: pick: \"last\" wants a count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rhino_test::narrow(c.getter) + " " + (c.answer.empty() ? "" : rhino_test::narrow(c.answer[0])));
        // Done before each case, so that the objects added next get the serial numbers 1 to 4 that
        // the table names.
        RhinoApp().FileNew();
        // Curves 1, 3 and 4 and a point 2; the pick getter takes one or two curves.
        doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
        doc().AddPointObject(ON_3dPoint(5, 5, 5));
        doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, 1, 0), ON_3dPoint(1, 1, 0)));
        doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, 2, 0), ON_3dPoint(1, 2, 0)));
        ScriptLineQueue queue;
        for (const wchar_t* text : c.answer) queue.Add(text);
        // No script run is under way here, so the queue is made the line source by hand and the
        // getters read their answers from it directly.
        ScriptLineSource* previous = ScriptSetLineSource(&queue);
        // No case expects this value, so a result that was never assigned cannot pass.
        CRhinoCommand::result result = CRhinoCommand::nothing;
        std::string got;
        // The %g format drops trailing zeros, which is why the table has "1 2.5 -3" and not
        // "1.000000 2.500000 -3.000000".
        const auto text = [](const ON_3dPoint& p) {
            char buffer[96];
            std::snprintf(buffer, sizeof buffer, "%g %g %g", p.x, p.y, p.z);
            return std::string(buffer);
        };
        if (std::wstring(c.getter) == L"point") {
            // A mark no answer uses: "9 9 9" in the table means that the getter left the caller's
            // point as it was.
            ON_3dPoint point(9, 9, 9);
            result = RhinoGetPoint(L"Select a point", false, point);
            got = text(point);
        } else if (std::wstring(c.getter) == L"rect") {
            CArgsRhinoGetPlane args;
            ON_3dPoint corners[4];
            result = RhinoGetRectangle(args, corners);
            // The corners are read after a success and not otherwise; "-" stands for a getter that
            // gave none.
            got = result == CRhinoCommand::success ? text(corners[0]) + " | " + text(corners[1]) + " | " +
                                                         text(corners[2]) + " | " + text(corners[3])
                                                   : "-";
        } else {
            CRhinoGetObject getter;
            getter.SetGeometryFilter(ON::curve_object);
            // One to two objects, the source of "1 to 2 wanted" in the expected failures.
            getter.GetObjects(1, 2);
            result = getter.CommandResult();
            // Appends, not a concatenation: g++ -O2 takes the temporary's insert for an overlapping copy.
            for (int i = 0; i < getter.ObjectCount(); ++i) {
                if (i) got += ' ';
                got += rhino_test::serial(*getter.Object(i).Object());
            }
        }
        // The queue dies at the end of this pass, so the earlier source is put back first, and
        // ahead of the ASSERT below, which could leave the test.
        ScriptSetLineSource(previous);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(got, c.got);
        EXPECT_EQ(queue.Remaining(), c.remaining);
        if (c.fail) {
            ASSERT_EQ(queue.failures.size(), 1u);
            EXPECT_EQ(queue.failures[0].substr(0, std::wcslen(c.fail)), c.fail);
        } else {
            // A cancel line, an unfitting line and an empty queue cancel the getter without being
            // reported as failures.
            EXPECT_TRUE(queue.failures.empty());
        }
    }
}

TEST_F(ScriptTest, APopUpTrackedByACommandTakesTheNextMenuLine)
{
    // The command tracks a two-item pop-up and prints what came back.
    FunctionCommand popup{L"PopUpCommand", [](CRhinoDoc&) {
                              // Tracking a menu needs an owner window; the command makes its own,
                              // so it depends on no main window.
                              HWND owner = CreateWindowExW(0, WC_STATIC, L"owner", 0, 0, 0, 10, 10, nullptr, nullptr,
                                                           nullptr, nullptr);
                              HMENU menu = CreatePopupMenu();
                              AppendMenuW(menu, MF_STRING, 41, L"&First");
                              AppendMenuW(menu, MF_STRING, 42, L"Second");
                              // With TPM_RETURNCMD the call returns the id of the chosen item, and
                              // 0 when nothing was chosen, so 41 and 42 cannot be mistaken for
                              // "none".
                              const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr);
                              DestroyMenu(menu);
                              DestroyWindow(owner);
                              RhinoApp().Print(L"chosen %d\n", chosen);
                              return CRhinoCommand::success;
                          }};
    testing::internal::CaptureStdout();
    EXPECT_EQ(runLines({L"PopUpCommand", L"menu Second", L"PopUpCommand", L"Echo left", L"PopUpCommand", L"menu Third",
                        L"Echo not reached"}),
              1);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "chosen 42\nchosen 0\nleft\nchosen 0\n");
    ASSERT_EQ(lines.failures.size(), 1u);
    EXPECT_EQ(lines.failures[0], L"6: menu: the pop-up menu has no item \"Third\"");
}

TEST_F(ScriptTest, ABangCancelsTheGetterAndItsCommand)
{
    ON_3dPoint point;
    CRhinoCommand::result inside = CRhinoCommand::nothing;
    // The body writes to `point` and `inside` by reference, so both are declared before the
    // command and outlive it.
    FunctionCommand getPoint(L"GetPointHere", [&](CRhinoDoc&) {
        inside = RhinoGetPoint(L"Select a point", false, point);
        return inside == CRhinoCommand::success ? CRhinoCommand::success : CRhinoCommand::nothing;
    });
    // The bang is the answer to the first getter. It is no failure: the run goes on to the second
    // GetPointHere and exits with 0.
    EXPECT_EQ(runLines({L"GetPointHere", L"!", L"GetPointHere", L"point 1 2 3"}), 0);
    // Holds the result of the second run, which overwrote that of the first.
    EXPECT_EQ(inside, CRhinoCommand::success);
    // The first run's body returns `nothing`, yet its end is reported as 1, the value of `cancel`:
    // the bang decides the command's result over what the body returns.
    EXPECT_EQ(watcher.lines, (std::vector<std::string>{"begin GetPointHere", "end GetPointHere 1", "begin GetPointHere",
                                                       "end GetPointHere 0"}));
}

TEST_F(ScriptTest, ObjectGetterPreSelectsPostSelectsAndUnselectsOnExit)
{
    // The lines get the serial numbers 1 to 3 and the point below gets 4.
    for (int i = 0; i < 3; ++i) addLine(i);
    doc().AddPointObject(ON_3dPoint(9, 9, 9));
    const auto configure = [](CRhinoGetObject& getter) {
        // As an operation sheet asks for objects.
        getter.EnableHighlight();
        getter.EnableUnselectObjectsOnExit();
        getter.EnablePreSelect(false, true);
        getter.EnableDeselectAllBeforePostSelect();
        getter.EnablePostSelect();
    };

    // Pre-selection off: what was selected is deselected, the pick selects, the getter's end deselects.
    ScriptLineQueue queue;
    queue.Add(L"pick 2 3");
    ScriptLineSource* previous = ScriptSetLineSource(&queue);
    // Selected before the events are cleared, so the list starts with what the getter itself does.
    doc().LookupObjectByRuntimeSerialNumber(1)->Select();
    watcher.lines.clear();
    {
        // The inner block ends the getter's life at a known place: the events are compared once
        // before its destructor runs and once after, and the added "deselects 2,3" is the
        // destructor's work.
        CRhinoGetObject getter;
        configure(getter);
        EXPECT_EQ(getter.GetObjects(1, 100), CRhinoGet::object);
        EXPECT_EQ(getter.CommandResult(), CRhinoCommand::success);
        ASSERT_EQ(getter.ObjectCount(), 2);
        EXPECT_TRUE(getter.Object(0).Object()->IsHighlighted());
        EXPECT_EQ(watcher.lines, (std::vector<std::string>{"deselect all 1", "selects 2,3"}));
    }
    EXPECT_EQ(watcher.lines, (std::vector<std::string>{"deselect all 1", "selects 2,3", "deselects 2,3"}));

    // Pre-selection on: the selected objects are taken without a line, their selection stays; an unacceptable
    // one (the point, outside the filter) is passed over.
    queue.Add(L"Echo left for the next reader");
    doc().LookupObjectByRuntimeSerialNumber(1)->Select();
    doc().LookupObjectByRuntimeSerialNumber(4)->Select();
    watcher.lines.clear();
    {
        CRhinoGetObject getter;
        getter.EnablePreSelect(true, true);
        getter.SetGeometryFilter(ON::curve_object);
        EXPECT_EQ(getter.GetObjects(1, 0), CRhinoGet::object);
        ASSERT_EQ(getter.ObjectCount(), 1);
        // Objects 1 and 4 were both selected; the curve filter lets just the first through.
        EXPECT_EQ(getter.Object(0).Object()->RuntimeSerialNumber(), 1u);
    }
    // Neither taking the objects nor the getter's end touched the selection, as unselecting on
    // exit was not enabled for this getter.
    EXPECT_TRUE(watcher.lines.empty());
    EXPECT_TRUE(doc().LookupObjectByRuntimeSerialNumber(1)->IsSelected());
    EXPECT_EQ(queue.Remaining(), 1);

    // Without post-selection and with an unusable pre-selection, the getter cancels.
    {
        CRhinoGetObject getter;
        // The second argument is now false, so an unacceptable object is no longer passed over:
        // the point, still selected from above, spoils the whole pre-selection although curve 1
        // would fit.
        getter.EnablePreSelect(true, false);
        getter.EnablePostSelect(false);
        getter.SetGeometryFilter(ON::curve_object);
        EXPECT_EQ(getter.GetObjects(1, 0), CRhinoGet::cancel);
        EXPECT_EQ(getter.CommandResult(), CRhinoCommand::cancel);
    }
    // The queue is local to this test, so the host must not keep it as its line source.
    ScriptSetLineSource(previous);
}
