#include "database/HostBacked.h"

#include "database/CMObjId.h"
#include "database/HostObjectRef.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/box.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"

namespace host_backed {

CRhinoObject* HostOf(const HostObjectRef* ref) { return ref ? ref->hostObject : nullptr; }

bool ComputeHostBox(const HostObjectRef* ref, Box* cache, Box* box)
{
    CRhinoObject* host = HostOf(ref);
    if (!host) return false;
    ON_SimpleArray<CRhinoObject*> objects;
    objects.Append(host);
    ON_BoundingBox found;
    Box result;
    BOXInit(&result);
    // The host's answer for an object without a box is an empty box of its own form; it is given on as ours.
    if (RhinoGetTightBoundingBox(objects, found, false, nullptr, false) && found.IsValid()) {
        result = Box{{found.m_min.x, found.m_min.y, found.m_min.z, found.m_max.x, found.m_max.y, found.m_max.z}};
    }
    if (cache) *cache = result;
    if (box) *box = result;
    return true;
}

ON_Xform FrameTransform(int direction, const Csys* frame)
{
    const double* a = frame->axes.m; // rows: the x, y and z axes
    const Point3& o = frame->origin;
    double rows[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 3; ++r) {
        if (direction != 0) {
            // Out of the frame: the axes are the columns, the origin the translation.
            rows[r][0] = a[r];
            rows[r][1] = a[3 + r];
            rows[r][2] = a[6 + r];
            rows[r][3] = o[r];
        } else {
            // Into the frame: the axes are the rows, applied after moving the origin to 0.
            rows[r][0] = a[3 * r];
            rows[r][1] = a[3 * r + 1];
            rows[r][2] = a[3 * r + 2];
            rows[r][3] = -(a[3 * r] * o.x + a[3 * r + 1] * o.y + a[3 * r + 2] * o.z);
        }
    }
    return ON_Xform(rows);
}

bool TransformHostByFrame(const HostObjectRef* ref, int direction, const Csys* frame)
{
    CRhinoObject* host = HostOf(ref);
    if (!host || !frame || ref->partIndex >= 1) return false;
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc())
        doc->TransformObject(CRhinoObjRef(host), FrameTransform(direction, frame), true, false, false);
    return true;
}

int LinkedCount(const CRhinoObject* host)
{
    const CMObjId* link = CMObjId::Find(host);
    return link ? link->m_count : -1;
}

SelectingInHost::SelectingInHost() { CKdrDoc::GetInstance()->SetSelectingInHost(true); }

SelectingInHost::~SelectingInHost() { CKdrDoc::GetInstance()->SetSelectingInHost(false); }

} // namespace host_backed
