#pragma once
// CRhinoDialog: the host's dialog base for plug-in dialogs, a CDialog on a
// template of the plug-in's resources whose owner, when none is given, is the
// host's main window, modal or modeless.

#include "platform/mfc/CDialog.h"

class CRhinoDialog : public CDialog {
    DECLARE_DYNAMIC(CRhinoDialog)
public:
    explicit CRhinoDialog(UINT templateId, CWnd* parent = nullptr);
    ~CRhinoDialog() override;

    // Runs the dialog modally, owned by the parent given, else the host's main window.
    INT_PTR DoModal() override;
    // Makes the dialog modeless on its own template, owned by `parent`, else the parent given at construction,
    // else the host's main window; FALSE when it could not be made.
    BOOL Create(CWnd* parent = nullptr);
    using CDialog::Create;

protected:
    // The parent given, else the host's main window; null without either.
    CWnd* Owner(CWnd* parent) const;
};
