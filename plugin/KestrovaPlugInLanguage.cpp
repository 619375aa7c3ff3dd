// The plug-in object's language library.

#include "framework/PlugInEnvironment.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/resource_library.h"
#include "platform/win32/locale.h"
#include "plugin/KestrovaPlugIn.h"

void CKestrovaPlugIn::LoadResourceLibrary()
{
    wchar_t language[16] = {};
    if (GetLocaleInfoW(GetUserDefaultLCID(), LOCALE_SABBREVLANGNAME, language, 16) == 0) return;
    CString folder = CPlugInEnvironment::GetInstance()->GetPlugInFolder();
    // Only the folder the host loaded the plug-in from: without one, the name alone would be looked for in the
    // current folder, or beside the root with the separator added.
    if (folder.IsEmpty() || folder[0] != L'/') return;
    if (folder[folder.GetLength() - 1] != L'/') folder += L'/';
    const CString path = folder + L"KestrovaResource" + language + L".dll";
    HMODULE library = LoadLibraryW(path);
    // Win32's rule: a handle below 32 is a failure.
    if (reinterpret_cast<ULONG_PTR>(library) < 32) return;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    AfxSetResourceHandle(library);
}
