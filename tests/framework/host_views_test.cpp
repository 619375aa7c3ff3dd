// The views in kestrova-host, driven by a script: the test plug-in
// (tests/framework/views_plugin) makes the dome project through the command
// handler and makes the relief current; the script sets the display modes,
// zooms to the extents, captures and snaps the views and has the plug-in
// print each view's own transform; the pictures are read back with Pillow and
// probed: the shaded footprint, the wire lattice in the layer colour, then,
// with the tracing current, red traces and no mesh.

#include <gtest/gtest.h>

#if defined(KESTROVA_HOST_PROGRAM) && defined(KESTROVA_VIEWS_PLUGIN)

#include <map>
#include <string>
#include <vector>

#include "framework/dome_probes.h"
#include "host_session.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/rhino/rhinoSdk.h"
#include "view_xforms.h"

namespace {

using rhino_test::FromColor;
using rhino_test::Picture;
using rhino_test::Rgb;

constexpr char kPlugInId[] = "3C9E5B71-2D4A-4F86-9B17-670000000001";
const Rgb kHostBackground = FromColor(RhinoViewBackgroundColor);
const Rgb kHostLayer{0, 0, 255};
const Rgb kHostRed{255, 0, 0};

using kestrova_test::ViewXform;

class HostViews : public kestrova_test::HostSession {
protected:
    HostViews() : HostSession(kPlugInId, KESTROVA_VIEWS_PLUGIN, "kestrova-views", Display::Own) {}
    void SetUp() override
    {
        if (!CRhinoView::HaveDisplay()) GTEST_SKIP() << "no X display; run the tests under xvfb-run -a";
        HostSession::SetUp();
    }
};

TEST_F(HostViews, ShadedFootprintWireLatticeAndRedTracesThroughThePlugInsCallbacks)
{
    const std::string script = "KesViews make\n"
                               "Display Perspective shaded\n"
                               "Display Top wire\n"
                               "Display Front wire\n"
                               "Display Right wire\n"
                               "Zoom extents\n"
                               "Capture Perspective \"" + File("perspective_shaded.png") + "\"\n"
                               "snap Top \"" + File("top_wire.png") + "\"\n"
                               "snap Front \"" + File("front_wire.png") + "\"\n"
                               "snap Right \"" + File("right_wire.png") + "\"\n"
                               "KesViews xforms\n"
                               "Echo the front shaded\n"
                               "Display Front shaded\n"
                               "Zoom extents\n"
                               "Capture Front \"" + File("front_shaded.png") + "\"\n"
                               "KesViews xforms\n"
                               "Echo the tracing current\n"
                               "KesViews current tracing\n"
                               "Zoom extents\n"
                               "snap Top \"" + File("top_tracing.png") + "\"\n"
                               "Capture Perspective \"" + File("perspective_tracing.png") + "\"\n"
                               "KesViews xforms\n";
    const kestrova_test::HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("callbacks 4 browser shown\n"), std::string::npos) << run.out;
    const std::vector<std::map<std::string, ViewXform>> xforms = kestrova_test::ViewXforms(run.out);
    ASSERT_EQ(xforms.size(), 3u) << run.out;
    for (const auto& group : xforms) ASSERT_EQ(group.size(), 4u) << run.out;

    const auto read = [&](const std::string& name, const ViewXform& view, Picture& picture) {
        ASSERT_TRUE(rhino_test::ReadPicture(File(name), picture));
        ASSERT_EQ(picture.width, view.width);
        ASSERT_EQ(picture.height, view.height);
    };

    // Shaded: the mesh fills its footprint but for a rim of two pixels, and nothing else is drawn. From the
    // front, that footprint is the dome's full height.
    struct Shaded {
        const char* file;
        int group;
        const char* view;
    };
    for (const Shaded& shaded : {Shaded{"perspective_shaded.png", 0, "Perspective"},
                                 Shaded{"front_shaded.png", 1, "Front"}}) {
        SCOPED_TRACE(shaded.file);
        const ViewXform& view = xforms[shaded.group].at(shaded.view);
        Picture picture;
        read(shaded.file, view, picture);
        if (HasFatalFailure()) return;
        const dome_probes::Footprint footprint = dome_probes::ShadedFootprint(picture, view.toScreen, kHostBackground);
        EXPECT_GT(footprint.inside, view.width * view.height / 50) << "the relief fills little of the view";
        EXPECT_EQ(footprint.insideBackground, 0) << "of " << footprint.inside << " footprint pixels";
        EXPECT_EQ(footprint.outsideDrawn, 0);
    }
    {
        const ViewXform& front = xforms[1].at("Front");
        const ON_3dPoint top = front.toScreen * ON_3dPoint(5, 2.5, 3), base = front.toScreen * ON_3dPoint(5, 2.5, 0);
        EXPECT_GT(base.y - top.y, 0.2 * front.height) << "the dome's height from the front, in pixels";
    }

    // Wire: the relief's lattice in the layer colour in each of the three other views.
    for (const char* name : {"Top", "Front", "Right"}) {
        SCOPED_TRACE(name);
        const ViewXform& view = xforms[0].at(name);
        Picture picture;
        read(std::string(name == std::string("Top") ? "top" : name == std::string("Front") ? "front" : "right") +
                 "_wire.png",
             view, picture);
        if (HasFatalFailure()) return;
        EXPECT_EQ(dome_probes::LatticeMissed(picture, view.toScreen, kHostLayer), 0)
            << "lattice samples without a layer-coloured pixel within one pixel";
    }

    // The tracing current: red along every trace, wire or shaded, and nothing else drawn (no mesh).
    for (const Shaded& traced : {Shaded{"top_tracing.png", 2, "Top"}, Shaded{"perspective_tracing.png", 2,
                                                                             "Perspective"}}) {
        SCOPED_TRACE(traced.file);
        const ViewXform& view = xforms[traced.group].at(traced.view);
        Picture picture;
        read(traced.file, view, picture);
        if (HasFatalFailure()) return;
        EXPECT_EQ(dome_probes::TracesMissed(picture, view.toScreen, kHostRed), 0)
            << "trace samples without a red pixel within one pixel";
        EXPECT_EQ(dome_probes::DrawnAwayFromTraces(picture, view.toScreen, kHostBackground), 0);
    }
}

} // namespace

#endif
