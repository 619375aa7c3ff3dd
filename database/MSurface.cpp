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

void MSurface::ReleaseGeometry()
{
    delete m_wrapper;
    m_wrapper = nullptr;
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

MGraphic* MSurface::Clone() { return CloneOver<MSurface>(m_wrapper); }
