#pragma once
// Module state: what each module (the host, the plug-in) keeps apart, above
// all where its resources are. AFX_MANAGE_STATE makes a module's state the
// calling thread's current one for a scope; resource lookups search the
// current module's resources, then the host's (the application module).

#include "platform/win32/resource_strings.h"

class CWinApp;

struct AFX_MODULE_STATE {
    HINSTANCE m_hCurrentInstanceHandle;
    HINSTANCE m_hCurrentResourceHandle; // where strings and dialog templates are looked up first
    LPCWSTR m_lpszCurrentAppName;
    CWinApp* m_pCurrentWinApp;
};

// The application module's state: the host's. Its resources are the plug-in's own until the host sets others.
AFX_MODULE_STATE* AfxGetAppModuleState();
// The plug-in module's own state: its resources are the plug-in's.
AFX_MODULE_STATE* AfxGetStaticModuleState();
// The calling thread's current module state (the application module's unless one is managed).
AFX_MODULE_STATE* AfxGetModuleState();

// Makes a module state current for the life of the object.
class AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state);
    ~AFX_MAINTAIN_STATE2();
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
    AFX_MODULE_STATE* m_previous;
};

#define AFX_MANAGE_STATE(state) AFX_MAINTAIN_STATE2 afxManagedState(state)

// The current module's resource module; AfxSetResourceHandle changes it.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
HINSTANCE AfxGetInstanceHandle();
// The resource module holding string `id`: the current module's, else the host's; null when neither has it.
HINSTANCE AfxFindResourceHandleForString(UINT id);
// The text of string `id` from the current module's resources, else the host's, else the framework's own;
// null when none has it.
LPCWSTR AfxFindString(UINT id);
// The dialog template `id` from the current module's resources, else the host's; null when neither has it.
const DialogTemplate* AfxFindDialogTemplate(UINT id);
// The bitmap or tool bar `id` from the current module's resources, else the host's; null when neither has it.
const ResourceBitmap* AfxFindResourceBitmap(UINT id);
const ResourceToolBar* AfxFindResourceToolBar(UINT id);
// The resource module holding menu `id`: the current module's, else the host's; null when neither has it.
HINSTANCE AfxFindResourceHandleForMenu(UINT id);
