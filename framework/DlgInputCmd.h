#pragma once
// The dialog input commands: an open operation sheet borrows the host's
// pickers through them. A sheet button makes one with the sheet's top-level
// window as parent, which the command minimises; the sheet then asks for a
// point, a rectangle or picked objects, and the parent is restored when the
// input is over. The commands do not delete themselves: the sheet that made
// them keeps them and decides when they go.
//
// Restoring the parent is the last thing every input call does, and nothing
// of the command is touched after it: the page may delete the command while
// it handles the WM_SIZE that the restore sends.

#include "framework/Command.h"
#include "platform/mfc/CObList.h"
#include "platform/mfc/CRect.h"
#include "platform/opennurbs/ON_3dPoint.h"
#include "platform/rhino/CRhinoCommand.h"

class CWnd;

// The restore shared by the three commands: a parent with a window handle is shown restored (SW_RESTORE).
void DlgInputRestoreParent(CWnd* parent);

// Asks the host for one point.
class CDlgPtInputCmd : public CConstructionCmd {
public:
    // `unused` is not read (the sheets pass 0); a parent with a window handle is minimised.
    CDlgPtInputCmd(int unused, CWnd* parent);
    ~CDlgPtInputCmd() override;

    void OnPointInput(int x, int y, int flags, int extra, const Point3& point) override;
    // Ends the input: EndCommand.
    void OnCancel(int x, int y, int flags, int extra, const Point3& point) override;
    void OnMouseMove(int x, int y, int flags, int extra, const Point3& point) override;
    // Restores the parent; the command stays.
    void EndCommand() override;
    void OnUndoPoint(int context, int extra) override;
    int OnValue(double value, ElemArray* points, int count) override;

    // Asks "Select a point"; on success (0) the point is kept. The parent is restored in every case, last.
    // The host's result.
    CRhinoCommand::result GetPoint();
    // The last point picked; 0, 0, 0 before any.
    const ON_3dPoint& GetPickedPoint() const { return m_point; }
    CWnd* GetParent() const { return m_parent; }

private:
    CWnd* m_parent;       // borrowed; may be null
    CPoint m_screenPoint; // not read
    ON_3dPoint m_point;   // the last point picked
};

// Asks the host for a rectangle.
class CDlgRectInputCmd : public CConstructionCmd {
public:
    CDlgRectInputCmd(int unused, CWnd* parent);
    ~CDlgRectInputCmd() override;

    void OnPointInput(int x, int y, int flags, int extra, const Point3& point) override;
    void OnCancel(int x, int y, int flags, int extra, const Point3& point) override;
    void EndCommand() override;
    // The operation this command adds: false.
    virtual bool IsRectangleKept() const;

    // Asks for a rectangle; the host writes the corners (a cancel leaves them as they were), then EndCommand
    // restores the parent, last. The host's result.
    CRhinoCommand::result GetRectangle();
    // The four corners in the host's order: the first corner, (x1, y0), the opposite corner, (x0, y1).
    void GetCorners(double first[3], double second[3], double third[3], double fourth[3]) const;
    CWnd* GetParent() const { return m_parent; }

private:
    CWnd* m_parent;          // borrowed; may be null
    ON_3dPoint m_corners[4]; // 0 at construction
    CPoint m_screenPoint;    // not read
};

// Asks the host for objects and answers the model objects bound to them.
class CDlgSingleSelectCmd : public CConstructionCmd {
public:
    CDlgSingleSelectCmd(int unused, CWnd* parent);
    ~CDlgSingleSelectCmd() override;

    void OnCancel(int x, int y, int flags, int extra, const Point3& point) override;
    void EndCommand() override;
    // Asks for 1 to 100 objects (highlighted, deselected on exit, no pre-selection, the selection cleared
    // before picking). A cancel: null. Else a new list, block size 10, the caller's: for each picked object in
    // order, the model curves (link kind 8) or surfaces (16) its CMObjId names; objects without a link, or of
    // another kind, add nothing. The parent is restored last.
    virtual CObList* GetObjects();
    CWnd* GetParent() const { return m_parent; }

private:
    CWnd* m_parent;       // borrowed; may be null
    CObList m_objects;    // not used
    CPoint m_screenPoint; // not read
    double m_unused[3];   // 0; not read
};
