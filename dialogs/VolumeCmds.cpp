/*
 * Turns picked curves into a puffed or swept volume and puts it into the host document as one
 * mesh. A build runs as a single chain: curves copied to traces, a grid sized from their box,
 * relief raised on it, the grid committed. One status value runs through the chain, so after the
 * first failure the remaining steps are skipped while the frees at the end still run. Command and
 * sheet hold plain pointers to each other, and whichever goes first clears the other's pointer.
 */
#include "dialogs/VolumeCmds.h"

#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "dialogs/PuffParamSheet.h"
#include "dialogs/SweptVolumeSheet.h"
#include "framework/KdrDoc.h"
#include "framework/PlaneMan.h"
#include "kernel/curves/trace_box.h"
#include "kernel/curves/trace_copy.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/heightgrid/gbuff.h"
#include "kernel/heightgrid/mesh_arrays.h"
#include "kernel/heightgrid/puff.h"
#include "kernel/heightgrid/sweep.h"
#include "kernel/mesh/indexed_mesh.h"
#include "kernel/mesh/part.h"
#include "platform/mfc/afx_module_state.h"
#include "project/ReliefObject.h"
#include "resources/dialog_templates.h"

namespace {

// The sheet's title (its first line) and caption.
constexpr UINT titleString = 6;
constexpr UINT captionString = 7;
// Grids of the builds: cell size, and the flatness tolerance of the puff's and of the sweep's.
constexpr double buildCell = 0.01;
constexpr double puffTolerance = 0.01;
constexpr double sweepTolerance = 0.0001;

// The module state is switched for the length of the call, so that LoadString looks in this
// plug-in's resources and not in the host program's.
CString LoadText(UINT id)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CString text;
    text.LoadString(id);
    return text;
}

// Copies of the kernel traces of the curves among `objects` at the end of *list; points (traces of one point) are
// left out. Curves made from host objects hold no trace of their own until the operations convert them; they are
// converted here the same way.
int CopyCurveTraces(CObList* objects, TraceNode** list)
{
    if (objects == nullptr) return KRT_OK;
    CObList converted;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
        MCurve* curve = dynamic_cast<MCurve*>(objects->GetNext(at));
        if (curve == nullptr) continue;
        Trace* trace = curve->GetKernelObject();
        if (trace == nullptr) {
            // Set aside and converted together after the loop, so these curves follow the ones
            // with traces of their own, whatever order they were picked in.
            converted.AddTail(curve);
            continue;
        }
        if (LSTCount(trace) < 2) continue;
        Trace* copy = nullptr;
        int status = TRCFIXCopyTrace(trace, &copy);
        // Once appended, the copy belongs to the list. If copying or appending fails it is still
        // ours, hence the destroy below; traces appended earlier stay in *list for the caller to
        // free.
        if (status == KRT_OK) status = TRACEListAppendTrace(copy, list);
        if (status != KRT_OK) {
            LSTDestroy(&copy);
            return status;
        }
    }
    if (converted.IsEmpty()) return KRT_OK;
    TraceNode* made = nullptr;
    if (CKdrDoc* document = CKdrDoc::GetInstance()) document->BuildWorkCurvesFromList(&converted, &made);
    int status = KRT_OK;
    // The list is a ring: the last node's next is the first again, so meeting `made` a second time
    // ends the walk.
    for (TraceNode* node = made; node != nullptr && status == KRT_OK;
         node = node->next == made ? nullptr : node->next) {
        // A host point converts to a trace of one point: nothing to puff inside or sweep along.
        if (node->trace == nullptr || LSTCount(node->trace) < 2) continue;
        status = TRACEListAppendTrace(node->trace, list);
        // The trace has moved to *list. Clearing the node's pointer keeps TRACEListFree from
        // freeing it along with the ring.
        if (status == KRT_OK) node->trace = nullptr;
    }
    TRACEListFree(&made);
    return status;
}

// A failed build: reported, its status handed back.
int Failed(int status)
{
    KRTReportError(status);
    return status;
}

} // namespace

// ---- CVolumeCmdSheet ----

BEGIN_MESSAGE_MAP(CVolumeCmdSheet, CPickPropertySheet)
ON_COMMAND(IDOK, OnOK)
END_MESSAGE_MAP()

