/*
 * Supplies the fallback behaviour of the host interface: creating and adding calls ignore their
 * arguments and report that nothing was made, while selection walks a list and passes the request
 * to each graphic object in it.
 */
#include "database/MDataBaseRHINO.h"

#include "database/MGraphic.h"
#include "platform/mfc/CObList.h"

// Until a build reads the host's units, flag 0 means inches, and index 0 picks the 0.001 tolerance
// for other unit systems too.
MDataBaseRHINO::MDataBaseRHINO()
    : m_bridgeWorkPart(nullptr), m_bridgeWorkCurves(nullptr), m_owner(nullptr), m_tolerances{0.001, 0.01},
      m_otherUnitsTolerance(0), m_unitSystem(0), m_unitFlag(0)
{
}

void MDataBaseRHINO::SetWorkPart(PartGeom*) {}

void MDataBaseRHINO::SetWorkCurves(GeomObj*) {}

// -1 cannot be mistaken for a list position, since 0 is a valid one.
int MDataBaseRHINO::AddSurface(MGraphic*) { return -1; }

void MDataBaseRHINO::AddSurfacesWithAttributes(CObList*, HostAttributeArray*) {}

CObList* MDataBaseRHINO::CreateSurfacesWithAttributes(Ring*, HostAttributeArray*) { return nullptr; }

CObList* MDataBaseRHINO::CreateSurfaces(Ring*) { return nullptr; }

MSurface* MDataBaseRHINO::CreateSurface(Mesh*) { return nullptr; }

void MDataBaseRHINO::AddSurfaces(CObList*) {}

CObList* MDataBaseRHINO::CreateCurve(Trace*) { return nullptr; }

int MDataBaseRHINO::AddCurve(MGraphic*) { return -1; }

void MDataBaseRHINO::AddCurvesWithAttributes(CObList*, HostAttributeArray*) {}

CObList* MDataBaseRHINO::CreateCurvesWithAttributes(TraceNode*, HostAttributeArray*) { return nullptr; }

CObList* MDataBaseRHINO::CreateCurves(TraceNode*) { return nullptr; }

void MDataBaseRHINO::AddCurves(CObList*) {}

void MDataBaseRHINO::SelectObjectsInHost(CObList* objects, int unused, int code)
{
    if (!objects) return;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
        // GetNext moves the position on before the object is used, so the loop advances even when
        // the cast gives null for an entry that is not an MGraphic, which is skipped.
        if (MGraphic* object = DYNAMIC_DOWNCAST(MGraphic, objects->GetNext(at))) object->SelectInHost(unused, code);
    }
}
