#include "database/MSurface.h"

#include <new>

#include "database/GSurface.h"
#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(MSurface, MFace, 1)

MSurface::MSurface() : m_wrapper(nullptr) { Init(nullptr); }

MSurface::MSurface(Mesh* mesh, MDataBase* owner) : m_wrapper(nullptr)
{
    Init(owner);
    m_wrapper = new GSurface(mesh);
}

MSurface::~MSurface() { MSurface::ReleaseGeometry(); }

void MSurface::Serialize(CArchive&) {}

void MSurface::Init(MDataBase* owner)
{
    SetTypeFlags(MTYPE_SURFACE);
    InitGraphic(owner);
}

// ---- Geometry slots ----

void MSurface::GetBoundaryPolylines(double tolerance, PolylineNode* list, TraceList* regions)
{
    if (m_wrapper) m_wrapper->GetBoundaryPolylines(tolerance, list, regions);
}

void MSurface::ReleaseGeometry()
{
    delete m_wrapper;
    m_wrapper = nullptr;
}

void MSurface::ComputeBoundingBox(const Csys* frame, Box* box)
{
    if (m_wrapper) m_wrapper->GetBoundingBoxInFrame(frame, box);
}

void MSurface::GetBoundingBox(Box* box)
{
    if (m_wrapper) m_wrapper->GetBoundingBox(box);
}

void MSurface::Move(const Point3* offset)
{
    if (m_wrapper) m_wrapper->Move(offset);
}

void MSurface::Rotate(const Point3* centre, const Point3* axis, double angle)
{
    if (m_wrapper) m_wrapper->Rotate(centre, axis, angle);
}

void MSurface::Scale(double sx, double sy, double sz)
{
    if (m_wrapper) m_wrapper->Scale(sx, sy, sz);
}

void MSurface::Mirror(const double* centre, int type)
{
    if (m_wrapper) m_wrapper->Mirror(centre, type);
}

void MSurface::TransformByFrame(int direction, const Csys* frame)
{
    if (m_wrapper) m_wrapper->TransformByFrame(direction, frame);
}

GObject* MSurface::GetGeometry() const { return m_wrapper; }

void MSurface::SetGeometry(GObject* geometry)
{
    if (!geometry) {
        m_wrapper = nullptr;
        return;
    }
    if (GSurface* surface = dynamic_cast<GSurface*>(geometry)) m_wrapper = surface;
}

Mesh* MSurface::GetKernelObject() const { return m_wrapper ? m_wrapper->GetMesh() : nullptr; }

MGraphic* MSurface::Clone()
{
    GObject* duplicate = m_wrapper ? m_wrapper->Duplicate() : nullptr;
    if (!duplicate) return nullptr;
    MSurface* copy = new (std::nothrow) MSurface();
    if (!copy) {
        delete duplicate;
        return nullptr;
    }
    copy->Init(m_owner);
    copy->SetGeometry(duplicate);
    CopyAttributesTo(copy);
    return copy;
}

// ---- Drawing, picking and snapping ----
// Each checks what the object can check itself (mesh, visibility, layer, snap modes) in the order the
// answers depend on. What remains is the view services' work, reached through the owner's view interface;
// no database holds one, so nothing is drawn, hit or snapped to.

bool MSurface::DrawWithColor(const ColorRGB16*, int, int)
{
    if (!GetKernelObject() || !IsVisible()) return false;
    return false;
}

bool MSurface::Draw(int flags)
{
    ColorRGB16 colour{};
    GetDisplayColor(&colour);
    return DrawWithColor(&colour, m_style, flags);
}

bool MSurface::Pick(const void*, double* distance)
{
    if (!GetKernelObject()) return false;
    if (!IsSelectable() || !IsVisible()) {
        if (distance) *distance = -1.0;
        return false;
    }
    return false;
}

bool MSurface::IsInRegion(Trace*)
{
    if (!GetKernelObject() || !IsSelectable() || !IsVisible()) return false;
    return false;
}

bool MSurface::Snap(int modes, const void*, SnapResult*)
{
    if (!(modes & 0x1) || !GetKernelObject() || !IsSelectable() || !IsVisible()) return false;
    return false;
}
