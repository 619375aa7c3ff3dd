/*
 * Gives a plug-in dialog the host's main window as owner when it has no parent with a window of
 * its own, both for modal and for modeless use.
 */
#include "platform/rhino/CRhinoDialog.h"

#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoMainFrame.h"

IMPLEMENT_DYNAMIC(CRhinoDialog, CDialog)

CRhinoDialog::CRhinoDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CRhinoDialog::~CRhinoDialog() = default;

CWnd* CRhinoDialog::Owner(CWnd* parent) const
{
    // A parent object whose window is not made yet, or is gone, cannot own a dialog and counts as
    // none.
    if (parent != nullptr && parent->GetSafeHwnd() != nullptr) return parent;
    CRhinoMainFrame* frame = RhinoApp().MainFrame();
    return frame != nullptr && frame->GetSafeHwnd() != nullptr ? frame : nullptr;
}

INT_PTR CRhinoDialog::DoModal()
{
    // The owner is chosen for this run only: the parent the caller gave stays as it was.
    CWnd* given = m_pParentWnd;
    m_pParentWnd = Owner(given);
    const INT_PTR result = CDialog::DoModal();
    m_pParentWnd = given;
    return result;
}

BOOL CRhinoDialog::Create(CWnd* parent)
{
    return CDialog::Create(m_nIDTemplate, Owner(parent != nullptr ? parent : m_pParentWnd));
}
