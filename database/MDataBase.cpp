#include "database/MDataBase.h"

#include <cstdlib>

#include "database/MCurve.h"
#include "database/MDBaseMopsInterface.h"
#include "database/MDataBaseClipBoard.h"
#include "database/MObject.h"
#include "display/MDBaseViewInterface.h"
#include "display/ViewState.h"
#include "kernel/contours/geomobj.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/part.h"
#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(MDataBase, CObject, 1)

namespace {

// The state mask of the reset's purge: states 1 and 2 match, 4 (deleted) does not.
constexpr int RESET_PURGE_MASK = 0x73;

// A zero-filled record of the kernel's, released with free().
template <typename Record>
Record* zeroRecord()
{
    return static_cast<Record*>(std::calloc(1, sizeof(Record)));
}

void makeReport(SelectionChange& report)
{
    report.left = new CObList(10);
    report.stayed = new CObList(10);
    report.added = new CObList(10);
}

void freeReport(SelectionChange& report)
{
    delete report.left;
    delete report.stayed;
    delete report.added;
    report = SelectionChange{nullptr, nullptr, nullptr};
}

// Frees the nodes of a geometry object's trace list, not the traces they name (those belong to curve objects).
void freeTraceNodes(GeomObj* object)
{
    if (object) LSTNodeFreeAll(&object->traces);
}

} // namespace

MDataBase::MDataBase()
    : m_workCurves(nullptr), m_layerColor{0, 0, 0}, m_contextValue(0), m_viewStateValue(0),
      m_clipBoard(nullptr), m_box{}, m_workPart(nullptr), m_spareGeometry(nullptr), m_allCurvesGeometry(nullptr),
      m_workPartSpareRing(nullptr), m_traceNodePool(nullptr), m_curvePointerRing(nullptr),
      m_curveRingSpareRing(nullptr), m_surfaceSelectionChange{}, m_curveSelectionChange{}, m_otherSelectionChange{},
      m_surfaceCopyReport{}, m_curveCopyReport{}, m_otherCopyReport{}, m_currentDimensionStyle(nullptr),
      m_viewInterface(nullptr), m_ownViewInterface(nullptr), m_mopsInterface(nullptr), m_curveIntersections(10), m_changeStamp(0),
      m_viewState(nullptr)
{
    try {
        Build(new MDBaseMopsInterface());
    } catch (...) {
        Release();
        throw;
    }
}

MDataBase::MDataBase(int contextValue, int viewStateValue) : MDataBase()
{
    m_contextValue = contextValue;
    m_viewStateValue = viewStateValue;
    MDBaseMopsInterface* guard = new MDBaseMopsInterface(contextValue, viewStateValue);
    delete m_mopsInterface;
    m_mopsInterface = guard;
}

void MDataBase::Build(MDBaseMopsInterface* guard)
{
    m_mopsInterface = guard;
    for (CMObList* list : {&m_curveList, &m_surfaceList, &m_otherList}) list->SetKind(MLIST_MASTER);
    for (CMObList* list : {&m_deletedCurveList, &m_deletedSurfaceList, &m_deletedOtherList})
        list->SetKind(MLIST_DELETED);
    for (CMObList* list : {&m_curveSelection, &m_surfaceSelection, &m_otherSelection}) list->SetKind(MLIST_SELECTION);
    BOXInit(&m_box);

    m_workPart = zeroRecord<PartGeom>();
    m_workCurves = zeroRecord<GeomObj>();
    m_spareGeometry = zeroRecord<GeomObj>();
    m_allCurvesGeometry = zeroRecord<GeomObj>();
    InitWorkBoxes();
    const int pointerSize = static_cast<int>(sizeof(void*));
    m_workPartSpareRing = nullptr;
    if (m_workPart && LSTCreateOnPool(pointerSize, &m_workPartSpareRing, &m_workPart->meshes) != KRT_OK)
        m_workPart->meshes = nullptr;
    m_traceNodePool = nullptr;
    m_curveRingSpareRing = nullptr;
    if (LSTCreateOnPool(pointerSize, &m_curveRingSpareRing, &m_curvePointerRing) != KRT_OK)
        m_curvePointerRing = nullptr;

    for (SelectionChange* report : {&m_surfaceSelectionChange, &m_curveSelectionChange, &m_otherSelectionChange,
                                    &m_surfaceCopyReport, &m_curveCopyReport, &m_otherCopyReport})
        makeReport(*report);
    m_clipBoard = new MDataBaseClipBoard();
    // The document is bound at each service call: the database may be made before the document.
    m_ownViewInterface = new MDBaseViewInterface(nullptr, CViewState::GetInstance());
    m_viewInterface = m_ownViewInterface;

    m_dimensionStyles[0].SetPreset(DIMSTYLE_PRESET_SMALL);
    m_dimensionStyles[1].SetPreset(DIMSTYLE_PRESET_LARGE);
    SetCurrentDimensionStyle(0);
    m_owner = this;
}

