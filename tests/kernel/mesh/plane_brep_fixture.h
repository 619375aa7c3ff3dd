#pragma once
// Parts of converted host breps on the plane of 10 x 10 units over the unit
// domain, for the faceting tests: faces of line-trim loops in (u, v), a part
// holding them, and a few loops that show the meshers' cases.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kernel/curves/host_nurbs.h"
#include "kernel/curves/nlib_records.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/part.h"
#include "platform/opennurbs/opennurbs.h"

namespace plane_brep {

// A host brep on the plane of 10 x 10 units over the unit domain, its faces added as asked: each loop a closed
// polygon of line trims in (u, v); a loop along the four domain sides is marked so, which makes a face of that loop
// alone untrimmed.
struct PlaneBrep {
    ON_Brep brep;
    using Polygon = std::vector<std::pair<double, double>>;
    PlaneBrep()
    {
        ON_NurbsSurface* plane = new ON_NurbsSurface(3, false, 2, 2, 2, 2);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                const double cv[4] = {10.0 * i, 10.0 * j, 0.0, 1.0};
                plane->SetCV(i, j, ON::euclidean_rational, cv);
            }
        for (int dir = 0; dir < 2; ++dir) {
            plane->SetKnot(dir, 0, 0.0);
            plane->SetKnot(dir, 1, 1.0);
        }
        brep.m_S.push_back(plane);
        brep.m_V.push_back(ON_BrepVertex{ON_3dPoint(0, 0, 0)});
    }
    static Polygon domainSides() { return {{0, 0}, {1, 0}, {1, 1}, {0, 1}}; }
    int addLoop(const Polygon& corners, bool sides)
    {
        const ON_Surface::ISO iso[4] = {ON_Surface::S_iso, ON_Surface::E_iso, ON_Surface::N_iso, ON_Surface::W_iso};
        ON_BrepLoop loop;
        for (size_t k = 0; k < corners.size(); ++k) {
            const auto [u0, v0] = corners[k];
            const auto [u1, v1] = corners[(k + 1) % corners.size()];
            const int t = static_cast<int>(brep.m_T.size());
            brep.m_C2.push_back(new ON_LineCurve(ON_3dPoint(u0, v0, 0), ON_3dPoint(u1, v1, 0)));
            brep.m_C3.push_back(new ON_LineCurve(ON_3dPoint(10 * u0, 10 * v0, 0), ON_3dPoint(10 * u1, 10 * v1, 0)));
            ON_BrepEdge edge;
            edge.m_c3i = t;
            edge.m_ti.push_back(t);
            edge.m_vi[0] = edge.m_vi[1] = 0;
            brep.m_E.push_back(edge);
            ON_BrepTrim trim;
            trim.m_c2i = t;
            trim.m_ei = t;
            trim.m_vi[0] = trim.m_vi[1] = 0;
            trim.m_type = ON_BrepTrim::boundary;
            if (sides) trim.m_iso = iso[k % 4];
            brep.m_T.push_back(trim);
            loop.m_ti.push_back(t);
        }
        brep.m_L.push_back(loop);
        return static_cast<int>(brep.m_L.size()) - 1;
    }
    void addFace(const std::vector<Polygon>& loops, bool sides = false)
    {
        ON_BrepFace face{{}, 0};
        for (size_t k = 0; k < loops.size(); ++k) face.m_li.push_back(addLoop(loops[k], sides && k == 0));
        brep.m_F.push_back(face);
    }
};

// A part holding the converted faces of the brep.
inline PartGeom* partOf(const PlaneBrep& host, NlibStack* stack)
{
    PartGeom* part = nullptr;
    EXPECT_EQ(PARTCreate(0, 0, &part), KRT_OK);
    Ring* breps = nullptr;
    Ring* faces = nullptr;
    EXPECT_EQ(ONCONVAddBrep(&host.brep, nullptr, &breps, &faces, stack), KRT_OK);
    EXPECT_EQ(PARTAddFaces(&breps, &faces, part), KRT_OK);
    return part;
}

inline std::vector<NlibFace*> facesOf(const PartGeom* part)
{
    std::vector<NlibFace*> out;
    NLIBForEachSlot<NlibFace>(part->faces, [&](NlibFace*& f) { out.push_back(f); });
    return out;
}

// The square hole, clockwise, and a triangle; and a loop far below the knot tolerance.
const PlaneBrep::Polygon kHole = {{0.2, 0.2}, {0.2, 0.5}, {0.5, 0.5}, {0.5, 0.2}};
const PlaneBrep::Polygon kTriangle = {{0.1, 0.1}, {0.9, 0.1}, {0.1, 0.9}};
const PlaneBrep::Polygon kSpeck = {{0.5, 0.5}, {0.5 + 1e-12, 0.5}, {0.5, 0.5 + 1e-12}};

} // namespace plane_brep
