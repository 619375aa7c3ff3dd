#pragma once
// Host geometry as short texts for the export tests and the probe's lines:
// the kind, then the points, centres and radii that define it (numbers %.10g).
//   point X Y Z | line X Y Z > X Y Z | arc centre X Y Z radius R angle A
//   circle centre X Y Z radius R | polyline X Y Z, X Y Z, ...
//   polycurve [SEGMENT; SEGMENT; ...] | mesh V vertices F faces

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/opennurbs/ON_ArcCurve.h"
#include "platform/opennurbs/ON_LineCurve.h"
#include "platform/opennurbs/ON_Mesh.h"
#include "platform/opennurbs/ON_Point.h"
#include "platform/opennurbs/ON_PolyCurve.h"
#include "platform/opennurbs/ON_PolylineCurve.h"
#include "platform/rhino/CRhinoObject.h"

namespace host_text {

inline std::string num(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", std::fabs(value) < 1e-12 ? 0.0 : value);
    return text;
}

inline std::string point(const ON_3dPoint& p) { return num(p.x) + " " + num(p.y) + " " + num(p.z); }

inline std::string curve(const ON_Curve* c)
{
    if (const auto* line = dynamic_cast<const ON_LineCurve*>(c)) return "line " + point(line->m_from) + " > " + point(line->m_to);
    if (const auto* arc = dynamic_cast<const ON_ArcCurve*>(c)) {
        const std::string circle = "centre " + point(arc->m_center) + " radius " + num(arc->m_radius);
        return arc->IsClosed() ? "circle " + circle : "arc " + circle + " angle " + num(arc->m_angle);
    }
    if (const auto* polyline = dynamic_cast<const ON_PolylineCurve*>(c)) {
        std::string text = "polyline";
        for (std::size_t i = 0; i < polyline->m_pline.size(); ++i)
            text += (i ? ", " : " ") + point(polyline->m_pline[i]);
        return text;
    }
    if (const auto* poly = dynamic_cast<const ON_PolyCurve*>(c)) {
        std::string text = "polycurve [";
        for (int i = 0; i < poly->Count(); ++i) text += (i ? "; " : "") + curve(poly->SegmentCurve(i));
        return text + "]";
    }
    return c ? "other curve" : "no curve";
}

inline std::string object(const CRhinoObject* host)
{
    if (const auto* p = dynamic_cast<const CRhinoPointObject*>(host)) return "point " + point(p->Point().point);
    if (const auto* c = dynamic_cast<const CRhinoCurveObject*>(host)) return curve(c->Curve());
    if (const auto* m = dynamic_cast<const CRhinoMeshObject*>(host))
        return "mesh " + std::to_string(m->Mesh()->VertexCount()) + " vertices " +
               std::to_string(m->Mesh()->FaceCount()) + " faces";
    return "other";
}

} // namespace host_text
