/*
 * Ties a curve object to the host object it came from: the host supplies its box, selection and
 * drawing, while the wrapper holds the kernel trace. ComputeBoundingBox fills the cached box and
 * GetBoundingBox answers from that cache alone, so the box stays empty until the first has run.
 * The host reference is freed here, and the wrapper is left to the base part.
 */
#include "database/MRhinoCurve.h"

#include <new>

#include "database/GCurve.h"
#include "database/HostBacked.h"
#include "database/HostObjectRef.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/box.h"
#include "platform/mfc/CArchive.h"
#include "platform/opennurbs/ON_COMPONENT_INDEX.h"
#include "platform/rhino/CRhinoObject.h"

IMPLEMENT_SERIAL(MRhinoCurve, MCurve, 1)

MRhinoCurve::MRhinoCurve() : m_hostObjectRef(nullptr)
{
    BOXInit(&m_cachedBox);
    // Init nulls m_wrapper, so it has to run before the wrapper is made; called later it would
    // drop the pointer and leak the wrapper.
    Init(CKdrDoc::GetInstance()->GetDataBase());
    m_wrapper = new GCurve();
}

MRhinoCurve::MRhinoCurve(Trace* trace, MDataBase* owner) : m_hostObjectRef(nullptr)
{
    BOXInit(&m_cachedBox);
    Init(owner);
    m_wrapper = new GCurve(trace);
    AddTypeFlags(ClassifyShape());
}

MRhinoCurve::~MRhinoCurve() { MRhinoCurve::ReleaseGeometry(); }

void MRhinoCurve::Serialize(CArchive&) {}

void MRhinoCurve::Init(MDataBase* owner)
{
    SetTypeFlags(MTYPE_CURVE);
    m_parameter = -1.0;
    m_wrapper = nullptr;
    m_hostObjectRef = nullptr;
    m_owner = owner;
    m_hidden = 0;
    m_attribute = 1;
    m_style = 1;
}

void MRhinoCurve::SetHostObjectRef(HostObjectRef* ref) { m_hostObjectRef = ref; }

HostObjectRef* MRhinoCurve::GetHostObjectRef() const { return m_hostObjectRef; }

void MRhinoCurve::ReleaseGeometry() { HostObjectRefFree(&m_hostObjectRef); }

void MRhinoCurve::ComputeBoundingBox(const Csys*, Box* box)
{
    host_backed::ComputeHostBox(m_hostObjectRef, &m_cachedBox, box);
}

void MRhinoCurve::GetBoundingBox(Box* box)
{
    if (box) *box = m_cachedBox;
}

void MRhinoCurve::TransformByFrame(int direction, const Csys* frame)
{
    // The host step decides: when it answers false the kernel trace stays put too, so the two
    // cannot drift apart.
    if (host_backed::TransformHostByFrame(m_hostObjectRef, direction, frame))
        MCurve::TransformByFrame(direction, frame);
}

MGraphic* MRhinoCurve::Clone()
{
    MGraphic* copy = CloneOver<MRhinoCurve>(m_wrapper);
    // The copy has no host object to compute a box from, so it takes over the cached one.
    if (copy) static_cast<MRhinoCurve*>(copy)->m_cachedBox = m_cachedBox;
    return copy;
}

bool MRhinoCurve::SelectInHost(int, int code)
{
    // The range test relies on the four codes being consecutive: 2004 and 2009 leave here with
    // true, even without a host object.
    if (code < HOST_SELECT || code > HOST_UNHIGHLIGHT) return true;
    const CRhinoObject* host = host_backed::HostOf(m_hostObjectRef);
    if (!host) return false;
    // A host object that gave one model object is selected as a whole, one that gave several by its part.
    const bool whole = host_backed::LinkedCount(host) == 1;
    const ON_COMPONENT_INDEX part;
    if (code == HOST_SELECT || code == HOST_DESELECT) {
        const bool on = code == HOST_SELECT;
        // The guard lives to the end of this block, so it covers both the selection and the
        // highlight calls.
        host_backed::SelectingInHost selecting;
        if (whole) {
            host->Select(on, true, true, false);
            host->Highlight(on);
        } else {
            host->SelectSubObject(part, on, true);
            host->HighlightSubObject(part, on);
        }
        return true;
    }
    const bool on = code == HOST_HIGHLIGHT;
    if (whole)
        host->Highlight(on);
    else
        host->HighlightSubObject(part, on);
    return true;
}

bool MRhinoCurve::DrawWithColor(const ColorRGB16*, int, int) { return false; }

bool MRhinoCurve::Draw(int) { return false; }
