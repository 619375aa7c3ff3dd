/*
 * Keeps the single document and passes its work-geometry calls to the model database, which is
 * fetched afresh from the command handler on each call. The two builds stamp that database when
 * they succeed; tracing a list of objects and freeing geometry set no stamp here.
 */
#include "framework/KdrDoc.h"

#include "database/MDataBase.h"
#include "kernel/foundation/run_state.h"
#include "plugin/KestrovaCmdHandler.h"

CKdrDoc* CKdrDoc::s_instance = nullptr;

namespace {

MDataBase* modelDataBase()
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    return handler ? handler->GetModelDataBase() : nullptr;
}

// A build's status; a successful one gives the database a new change stamp, so that what was made from the
// old geometry is known to be stale.
int StampedBuild(MDataBase* db, int status)
{
    // A status of 0 stamps and returns 0; a status of 3, say, returns 3 and leaves the old stamp
    // in place.
    if (status == 0) db->SetChangeStamp(KRTNextId());
    return status;
}

} // namespace

CKdrDocMethods::CKdrDocMethods()
    : m_dataBase(nullptr), m_objects(10), m_spareValue(0), m_spareWordsA{}, m_spareWordsB{}, m_displayModes{},
      m_metricUnits(0), m_layerList(nullptr), m_commandList(nullptr), m_planeMan(nullptr), m_displayColors{},
      m_highlightColor(0), m_planeColors{}, m_csysColor(0), m_lastKey{0, 0, 0}
{
}

CKdrDocMethods::~CKdrDocMethods() = default;

int CKdrDocMethods::BuildWorkGeometry(double, bool, bool, bool, bool) { return 0; }

void CKdrDocMethods::ReleaseGeometry() {}

CKdrDoc::CKdrDoc() : m_inCommand(0), m_objectEvent(0), m_selectingInHost(0), m_attributeEvent(0) { m_spareValue = 0; }

CKdrDoc::~CKdrDoc() = default;

CKdrDoc* CKdrDoc::GetInstance()
{
    if (!s_instance) s_instance = new CKdrDoc();
    return s_instance;
}

void CKdrDoc::Release()
{
    CKdrDocMethods* document = s_instance;
    // Cleared before the delete, so that GetInstance cannot hand out a document being destroyed. A
    // second Release deletes null, which does nothing.
    s_instance = nullptr;
    delete document;
}

int CKdrDoc::BuildWorkGeometry(double tolerance, bool allSurfaces, bool selectedSurfaces, bool allCurves,
                               bool selectedCurves)
{
    MDataBase* db = modelDataBase();
    if (!db) return -1;
    // The build runs first, as an argument, so the stamp is set only after it has finished.
    return StampedBuild(db, db->BuildWorkGeometry(tolerance, allSurfaces, selectedSurfaces, allCurves, selectedCurves));
}

void CKdrDoc::ReleaseGeometry()
{
    if (MDataBase* db = modelDataBase()) {
        db->FreeSurfaceGeometry();
        db->FreeCurveGeometry();
    }
}

int CKdrDoc::BuildWorkGeometryFromAll(double tolerance)
{
    MDataBase* db = modelDataBase();
    if (!db) return -1;
    return StampedBuild(db, db->BuildWorkGeometryFromAll(tolerance));
}

int CKdrDoc::BuildWorkCurvesFromList(CObList* objects, TraceNode** out)
{
    MDataBase* db = modelDataBase();
    // With no database, `out` is left untouched.
    return db ? db->BuildWorkCurvesFromList(objects, out) : -1;
}