MDataBase::~MDataBase() { Release(); }

void MDataBase::Release()
{
    ReleaseWorkPart(m_workPart);
    ReleaseWorkCurves(m_workCurves);
    FreeBridgePart(&m_bridgeWorkPart);
    FreeBridgeCurves(&m_bridgeWorkCurves);
    LSTDestroy(&m_curvePointerRing);
    freeTraceNodes(m_allCurvesGeometry);
    std::free(m_spareGeometry);
    std::free(m_allCurvesGeometry);
    m_spareGeometry = m_allCurvesGeometry = nullptr;
    LSTNodeFreeAll(&m_traceNodePool);
    for (SelectionChange* report : {&m_surfaceSelectionChange, &m_curveSelectionChange, &m_otherSelectionChange,
                                    &m_surfaceCopyReport, &m_curveCopyReport, &m_otherCopyReport})
        freeReport(*report);
    delete m_clipBoard;
    delete m_mopsInterface;
    if (m_viewInterface == m_ownViewInterface) m_viewInterface = nullptr;
    delete m_ownViewInterface;
    m_ownViewInterface = nullptr;
    m_clipBoard = nullptr;
    m_mopsInterface = nullptr;
    // The records go with the database; curves that outlive it keep no item naming a freed record.
    FreeCurveIntersections();
}

void MDataBase::FreeCurveIntersections()
{
    // The items of curves still alive are taken out of their lists with their records, so no curve keeps an
    // item naming a freed record.
    for (POSITION at = m_curveIntersections.GetHeadPosition(); at != nullptr;) {
        CurveIntersectionPair* pair = static_cast<CurveIntersectionPair*>(m_curveIntersections.GetNext(at));
        pair->ReleaseItems();
        delete pair;
    }
    m_curveIntersections.RemoveAll();
}

void MDataBase::Serialize(CArchive&) {}

// ---- Life ----

void MDataBase::ResetContents(bool force)
{
    ClearCurveSelection();
    ClearSurfaceSelection();
    ClearOtherSelection();
    if (m_clipBoard) m_clipBoard->Empty();

    for (CMObList* list :
         {&m_curveList, &m_surfaceList, &m_otherList, &m_deletedSurfaceList, &m_deletedCurveList, &m_deletedOtherList})
        DeleteObjectsByState(RESET_PURGE_MASK, list, force ? 1 : 0);

    // The curves destroyed above have cleared their links.
    FreeCurveIntersections();

    // The work curves' nodes name traces of curves the purge may have freed: every node goes back to the
    // pool, whatever the pool held, and forgets its trace.
    PoolTraceNodes(m_workCurves);
    if (m_workPart && m_workPart->meshes) LSTClear(m_workPart->meshes);
    BOXInit(&m_box);
}

void MDataBase::SetCurrentDimensionStyle(int index)
{
    if (index == 0 || index == 1) m_currentDimensionStyle = &m_dimensionStyles[index];
}

void MDataBase::InitWorkBoxes()
{
    if (m_workPart) BOXInit(&m_workPart->box);
    for (GeomObj* object : {m_workCurves, m_spareGeometry, m_allCurvesGeometry})
        if (object) BOXInit(&object->box);
}

// ---- Queries ----

void MDataBase::GetSnapOptions(BYTE* showStart, BYTE* showArrow, double* tolerance) const
{
    // Without a view interface the switches are off and the tolerance is the view state's pick tolerance.
    if (m_viewInterface) {
        m_viewInterface->GetSnapOptions(showStart, showArrow, tolerance);
        return;
    }
    if (showStart) *showStart = 0;
    if (showArrow) *showArrow = 0;
    if (tolerance) *tolerance = 0.1;
}

void MDataBase::GetObjectTypeName(CString& text, int flags) const
{
    MDBaseViewInterface::GetObjectTypeName(text, flags);
}
