#pragma once
// A trimmed face for the tests of what reads a face's loops: a surface on a
// stack released at the end of the test, loops of trims over (u, v) curves
// (plain, compound, with or without points of their own), and every record
// freed when the test ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "kernel/curves/nlib_records.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/curves/surface_fixture.h"
#include "tests/kernel/kernel_test_support.h"

namespace face_test {

inline Ring* pointerRing()
{
    Ring* ring = nullptr;
    EXPECT_EQ(LSTCreate(sizeof(void*), &ring), KRT_OK);
    return ring;
}

class TrimmedFaceTest : public ::testing::Test {
protected:
    surface_test::OwnedStack stack;
    KdrSurface surface{};
    NlibFace face{};

    void TearDown() override
    {
        for (KdrCurve* c : curves_) NLIBFreeCurve(c);
        for (auto& loop : loops_) LSTDestroy(&loop->trims);
        LSTDestroy(&face.loops);
    }
    void useSurface(const KdrSurface& s)
    {
        surface = s;
        face.surface = &surface;
    }
    // A plain curve over the NLib curve.
    KdrCurve* plainOf(NlibCurve* curve)
    {
        KdrCurve* c = fresh();
        c->curve = curve;
        return c;
    }
    // A plain curve: the degree-1 NLib curve through the (u, v) points, with a copy of `trace` as its uvTrace.
    KdrCurve* plain(const std::vector<NlibPoint>& uv, const std::vector<Point3>& trace = {})
    {
        KdrCurve* c = plainOf(nlib_test::makePolyline(stack, uv));
        if (!trace.empty()) c->uvTrace = kestrova_test::makePolyline(trace);
        return c;
    }
    // The square [u0, u1] x [v0, v1] as one closed counter-clockwise polyline.
    KdrCurve* square(double u0, double v0, double u1, double v1)
    {
        return plain({{u0, v0, 0}, {u1, v0, 0}, {u1, v1, 0}, {u0, v1, 0}, {u0, v0, 0}});
    }
    // The rational circle about (u, v).
    KdrCurve* circle(double u, double v, double r) { return plainOf(nlib_test::makeCircle(stack, {u, v, 0}, r)); }
    // A compound of the given curves (they move into it); with `trace`, a compound that also carries points.
    KdrCurve* compound(const std::vector<KdrCurve*>& parts, const std::vector<Point3>& trace = {})
    {
        KdrCurve* c = fresh();
        c->subcurves = pointerRing();
        for (KdrCurve* part : parts) {
            LSTAppend(c->subcurves, &part);
            std::erase(curves_, part);
        }
        if (!trace.empty()) c->uvTrace = kestrova_test::makePolyline(trace);
        return c;
    }
    // Adds a loop of trims over the curves, in order.
    void addLoop(const std::vector<KdrCurve*>& curves)
    {
        auto loop = std::make_unique<NlibLoop>();
        loop->trims = pointerRing();
        for (KdrCurve* c : curves) {
            trims_.push_back(std::make_unique<NlibTrim>());
            trims_.back()->paramCurve = c;
            NlibTrim* trim = trims_.back().get();
            LSTAppend(loop->trims, &trim);
        }
        if (!face.loops) face.loops = pointerRing();
        NlibLoop* raw = loop.get();
        LSTAppend(face.loops, &raw);
        loops_.push_back(std::move(loop));
    }

private:
    KdrCurve* fresh()
    {
        auto* c = static_cast<KdrCurve*>(std::calloc(1, sizeof(KdrCurve)));
        curves_.push_back(c);
        return c;
    }
    std::vector<KdrCurve*> curves_;
    std::vector<std::unique_ptr<NlibTrim>> trims_;
    std::vector<std::unique_ptr<NlibLoop>> loops_;
};

} // namespace face_test
