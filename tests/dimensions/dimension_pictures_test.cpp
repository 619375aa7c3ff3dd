// The dimension objects in kestrova-host's Top view: the test plug-in
// (tests/dimensions/plugin) makes each kind in turn the only object of the
// model database, on a layer of a colour this test sets, and draws the
// database after the host's objects. After "Zoom extents" the view is snapped;
// the probes go through the view's own world-to-screen transform, which the
// plug-in prints, and a 3 x 3 neighbourhood must hold the dimension colour.
// Dimension pieces are drawn in the dimension colour (250, 150, 0) whatever
// the layer's colour, and polylines (the angle's arc, a leader's legs) are
// drawn by an empty primitive, so the probes sit on lines and arrow heads.

#include <gtest/gtest.h>

#if defined(KESTROVA_HOST_PROGRAM) && defined(KESTROVA_DIMENSIONS_PLUGIN)

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "host_session.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/rhino/rhinoSdk.h"
#include "platform/rhino/view_picture.h"
#include "view_xforms.h"

namespace {

using rhino_test::FromColor;
using rhino_test::Picture;
using rhino_test::Rgb;

constexpr char kPlugInId[] = "6A0E41C3-95D2-4B7E-8C31-790000000001";
const Rgb kBackground = FromColor(RhinoViewBackgroundColor);
const Rgb kDimension{250, 150, 0};
// The layer's colour, which the dimension pieces do not take.
const Rgb kLayer{0, 0, 255};

struct Probe {
    const char* what;
    ON_3dPoint world;
};

// One kind: its probes on the drawing, and background probes beside it.
struct Scene {
    const char* kind;
    std::vector<Probe> drawn, background;
};

class DimensionPictures : public kestrova_test::HostSession {
protected:
    DimensionPictures() : HostSession(kPlugInId, KESTROVA_DIMENSIONS_PLUGIN, "kestrova-dims", Display::Own) {}
    void SetUp() override
    {
        if (!CRhinoView::HaveDisplay()) GTEST_SKIP() << "no X display; run the tests under xvfb-run -a";
        HostSession::SetUp();
    }
};

TEST_F(DimensionPictures, EachKindAloneInTheTopViewAndGoneWithItsLayer)
{
    const double r2 = std::sqrt(2.0);
    const std::vector<Scene> scenes = {
        {"linear",
         {{"on the dimension line", {1.5, 6, 0}},
          {"on the first extension line", {0, 3.2, 0}},
          {"the arrow head's centroid", {0.2, 6, 0}}},
         {{"between the extension lines", {1.5, 3, 0}}}},
        {"arc",
         {{"the leader's middle", {3.56066, 3.56066, 0}},
          {"the shoulder's middle", {5.1, 5, 0}},
          // The arrow at the arc point (3 / sqrt 2 on both axes) points back along the leader.
          {"the arrow head's centroid", {3 / r2 + 0.2 / r2, 3 / r2 + 0.2 / r2, 0}}},
         {{"beside the leader", {3, 5, 0}}}},
        {"angle",
         {{"the first arrow head's centroid", {r2, 0.2, 0}}, {"the second arrow head's centroid", {0.2, r2, 0}}},
         {{"inside the arc", {0.5, 0.5, 0}}}},
        {"leader",
         {{"the arrow head's centroid", {0.2, 0, 0}}},
         {{"inside the bend", {1, 0.6, 0}}}},
    };
    std::string script;
    for (const Scene& scene : scenes) {
        const std::string kind = scene.kind;
        script += "KesDims show " + kind + " 0 0 255\n"
                  "Zoom extents\n"
                  "snap Top \"" + File(kind + "_on.png") + "\"\n"
                  "KesDims layer off\n"
                  "snap Top \"" + File(kind + "_off.png") + "\"\n"
                  "KesDims xforms\n";
    }
    const kestrova_test::HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    // One group of views a scene; the Top view's is the one snapped.
    const std::vector<std::map<std::string, kestrova_test::ViewXform>> xforms = kestrova_test::ViewXforms(run.out);
    ASSERT_EQ(xforms.size(), scenes.size()) << run.out;

    for (std::size_t k = 0; k < scenes.size(); ++k) {
        const Scene& scene = scenes[k];
        SCOPED_TRACE(scene.kind);
        ASSERT_EQ(xforms[k].count("Top"), 1u) << run.out;
        const kestrova_test::ViewXform& view = xforms[k].at("Top");
        for (const char* state : {"on", "off"}) {
            SCOPED_TRACE(state);
            Picture picture;
            ASSERT_TRUE(rhino_test::ReadPicture(File(std::string(scene.kind) + "_" + state + ".png"), picture));
            ASSERT_EQ(picture.width, view.width);
            ASSERT_EQ(picture.height, view.height);
            const bool on = std::string(state) == "on";
            for (const Probe& probe : scene.drawn) {
                SCOPED_TRACE(probe.what);
                const ON_3dPoint screen = view.toScreen * probe.world;
                ASSERT_TRUE(picture.Inside(int(screen.x), int(screen.y))) << "Zoom extents shows the dimension";
                EXPECT_EQ(picture.Near(screen, kDimension), on);
            }
            for (const Probe& probe : scene.background) {
                SCOPED_TRACE(probe.what);
                const ON_3dPoint screen = view.toScreen * probe.world;
                EXPECT_EQ(picture.At(int(std::floor(screen.x)), int(std::floor(screen.y))), kBackground);
                EXPECT_FALSE(picture.Near(screen, kDimension));
            }
            double x = 0, y = 0;
            EXPECT_EQ(picture.Centroid(kLayer, x, y), 0) << "no piece takes the layer's colour";
            if (!on) {
                EXPECT_EQ(picture.Centroid(kDimension, x, y), 0) << "nothing is drawn with the layer off";
            }
        }
    }
}

} // namespace

#endif
