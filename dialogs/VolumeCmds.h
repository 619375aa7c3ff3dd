#pragma once
// The interactive puff and swept-volume commands: each opens its page (the
// puff page or the swept-volume page) in a small sheet of its own, and the
// page's OK hands the picked curves and the profile to the command's Build,
// which makes the volume straight into the host document as one mesh "Mesh"
// over the curves' box (the sweep's box widened by twice the section's
// height), through the command's commit. Nothing is added to an operation.
//
// Build works on copies of the curves' kernel traces (host curves converted
// the way the operations convert them) and the work plane's frame, the world
// frame when the document has none. A failing kernel step is reported
// (KRTReportError) and leaves nothing behind: no mesh in the document, no
// grid, part or copy in memory.
//
// The command and its sheet know each other while both live: the sheet (and
// with it the page) goes when its window closes, and a command deleted while
// its sheet is open closes the sheet. Nothing in the plug-in constructs these
// commands; whoever does owns them.

#include "framework/StatefulCmd.h"
#include "dialogs/PickPropertySheet.h"

class CObList;
struct GBuff;
class CPropertyPage;
struct Point3;

// The small sheet a command opens its page in: caption string 7, no Apply, the page's help id. It owns the page
// and tells its command when it goes.
class CVolumeCmdSheet : public CPickPropertySheet {
public:
    CVolumeCmdSheet(CPartingPlaneCmd* command, CPropertyPage* page, int helpId);
    // Frees the page; the command forgets the sheet.
    ~CVolumeCmdSheet() override;

    // The command the page builds through; null once the command is gone.
    CPartingPlaneCmd* GetCommand() const { return m_command; }
    // The command is gone: the page builds nothing from now on.
    void ForgetCommand() { m_command = nullptr; }

    // The page's values read first: a refused value keeps the sheet open; then the base's OK (the page's OnOK).
    void OnOK();

protected:
    DECLARE_MESSAGE_MAP()

private:
    CPartingPlaneCmd* m_command; // borrowed; cleared when the command goes
    CPropertyPage* m_page;       // owned
};

// What both commands share: the sheet they open and the end of a build (grid to mesh to the host document).
class CVolumeCmd : public CPartingPlaneCmd {
public:
    // The object lists cleared, the undo processor enabled, the command begun.
    CVolumeCmd();
    // Closes the sheet when it is still open.
    ~CVolumeCmd() override;

    // The sheet this command opened, while it is open; null otherwise.
    CVolumeCmdSheet* GetSheet() const { return m_sheet; }
    // Remembered: the build that committed reports the failure.
    void OnCommitFailed(int reason) override;
    // The first line of string 6, kept when the sheet opened.
    const CString& GetTitle() const { return m_title; }
    // The sheet has gone (called by the sheet).
    void SheetGone() { m_sheet = nullptr; }

protected:
    // A modeless sheet with the page, caption string 7, help id `helpId`, no Apply; false (page freed) when the
    // window cannot be made.
    bool OpenPage(CPropertyPage* page, int helpId);
    // The grid as one mesh "Mesh" of a new part, wrapped as surface objects and committed to the host document;
    // the objects, the part and the mesh freed afterwards. 0, or the first failing status (KRT_ERR_FAIL when the
    // document took nothing) with nothing added.
    int CommitGrid(GBuff* grid);
    // The frame of the work plane, the world frame without one.
    void GetFrame(Csys* frame);

private:
    CVolumeCmdSheet* m_sheet = nullptr; // borrowed: the sheet deletes itself when its window goes
    bool m_commitFailed = false;
    CString m_title;
};

class CPuffVectorCmd : public CVolumeCmd {
public:
    // Set up without a page.
    CPuffVectorCmd();
    // Set up, and the puff page opened.
    explicit CPuffVectorCmd(int value);
    ~CPuffVectorCmd() override;

    // A new puff command with the same int (so with its own page).
    CStatefulCmd* Clone() const override;

    // A puff over the union of the borders' boxes (cell 0.01), creased by the details, smoothed when `smooth` is
    // set, added to the host document as one mesh. 0, or the failing status, reported, with nothing added.
    virtual int Build(CObList* borders, CObList* details, int shape, int combineMode, double profileHeight,
                      double profileWidth, double puffHeight, int smooth, int smoothing);

    int GetValue() const { return m_value; }

private:
    int m_value = 0;
};

class CSweptVolumeCmd : public CVolumeCmd {
public:
    // As the int constructor with -1.
    CSweptVolumeCmd();
    // Set up, and the swept-volume page opened.
    explicit CSweptVolumeCmd(int value);
    ~CSweptVolumeCmd() override;

    // A new sweep command with the same int (so with its own page).
    CStatefulCmd* Clone() const override;

    // The section swept along the rails over their box widened by twice the section's height (cell 0.01); with
    // `fill`, closed rails fill their regions. Added to the host document as one mesh. 0, or the failing status,
    // reported, with nothing added.
    virtual int Build(CObList* rails, int section, int combineMode, const Point3& first, const Point3& second,
                      int fill);

    int GetValue() const { return m_value; }

private:
    int m_value = -1;
};