CVolumeCmdSheet::CVolumeCmdSheet(CPartingPlaneCmd* command, CPropertyPage* page, int helpId)
    : CPickPropertySheet(LoadText(captionString), nullptr, 0), m_command(command), m_page(page)
{
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    SetHelpId(helpId);
    AddPage(m_page);
}

CVolumeCmdSheet::~CVolumeCmdSheet()
{
    // After ForgetCommand m_command is null, so the cast gives null and no call is made.
    if (auto* command = dynamic_cast<CVolumeCmd*>(m_command)) command->SheetGone();
    delete m_page;
}

void CVolumeCmdSheet::OnOK()
{
    if (m_page->GetSafeHwnd() != nullptr && !m_page->UpdateData(TRUE)) return;
    CPickPropertySheet::OnOK();
}

// ---- CVolumeCmd ----

CVolumeCmd::CVolumeCmd()
{
    ClearObjectLists();
    SetFlag(true);
    BeginCommand(0);
}

CVolumeCmd::~CVolumeCmd()
{
    // Both links are cut before the sheet is destroyed: its destructor must find no command to
    // call, as this one is already being torn down.
    CVolumeCmdSheet* sheet = m_sheet;
    if (sheet == nullptr) return;
    m_sheet = nullptr;
    sheet->ForgetCommand();
    // The sheet deletes itself (and its page) once its window is gone.
    sheet->DestroySheet();
}

bool CVolumeCmd::OpenPage(CPropertyPage* page, int helpId)
{
    const CString title = LoadText(titleString);
    // For L"Puff\nTool" Find gives 4 and Left(4) gives L"Puff". Without a line break the whole
    // string is the title.
    const int newline = title.Find(L'\n');
    m_title = newline >= 0 ? title.Left(newline) : title;
    auto* sheet = new CVolumeCmdSheet(this, page, helpId);
    if (!sheet->Create()) {
        sheet->ForgetCommand();
        delete sheet;
        return false;
    }
    m_sheet = sheet;
    return true;
}

void CVolumeCmd::GetFrame(Csys* frame)
{
    *frame = Csys{};
    // Entries 0, 4 and 8 are the diagonal of the 3x3 axes: the frame starts as the world's and is
    // replaced only when document, plane manager and work plane all exist.
    frame->axes.m[0] = frame->axes.m[4] = frame->axes.m[8] = 1.0;
    CKdrDoc* document = GetDocument();
    CPlaneMan* planes = document != nullptr ? document->GetPlaneMan() : nullptr;
    if (planes != nullptr && planes->GetWorkPlane() != nullptr) *frame = *planes->GetWorkPlaneFrame();
}

int CVolumeCmd::CommitGrid(GBuff* grid)
{
    MDataBase* db = CommandModelDataBase();
    if (db == nullptr) return KRT_ERR_ARG;
    ElemArray* vertices = nullptr;
    ElemArray* indices = nullptr;
    PartGeom* part = nullptr;
    Mesh* mesh = nullptr;
    int status = PARTCreate(0, PART_TYPE_VOLUME, &part);
    if (status == KRT_OK) status = GBUFFBuildAdaptiveMeshArrays(grid, &vertices, &indices);
    if (status == KRT_OK) status = MESHCreateFromArrays(L"Mesh", vertices, indices, &mesh);
    ARRFree(vertices);
    ARRFree(indices);
    if (status == KRT_OK) status = PARTAddMesh(mesh, part);
    // PARTAddMesh is the last step of the chain, so on a failure the mesh is not yet the part's
    // and the two are freed separately.
    if (status != KRT_OK) {
        MESHFree(&mesh);
        PARTFree(&part);
        return status;
    }
    // The surface objects take the part's mesh over: the part lets go of it before it is freed.
    CObList* surfaces = db->CreateSurfaceObjects(part->meshes);
    LSTClear(part->meshes);
    PARTFree(&part);
    MDataBase::AppendObjects(&GetList(STATEFUL_ADD_MESHES), surfaces);
    // Commit's outcome is read from the flag OnCommitFailed sets, not from a return value.
    // Clearing it first keeps a failure of an earlier build from counting against this one.
    m_commitFailed = false;
    Commit();
    // The document holds copies now; the objects were never the model database's.
    for (POSITION at = surfaces->GetHeadPosition(); at != nullptr;) delete surfaces->GetNext(at);
    delete surfaces;
    return m_commitFailed ? KRT_ERR_FAIL : KRT_OK;
}

void CVolumeCmd::OnCommitFailed(int) { m_commitFailed = true; }

