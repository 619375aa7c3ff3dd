// The plug-in following the host's document in kestrova-host, with the plug-in (and probe commands) loaded
// under its own id as the host loads Kestrova.rhp: a freshly started host draws the project through the
// plug-in's callbacks without a New first, the pictures read back with Pillow and probed at world points.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/host_session.h"

#if defined(KESTROVA_HOST_PROGRAM) && defined(KESTROVA_DOCUMENT_PROBE)

#include "platform/rhino/CRhinoView.h"
#include "platform/rhino/rhinoSdk.h"
#include "platform/rhino/view_picture.h"
#include "view_xforms.h"

namespace {

using kestrova_test::HostRun;
using rhino_test::Picture;
using rhino_test::Rgb;

const char* const kFollowPlugInId = "900B004D-582D-44B7-A17E-E9DC3504DCF0";

// A workspace of 60 x 60 mm at 2 cells a millimetre made through the browser's first button.
const std::string kFollowWorkspace = "Options units mm\n"
                                     "Kestrova\n"
                                     "window \"Kestrova Browser\"\n"
                                     "click 33001\n"
                                     "window \" Project Setup \"\n"
                                     "set 6002 60\nset 6003 60\nset 6004 2\n"
                                     "click Generate\n"
                                     "Echo workspace made\n";

// A spherical puff 3 mm high inside the host curve of serial number `border`, through the browser's button.
std::string PuffInside(int border)
{
    return "window \"Kestrova Browser\"\n"
           "click 33285\n"
           "window \" Puffing Operation\"\n"
           "set 1000 \"Border puff\"\n"
           "click 33280\n"
           "set 1683 3\n"
           "click 1680\n"
           "pick " +
           std::to_string(border) +
           "\n"
           "click Generate\n"
           "Echo puff made\n";
}

class DocumentFollow : public kestrova_test::HostSession {
protected:
    explicit DocumentFollow(Display display = Display::None)
        : HostSession(kFollowPlugInId, KESTROVA_DOCUMENT_PROBE, "kestrova-follow", display)
    {
    }
};

class DocumentFollowPictures : public DocumentFollow {
protected:
    DocumentFollowPictures() : DocumentFollow(Display::Own) {}
    void SetUp() override
    {
        if (!CRhinoView::HaveDisplay()) GTEST_SKIP() << "no X display; run the tests under xvfb-run -a";
        DocumentFollow::SetUp();
    }
};

// The first thing a user does in a host just started, with no New before it: a workspace and a puff inside a
// circle, the Top view shaded. The project's relief covers the workspace, the puff's rim stands out of the
// flat part around it, and nothing is drawn beyond the workspace. Then the project is deleted: the phantom box,
// which List names by its class, goes with it, and so does the drawing. Undo brings the project back, drawn
// pixel for pixel as it was while selected before the delete.
TEST_F(DocumentFollowPictures, AHostJustStartedDrawsTheProjectWithoutANewDocument)
{
    const HostRun run =
        Host("Circle 30 30 0 15\n" + kFollowWorkspace + PuffInside(1) +
             "Zoom extents\nDisplay Top shaded\nCapture Top \"" + File("top.png") +
             "\"\nDocProbe xforms\nList\n"
             "window \"Kestrova Browser\"\n"
             "mouse 6001 down \"Projects/ Project Setup \"\n"
             "mouse 6001 up \"Projects/ Project Setup \"\nCapture Top \"" +
             File("project.png") +
             "\"\nwindow \"Kestrova Browser\"\n"
             "mouse 6001 rdown \"Projects/ Project Setup \"\n"
             "mouse 6001 rup \"Projects/ Project Setup \"\n"
             "menu \"Delete Project\"\n"
             "answer yes\n"
             "DocProbe ops\nList\nCapture Top \"" +
             File("deleted.png") + "\"\nUndo\nCapture Top \"" + File("undone.png") + "\"\nDocProbe ops\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::map<std::string, kestrova_test::ViewXform>> xforms = kestrova_test::ViewXforms(run.out);
    ASSERT_EQ(xforms.size(), 1u) << run.out;
    const kestrova_test::ViewXform& top = xforms[0].at("Top");
    Picture picture;
    ASSERT_TRUE(rhino_test::ReadPicture(File("top.png"), picture));
    ASSERT_EQ(picture.width, top.width);
    const Rgb background = rhino_test::FromColor(RhinoViewBackgroundColor);
    const auto at = [&](double x, double y) {
        const ON_3dPoint screen = top.toScreen * ON_3dPoint(x, y, 0);
        return picture.At(static_cast<int>(screen.x), static_cast<int>(screen.y));
    };
    const auto brightness = [](const Rgb& c) { return c.r + c.g + c.b; };
    struct Probe {
        const char* what;
        double x, y;
    };
    for (const Probe& drawn : {Probe{"the puff's top", 30, 30}, Probe{"the puff's rim", 43, 30},
                               Probe{"the flat part", 52, 30}, Probe{"a corner of the workspace", 4, 56}})
        EXPECT_FALSE(at(drawn.x, drawn.y) == background) << drawn.what;
    for (const Probe& empty : {Probe{"left of the workspace", -6, 30}, Probe{"right of the workspace", 66, 30}})
        EXPECT_TRUE(at(empty.x, empty.y) == background) << empty.what;
    // The rim slopes away from the light that the flat part faces squarely: it is the darker of the two.
    EXPECT_LT(brightness(at(43, 30)) + 30, brightness(at(52, 30)));

    // The circle and the phantom box, then the circle alone once the project is gone.
    const std::vector<std::string> listed = run.Lines({"1 ", "2 ", "3 ", "4 ", "5 ", "6 "});
    std::vector<std::string> phantoms;
    for (const std::string& line : listed)
        if (line.find(" CPhantomBoundingBox (") != std::string::npos) phantoms.push_back(line);
    EXPECT_EQ(phantoms.size(), 1u) << run.out;
    EXPECT_EQ(run.Lines({"operations: "}), (std::vector<std::string>{"operations: 0", "operations: 2"}));
    EXPECT_EQ(run.Lines({"2 objects", "1 objects"}), (std::vector<std::string>{"2 objects", "1 objects"})) << run.out;
    Picture selected, deleted, undone;
    ASSERT_TRUE(rhino_test::ReadPicture(File("project.png"), selected));
    ASSERT_TRUE(rhino_test::ReadPicture(File("deleted.png"), deleted));
    ASSERT_TRUE(rhino_test::ReadPicture(File("undone.png"), undone));
    EXPECT_TRUE(deleted.At(static_cast<int>((top.toScreen * ON_3dPoint(52, 30, 0)).x),
                           static_cast<int>((top.toScreen * ON_3dPoint(52, 30, 0)).y)) == background)
        << "the project's drawing went with it";
    EXPECT_EQ(undone.rgb, selected.rgb) << "Undo draws the project as before";
}

// After a delete the project the tree shows is drawn as its grid stands. The Delete key on a project's only puff
// leaves the project the caret and drawn flat over as much of the Top view as before; Delete Project, with another
// project left, makes that one the caret and draws it.
TEST_F(DocumentFollowPictures, AfterADeleteTheProjectTheTreeShowsIsDrawn)
{
    const std::string secondWorkspace = "window \"Kestrova Browser\"\nclick 33001\nwindow \" Project Setup \"\n"
                                        "set 6002 60\nset 6003 60\nset 6004 2\nclick Generate\n";
    const std::string puffItem = "\"Projects/ Project Setup /Border puff\"";
    const HostRun run = Host(
        "Circle 30 30 0 15\n" + kFollowWorkspace + PuffInside(1) + "Zoom extents\nDisplay Top shaded\nCapture Top \"" +
        File("made.png") + "\"\nwindow \"Kestrova Browser\"\nmouse 6001 down \"Projects/ Project Setup \"\n"
        "mouse 6001 up \"Projects/ Project Setup \"\nmouse 6001 down " + puffItem + "\nmouse 6001 up " + puffItem +
        "\nkey Delete\nCapture Top \"" + File("deleted.png") + "\"\n" + secondWorkspace +
        "window \"Kestrova Browser\"\nmouse 6001 rdown \"Projects/ Project Setup \"\n"
        "mouse 6001 rup \"Projects/ Project Setup \"\nmenu \"Delete Project\"\nanswer yes\nCapture Top \"" +
        File("other.png") + "\"\nDocProbe ops\nDocProbe selected\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines({"operations: "}), std::vector<std::string>{"operations: 1"}) << run.out;
    EXPECT_EQ(run.Lines({"selected: "}), std::vector<std::string>{"selected:  Project Setup *"}) << run.out;
    const Rgb background = rhino_test::FromColor(RhinoViewBackgroundColor);
    // The share of the view's pixels something is drawn on.
    const auto drawn = [&](const std::string& name) {
        Picture picture;
        if (!rhino_test::ReadPicture(File(name), picture)) return -1.0;
        long count = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) count += picture.At(x, y) == background ? 0 : 1;
        return double(count) / (double(picture.width) * picture.height);
    };
    const double made = drawn("made.png");
    ASSERT_GT(made, 0.2) << "the project fills much of the view";
    EXPECT_GT(drawn("deleted.png"), 0.95 * made) << "the project, flat, drawn where it stands";
    EXPECT_GT(drawn("other.png"), 0.95 * made) << "the project left, drawn";
}

// Two rails and a circle drawn with the host's commands (serial numbers 1, 2, 3), a workspace, a sweep along the
// rails and a puff inside the circle: every curve of the document is one an operation uses.
const std::string kCurvesInUse = "Options units mm\n"
                                 "Polyline -5 38 0 20 48 0 35 44 0 65 54 0\n"
                                 "Line -5 32 0 65 44 0\n"
                                 "Circle 30 20 0 12\n" +
                                 kFollowWorkspace +
                                 "window \"Kestrova Browser\"\n"
                                 "click 33273\n"
                                 "window \" Sweeping Operation\"\n"
                                 "set 1000 \"Rails sweep\"\n"
                                 "click 33275\n"
                                 "set 1008 1.5\n"
                                 "click 1003\n"
                                 "pick 1 2\n"
                                 "click Generate\n"
                                 "Echo sweep made\n" +
                                 PuffInside(3);

// The project's menu in the Projects tree: every operation of it computed again from what it uses now.
const std::string kGenerateProject = "window \"Kestrova Browser\"\n"
                                     "mouse 6001 rdown \"Projects/ Project Setup \"\n"
                                     "mouse 6001 rup \"Projects/ Project Setup \"\n"
                                     "menu \"Generate Project\"\n";

// The host's Delete of a curve an operation uses asks first, as its Redo does: No deletes nothing. After Yes the
// puff that used it is not computed and its heights leave the project, as a document saved then would open; the
// Undo of that Delete brings the curve and the puff's heights back together, node for node, and the Redo that
// would delete it again asks.
TEST_F(DocumentFollow, TheHostsDeleteOfACurveInUseAsksAndIsUndoneWithThePuffsHeights)
{
    const std::string question = "message: Some of these curves are used by \"Border puff\" in project 1 of 1, \" "
                                 "Project Setup \". Delete them anyway?";
    const std::string look = "DocProbe ops\nDocProbe grids\n";
    const HostRun run =
        Host(kCurvesInUse + "Echo == made\n" + look + "SelNone\nSel 3\nDelete\nanswer no\nEcho == kept\nList\n" +
             look + "SelNone\nSel 3\nDelete\nanswer yes\nEcho == deleted\n" + look + "Undo\nEcho == undone\n" +
             look + "Redo\nanswer no\nEcho == refused\n" + look + kGenerateProject + "Echo == generated\n" + look +
             // A new document then takes the curves and the operations away together.
             "New\nDocProbe ops\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines({"message: ", "Delete was", "Redo was"}),
              (std::vector<std::string>{question, "Delete was cancelled: nothing was done.", question, question,
                                        "Redo was cancelled: nothing was done."}))
        << run.out;
    // The curve stays after the No.
    EXPECT_EQ(run.Lines({"4 objects"}), (std::vector<std::string>{"4 objects"})) << run.out;
    std::map<std::string, std::vector<std::string>> at;
    std::string marker;
    for (const std::string& line : run.Lines({"== ", "op: ", "grid "})) {
        if (line.rfind("== ", 0) == 0)
            marker = line.substr(3);
        else
            at[marker].push_back(line);
    }
    const std::vector<std::string>& made = at["made"];
    ASSERT_EQ(made.size(), 4u) << run.out;
    EXPECT_EQ(made[2], "op: 5 Border puff computed 1");
    EXPECT_EQ(at["kept"], made);
    const std::vector<std::string>& deleted = at["deleted"];
    ASSERT_EQ(deleted.size(), 4u) << run.out;
    EXPECT_EQ(deleted[2], "op: 5 Border puff computed 0") << "its curve gone, the puff is not computed";
    EXPECT_NE(deleted[3], made[3]) << "and its heights left the project";
    EXPECT_EQ(at["undone"], made);
    EXPECT_EQ(at["refused"], made);
    EXPECT_EQ(at["generated"], made) << "generated again from what the operations use, node for node";
    EXPECT_EQ(run.Lines({"operations: "}).back(), "operations: 0") << run.err;
}

// The model's selection reports name the curves the host selected; a new document destroys every model object
// of the old one, the deleted ones too, and the reports read after it (each entry through its object, which
// AddressSanitizer watches in the test build) name none of them.
TEST_F(DocumentFollow, ReportsReadAfterANewDocumentNameNothingOfTheOldOne)
{
    const HostRun run = Host("Line 0 0 0 1 0 0\nLine 0 1 0 1 1 0\nLine 0 2 0 1 2 0\n"
                             "Sel 1\nSel 2\nDocProbe reports\n"
                             "Sel 3\nDesel 1\nDelete\nDocProbe reports\n"
                             "New\nDocProbe reports\n"
                             "Line 0 2 0 1 2 0\nSel 1\nDocProbe reports\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines({"reports: "}), (std::vector<std::string>{"reports: //Line 1 Line 2 | // | // | // | // | //",
                                                                  "reports: //Line 2 Line 3 | // | // | // | // | //",
                                                                  "reports: // | // | // | // | // | //",
                                                                  "reports: //Line 1 | // | // | // | // | //"}))
        << run.out << run.err;
}

} // namespace

#endif
