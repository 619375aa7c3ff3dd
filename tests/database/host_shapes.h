#pragma once
// Host geometry shared by the host bridge's tests and the database probe
// plug-in (no test framework here, so that the probe can take it too).

#include "platform/rhino/rhinoSdk.h"

namespace bridge_test {

// A brep of `faces` unit squares side by side (face k over x in [2k, 2k + 1]), each face on a bilinear surface of
// its own, or all on the first surface when `shared`.
inline ON_Brep squaresBrep(int faces, bool shared = false)
{
    ON_Brep brep;
    for (int k = 0; k < faces; ++k) {
        if (k == 0 || !shared) {
            ON_NurbsSurface* surface = new ON_NurbsSurface(3, false, 2, 2, 2, 2);
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) {
                    const double cv[3] = {2.0 * k + i, double(j), 0.0};
                    surface->SetCV(i, j, ON::not_rational, cv);
                }
            for (int dir = 0; dir < 2; ++dir) {
                surface->SetKnot(dir, 0, 0.0);
                surface->SetKnot(dir, 1, 1.0);
            }
            brep.m_S.push_back(surface);
        }
        ON_BrepFace face;
        face.m_si = shared ? 0 : k;
        brep.m_F.push_back(face);
    }
    return brep;
}

} // namespace bridge_test