// ---- CPuffVectorCmd ----

CPuffVectorCmd::CPuffVectorCmd() = default;

// The page passes to the sheet, which frees it even when the window cannot be made; the command
// then lives on without a sheet.
CPuffVectorCmd::CPuffVectorCmd(int value) : m_value(value) { OpenPage(new CPuffVectorDlg, IDD_PUFF_PARAMETERS); }

CPuffVectorCmd::~CPuffVectorCmd() = default;

CStatefulCmd* CPuffVectorCmd::Clone() const { return new CPuffVectorCmd(m_value); }

int CPuffVectorCmd::Build(CObList* borders, CObList* details, int shape, int combineMode, double profileHeight,
                          double profileWidth, double puffHeight, int smooth, int smoothing)
{
    Csys frame;
    GetFrame(&frame);
    TraceNode* borderTraces = nullptr;
    TraceNode* detailTraces = nullptr;
    GBuff* grid = nullptr;
    int status = CopyCurveTraces(borders, &borderTraces);
    if (status == KRT_OK) status = CopyCurveTraces(details, &detailTraces);
    // Without a border curve there is nothing to puff.
    if (status == KRT_OK && borderTraces == nullptr) status = KRT_ERR_EMPTY;
    Box box;
    BOXInit(&box);
    if (status == KRT_OK) status = TRACEListGetBox(borderTraces, &box);
    if (status == KRT_OK) status = GBUFFBuildBoxBuff(&box, Point3{0.0, 0.0, 0.0}, puffTolerance, buildCell, &grid);
    // profileWidth goes in ahead of profileHeight here, the reverse of Build's own parameter
    // order. Both are doubles, so a mix-up would still compile.
    if (status == KRT_OK)
        status = RELIEFBuildPuff(grid, borderTraces, detailTraces, shape, combineMode, profileWidth, profileHeight,
                                 &frame, puffHeight);
    if (status == KRT_OK && smooth != 0) status = CReliefObject::SmoothHeightGrid(grid, smoothing);
    if (status == KRT_OK) status = CommitGrid(grid);
    GBUFFFree(&grid);
    TRACEListFree(&borderTraces);
    TRACEListFree(&detailTraces);
    return status == KRT_OK ? KRT_OK : Failed(status);
}

// ---- CSweptVolumeCmd ----

CSweptVolumeCmd::CSweptVolumeCmd() : CSweptVolumeCmd(-1) {}

CSweptVolumeCmd::CSweptVolumeCmd(int value) : m_value(value) { OpenPage(new CSweptVolumeDlg, IDD_SWEPT_VOLUME); }

CSweptVolumeCmd::~CSweptVolumeCmd() = default;

CStatefulCmd* CSweptVolumeCmd::Clone() const { return new CSweptVolumeCmd(m_value); }

int CSweptVolumeCmd::Build(CObList* rails, int section, int combineMode, const Point3& first, const Point3& second,
                           int fill)
{
    Csys frame;
    GetFrame(&frame);
    TraceNode* railTraces = nullptr;
    GBuff* grid = nullptr;
    int status = CopyCurveTraces(rails, &railTraces);
    if (status == KRT_OK && railTraces == nullptr) status = KRT_ERR_EMPTY;
    Box box;
    BOXInit(&box);
    if (status == KRT_OK) status = TRACEListGetBox(railTraces, &box);
    // The section reaches out from the rail by up to its height either side.
    const double margin = 2.0 * second.z;
    if (status == KRT_OK)
        status = GBUFFBuildBoxBuff(&box, Point3{margin, margin, 0.0}, sweepTolerance, buildCell, &grid);
    const double A[3] = {first.x, first.y, first.z};
    const double B[3] = {second.x, second.y, second.z};
    if (status == KRT_OK) {
        // The unfilled sweep gets the address of railTraces, so the list may be a different one
        // after the call; the free below goes through the same variable.
        if (fill != 0)
            status = RELIEFBuildSweep(grid, railTraces, &frame, A, B, section, combineMode, fill);
        else
            status = RELIEFSweepTraces(SWEEP_MODE_BOUNDARY, grid, &railTraces, &frame, A, B, section, combineMode, 0);
    }
    if (status == KRT_OK) status = CommitGrid(grid);
    GBUFFFree(&grid);
    TRACEListFree(&railTraces);
    return status == KRT_OK ? KRT_OK : Failed(status);
}
