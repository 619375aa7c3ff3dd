/*
 * Holds one mesh through an owned GSurface and passes drawing, picking, region tests and snapping
 * to the view interface. Each of these fetches the view and the mesh anew and gives up with false
 * when either is missing, so a surface without owner or geometry can still be asked. Draw looks up
 * the display colour and goes on through DrawWithColor, which a subclass may override.
 */
#include "database/MSurface.h"

#include <new>

#include "database/GSurface.h"
#include "display/MDBaseViewInterface.h"
#include "display/ViewState.h"
#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(MSurface, MFace, 1)

MSurface::MSurface() : m_wrapper(nullptr) { Init(nullptr); }

MSurface::MSurface(Mesh* mesh, MDataBase* owner) : m_wrapper(nullptr)
{
    Init(owner);
    m_wrapper = new GSurface(mesh);
}

// The qualified call names this class's version, which deletes the wrapper; the MRhinoSurface
// override frees just its host reference.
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
    // Nulling the pointer makes a second release harmless, as when the destructor runs after an
    // explicit call.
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
    // A failed cast keeps the wrapper already held, whereas a null argument above detaches it. In
    // neither case is the old wrapper deleted, so a caller replacing it must deal with it first.
    if (GSurface* surface = dynamic_cast<GSurface*>(geometry)) m_wrapper = surface;
}

Mesh* MSurface::GetKernelObject() const { return m_wrapper ? m_wrapper->GetMesh() : nullptr; }

MGraphic* MSurface::Clone() { return CloneOver<MSurface>(m_wrapper); }

// ---- Drawing, picking, regions and snaps ----

bool MSurface::DrawWithColor(const ColorRGB16* colour, int, int flags)
{
    MDBaseViewInterface* view = GetViewInterface();
    Mesh* mesh = GetKernelObject();
    if (!view || !mesh || !colour || !IsVisible()) return false;
    // The view gets a local copy, so the caller's const colour cannot be changed through the
    // pointer.
    ColorRGB16 drawn = *colour;
    return view->DrawSurface(mesh, &drawn, flags);
}

bool MSurface::Draw(int flags)
{
    ColorRGB16 colour{};
    GetDisplayColor(&colour);
    return DrawWithColor(&colour, GetStyle(), flags);
}

bool MSurface::Pick(const void* pick, double* distance)
{
    Mesh* mesh = GetKernelObject();
    if (!mesh) return false;
    // The distance is set to -1.0 only on this path; without a mesh or a view it keeps the value
    // the caller put there.
    if (!IsSelectable() || !IsVisible()) {
        if (distance) *distance = -1.0;
        return false;
    }
    MDBaseViewInterface* view = GetViewInterface();
    return view && view->PickSurface(mesh, pick, distance);
}

bool MSurface::IsInRegion(Trace* region)
{
    MDBaseViewInterface* view = GetViewInterface();
    Mesh* mesh = GetKernelObject();
    if (!view || !mesh || !IsSelectable() || !IsVisible()) return false;
    return view->SurfaceInRegion(region, mesh);
}

bool MSurface::Snap(int modes, const void* pick, SnapResult* result)
{
    // Only bit 0x1 counts: modes 0x5 goes on, modes 0x4 stops here.
    if (!(modes & 0x1) || !pick) return false;
    MDBaseViewInterface* view = GetViewInterface();
    Mesh* mesh = GetKernelObject();
    if (!view || !mesh || !IsSelectable() || !IsVisible()) return false;
    // The mesh snap compares whole window pixels.
    const auto* at = static_cast<const PickContext*>(pick);
    return view->SnapMeshVertex(modes, static_cast<int>(at->x), static_cast<int>(at->y), mesh, result);
}
