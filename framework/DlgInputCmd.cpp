/*
 * Runs the host's blocking pickers on behalf of a dialog that has to get out of the way meanwhile.
 * Each constructor minimises the parent, and GetPoint, GetRectangle or GetObjects then picks,
 * secures its result and restores the parent. Since that restore can destroy the command, results
 * are written to members beforehand or carried in locals. Cancel events leave through EndCommand,
 * while the point and mouse handlers do nothing.
 */
#include "framework/DlgInputCmd.h"

#include "database/CMObjId.h"
#include "database/MDataBase.h"
#include "framework/AppServices.h"
#include "platform/mfc/CWnd.h"
#include "platform/rhino/CRhinoGet.h"

namespace {

// A parent with a window handle is minimised while the host asks.
void minimiseParent(CWnd* parent)
{
    if (parent && parent->GetSafeHwnd()) parent->ShowWindow(SW_MINIMIZE);
}

} // namespace

void DlgInputRestoreParent(CWnd* parent)
{
    // ShowWindow sends its messages before it returns, so the sheet's handlers run inside this
    // call and the calling command may be gone when it comes back.
    if (parent && parent->GetSafeHwnd()) parent->ShowWindow(SW_RESTORE);
}

// ---- CDlgPtInputCmd ----

CDlgPtInputCmd::CDlgPtInputCmd(int, CWnd* parent) : m_parent(parent), m_point(0.0, 0.0, 0.0)
{
    minimiseParent(m_parent);
}

CDlgPtInputCmd::~CDlgPtInputCmd() = default;

void CDlgPtInputCmd::OnPointInput(int, int, int, int, const Point3&) {}
void CDlgPtInputCmd::OnCancel(int, int, int, int, const Point3&) { EndCommand(); }
void CDlgPtInputCmd::OnMouseMove(int, int, int, int, const Point3&) {}
void CDlgPtInputCmd::EndCommand() { DlgInputRestoreParent(m_parent); }
void CDlgPtInputCmd::OnUndoPoint(int, int) {}
int CDlgPtInputCmd::OnValue(double, ElemArray*, int) { return 0; }

CRhinoCommand::result CDlgPtInputCmd::GetPoint()
{
    ON_3dPoint point;
    const CRhinoCommand::result result = RhinoGetPoint(L"Select a point", false, point);
    // A failed pick keeps the earlier point, so GetPickedPoint alone cannot tell a cancel from a
    // pick; the result has to be checked.
    if (result == CRhinoCommand::success) m_point = point;
    // Last: the restore may delete this command.
    DlgInputRestoreParent(m_parent);
    return result;
}

// ---- CDlgRectInputCmd ----

CDlgRectInputCmd::CDlgRectInputCmd(int, CWnd* parent) : m_parent(parent)
{
    for (ON_3dPoint& corner : m_corners) corner = ON_3dPoint(0.0, 0.0, 0.0);
    minimiseParent(m_parent);
}

CDlgRectInputCmd::~CDlgRectInputCmd() = default;

void CDlgRectInputCmd::OnPointInput(int, int, int, int, const Point3&) {}
void CDlgRectInputCmd::OnCancel(int, int, int, int, const Point3&) { EndCommand(); }
void CDlgRectInputCmd::EndCommand() { DlgInputRestoreParent(m_parent); }
bool CDlgRectInputCmd::IsRectangleKept() const { return false; }

CRhinoCommand::result CDlgRectInputCmd::GetRectangle()
{
    CArgsRhinoGetPlane args;
    const CRhinoCommand::result result = RhinoGetRectangle(args, m_corners, nullptr);
    // Last: the restore may delete this command.
    EndCommand();
    return result;
}

void CDlgRectInputCmd::GetCorners(double first[3], double second[3], double third[3], double fourth[3]) const
{
    // Index i pairs m_corners[i] with the argument in that position, so i = 2 fills `third`, the
    // corner opposite `first`; each array needs room for three doubles.
    double* out[4] = {first, second, third, fourth};
    for (int i = 0; i < 4; ++i) {
        out[i][0] = m_corners[i].x;
        out[i][1] = m_corners[i].y;
        out[i][2] = m_corners[i].z;
    }
}

// ---- CDlgSingleSelectCmd ----

CDlgSingleSelectCmd::CDlgSingleSelectCmd(int, CWnd* parent) : m_parent(parent), m_objects(10), m_unused{0.0, 0.0, 0.0}
{
    minimiseParent(m_parent);
}

CDlgSingleSelectCmd::~CDlgSingleSelectCmd() { m_objects.RemoveAll(); }

void CDlgSingleSelectCmd::OnCancel(int, int, int, int, const Point3&) { EndCommand(); }
void CDlgSingleSelectCmd::EndCommand() { DlgInputRestoreParent(m_parent); }

CObList* CDlgSingleSelectCmd::GetObjects()
{
    CAppServices::GetInstance()->GetDoc();
    // Taken before the pick, so that nothing after it reads a member.
    CWnd* parent = m_parent;
    CObList* result = nullptr;
    {
        CRhinoGetObject getter;
        getter.EnableHighlight(true);
        getter.EnableUnselectObjectsOnExit(true);
        getter.EnablePreSelect(false, true);
        getter.EnableDeselectAllBeforePostSelect(true);
        getter.EnablePostSelect(true);
        getter.GetObjects(1, 100);
        if (getter.CommandResult() == CRhinoCommand::success) {
            // Made only on success: null means no pick was completed, while an empty list means
            // that no picked object led to a model object.
            result = new CObList(10);
            MDataBase* db = CommandModelDataBase();
            for (int i = 0; i < getter.ObjectCount(); ++i) {
                const CMObjId* link = CMObjId::Find(getter.Object(i).Object());
                if (!link || !db) continue;
                // A fresh list for each pick: one link can name several objects, and a kind
                // matching neither branch leaves it empty, so the append below adds nothing.
                CObList found(10);
                if (link->m_kind == HOST_LINK_CURVES)
                    db->GetCurveObjectsFrom(link->m_firstIndex, link->m_count, &found);
                else if (link->m_kind == HOST_LINK_SURFACES)
                    db->GetSurfaceObjectsFrom(link->m_firstIndex, link->m_count, &found);
                result->AddTail(&found);
            }
        }
        // The getter deselects what it picked as it goes, before the sheet comes back.
    }
    // Last: the restore may delete this command.
    DlgInputRestoreParent(parent);
    return result;
}
