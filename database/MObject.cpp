/*
 * Supplies the root's plain field accessors and empty hooks, so that a subclass overrides just the
 * slots it needs.
 */
#include "database/MObject.h"

#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(MObject, CObject, 1)

MObject::MObject() : m_state(0), m_stamp(0), m_typeFlags(0), m_owner(nullptr), m_hostRef(nullptr) {}

MObject::~MObject() = default;

void MObject::Serialize(CArchive&) {}

// MRhinoCurve and MRhinoSurface override this pair with a field of their own, so a base-qualified
// call would miss their reference.
void MObject::SetHostObjectRef(HostObjectRef* ref) { m_hostRef = ref; }

HostObjectRef* MObject::GetHostObjectRef() const { return m_hostRef; }

int MObject::GetTypeFlags() const { return m_typeFlags; }

void MObject::SetTypeFlags(int flags) { m_typeFlags = flags; }

// Bits are gained here; dropping one takes SetTypeFlags.
void MObject::AddTypeFlags(int flags) { m_typeFlags |= flags; }

int MObject::GetFlags() const { return m_typeFlags; }

void MObject::SetStamp(int stamp) { m_stamp = stamp; }

int MObject::GetStamp() const { return m_stamp; }

void MObject::ReservedHook(int) {}

void MObject::ReleaseHook(MObject*) {}

void MObject::GetBoundaryPolylines(double, PolylineNode*, TraceList*) {}

void MObject::Tessellate(double, ElemArray**) {}
