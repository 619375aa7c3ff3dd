/*
 * Does for a mesh object what MRhinoCurve does for a trace: box, selection and frame transforms go
 * through the host reference, and drawing is left to the host. The reference and the wrapper have
 * separate owners in the class tree. ReleaseGeometry here frees the reference, and the MSurface
 * destructor then deletes the wrapper through its own qualified call.
 */
#include "database/MRhinoSurface.h"

#include "database/GSurface.h"
#include "database/HostBacked.h"
#include "database/HostObjectRef.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/box.h"
#include "platform/mfc/CArchive.h"
#include "platform/rhino/CRhinoObject.h"

IMPLEMENT_SERIAL(MRhinoSurface, MSurface, 1)

MRhinoSurface::MRhinoSurface() : m_hostObjectRef(nullptr)
{
    BOXInit(&m_cachedBox);
    // Unlike the curve's Init this one leaves m_wrapper alone; it is already null from the
    // MSurface constructor, so the assignment below loses nothing.
    Init(CKdrDoc::GetInstance()->GetDataBase());
    m_wrapper = new GSurface();
}

MRhinoSurface::MRhinoSurface(Mesh* mesh, MDataBase* owner) : m_hostObjectRef(nullptr)
{
    BOXInit(&m_cachedBox);
    Init(owner);
    m_wrapper = new GSurface(mesh);
}

MRhinoSurface::~MRhinoSurface() { MRhinoSurface::ReleaseGeometry(); }

void MRhinoSurface::Serialize(CArchive&) {}

void MRhinoSurface::Init(MDataBase* owner)
{
    SetTypeFlags(MTYPE_SURFACE);
    m_hostObjectRef = nullptr;
    m_owner = owner;
    m_hidden = 0;
    m_attribute = 1;
    m_style = 1;
}

void MRhinoSurface::SetHostObjectRef(HostObjectRef* ref) { m_hostObjectRef = ref; }

HostObjectRef* MRhinoSurface::GetHostObjectRef() const { return m_hostObjectRef; }

void MRhinoSurface::ReleaseGeometry() { HostObjectRefFree(&m_hostObjectRef); }

void MRhinoSurface::ComputeBoundingBox(const Csys*, Box* box)
{
    host_backed::ComputeHostBox(m_hostObjectRef, &m_cachedBox, box);
}

void MRhinoSurface::GetBoundingBox(Box* box)
{
    if (box) *box = m_cachedBox;
}

void MRhinoSurface::TransformByFrame(int direction, const Csys* frame)
{
    // The mesh follows only if the host step answers true, which keeps host object and kernel
    // geometry together.
    if (host_backed::TransformHostByFrame(m_hostObjectRef, direction, frame))
        MSurface::TransformByFrame(direction, frame);
}

MGraphic* MRhinoSurface::Clone()
{
    MGraphic* copy = CloneOver<MRhinoSurface>(m_wrapper);
    if (copy) static_cast<MRhinoSurface*>(copy)->m_cachedBox = m_cachedBox;
    return copy;
}

bool MRhinoSurface::SelectInHost(int, int code)
{
    // The highlight codes 2007 and 2008 also leave here with true, before the host object is
    // looked up.
    if (code != HOST_SELECT && code != HOST_DESELECT) return true;
    const CRhinoObject* host = host_backed::HostOf(m_hostObjectRef);
    if (!host) return false;
    if (!host->Geometry()) return true;
    host_backed::SelectingInHost selecting;
    host->Select(code == HOST_SELECT, true, true, false);
    return true;
}

bool MRhinoSurface::DrawWithColor(const ColorRGB16*, int, int) { return false; }

bool MRhinoSurface::Draw(int) { return false; }
