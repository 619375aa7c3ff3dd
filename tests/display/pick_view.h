#pragma once
// A host view at a known scale for pick tests: earlier tests of the process may have opened the views at another
// size or zoomed them, so the pick tests set the camera over the origin and 8 pixels a world unit.

#include <cmath>

#include "platform/opennurbs/ON_Viewport.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/rhino/CRhinoViewport.h"

inline bool EightPixelsAUnit(CRhinoView* view)
{
    ON_Viewport vp = view->Viewport().VP();
    int left, right, bottom, top;
    double l, r, b, t, n, f;
    if (!vp.GetScreenPort(&left, &right, &bottom, &top) || !vp.GetFrustum(&l, &r, &b, &t, &n, &f)) return false;
    const ON_3dPoint z = vp.CameraZ();
    if (!vp.SetCameraLocation(ON_3dPoint(100 * z.x, 100 * z.y, 100 * z.z))) return false;
    const double hw = (right - left) / 16.0, hh = std::abs(bottom - top) / 16.0;
    return vp.SetFrustum(-hw, hw, -hh, hh, n, f) && view->Viewport().SetVP(vp, false);
}
