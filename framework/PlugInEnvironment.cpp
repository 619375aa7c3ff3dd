/*
 * Finds the plug-in's folder, help file and registry key, and keeps draw callbacks on the views of
 * the active document. GetInstance makes the single object that holds this state.
 * InitViewCallbacks and UpdateViewCallbacks both go through AddMissingCallbacks, which can run
 * again at any time because it passes over views that already have a callback. The points, index
 * and count are plain storage for callers.
 */
#include "framework/PlugInEnvironment.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "display/MDBaseViewInterface.h"
#include "framework/AppServices.h"
#include "kernel/mesh/mesh_io.h"
#include "platform/opennurbs/ON_SimpleArray.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/win32/locale.h"
#include "platform/win32/split_path.h"
#include "platform/win32/temp_path.h"
#include "plugin/KestrovaPlugIn.h"

CPlugInEnvironment* CPlugInEnvironment::s_instance = nullptr;

CPlugInEnvironment::CPlugInEnvironment() : m_services(CAppServices::GetInstance())
{
    // On success the result is the length without the terminator; for a buffer that is too small
    // it is the size needed. A result of 1024 or more therefore means that no path was stored.
    const DWORD length = GetTempPathW(static_cast<DWORD>(std::size(m_tempFolder)), m_tempFolder);
    if (length == 0 || length >= std::size(m_tempFolder)) m_tempFolder[0] = L'\0';
}

CPlugInEnvironment* CPlugInEnvironment::GetInstance()
{
    if (s_instance == nullptr) s_instance = new CPlugInEnvironment;
    return s_instance;
}

void CPlugInEnvironment::Release()
{
    // Deleting null does nothing, so this may run before any GetInstance. Pointers that callers
    // kept from GetInstance are invalid afterwards.
    delete s_instance;
    s_instance = nullptr;
}

// The plug-in object through Find: the views reach the environment, and must not bring the object into a library
// that has a plug-in object of its own. Without the object there is no folder.
CString CPlugInEnvironment::GetPlugInFolder() const
{
    const CKestrovaPlugIn* plugin = CKestrovaPlugIn::Find();
    return plugin != nullptr ? CString(plugin->GetPlugInFolder()) : CString();
}

CString CPlugInEnvironment::GetHelpFilePath() const
{
    const CString folder = GetPlugInFolder();
    // Buffers of the usual sizes, larger for a folder that needs more: a long folder still finds its help.
    const size_t room = static_cast<size_t>(folder.GetLength()) + 1;
    // No part of a path is longer than the path itself, so its length plus one is room enough for
    // each part.
    std::vector<wchar_t> drive(std::max<size_t>(3, room)), directory(std::max<size_t>(256, room));
    std::vector<wchar_t> name(std::max<size_t>(256, room)), extension(std::max<size_t>(256, room));
    // The folder must end with its separator: "C:\Plug\" splits into "C:" and "\Plug\", while
    // "C:\Plug" would put "Plug" into the name, which is not used below.
    if (_wsplitpath_s(folder.GetString(), drive.data(), drive.size(), directory.data(), directory.size(), name.data(),
                      name.size(), extension.data(), extension.size()) != 0) {
        drive[0] = L'\0';
        directory[0] = L'\0';
    }
    const CString base = CString(drive.data()) + directory.data() + L"Help/";
    wchar_t language[4] = {};
    // The four units hold three letters and the terminator, so ENU leads to KestrovaENU.chm. If
    // the call fails, the zero-filled buffer adds nothing and both file names are the same.
    GetLocaleInfoW(GetUserDefaultLCID(), LOCALE_SABBREVLANGNAME, language, 4);
    const CString localised = base + L"Kestrova" + language + L".chm";
    if (MESHIOFileExists(localised.GetString())) return localised;
    return base + L"Kestrova.chm";
}

CString CPlugInEnvironment::GetProfileKey() const
{
    const CKestrovaPlugIn* plugin = CKestrovaPlugIn::Find();
    return (plugin != nullptr ? CString(plugin->GetPlugInRegistryKey()) : CString()) + m_textA;
}

void CPlugInEnvironment::AddMissingCallbacks()
{
    // Callbacks whose view closed go first: their view let go of them, and its serial number never returns.
    m_callbacks.DropClosedViews();
    ON_SimpleArray<CRhinoView*> views;
    // The document is used without a null test here, so callers check ActiveDoc first.
    RhinoApp().ActiveDoc()->GetViewList(views, true, true);
    for (int i = 0; i < views.Count(); ++i) {
        if (m_callbacks.FindByView(views[i]) != nullptr) continue;
        MDBaseViewInterface* callback = new MDBaseViewInterface;
        callback->SetView(views[i]);
        // A callback the manager does not take still belongs to this method, which deletes it; one
        // it takes is the manager's to delete.
        if (!m_callbacks.Add(callback)) delete callback;
    }
}

bool CPlugInEnvironment::InitViewCallbacks()
{
    if (RhinoApp().ActiveDoc() != nullptr) AddMissingCallbacks();
    return true;
}

void CPlugInEnvironment::UpdateViewCallbacks()
{
    if (RhinoApp().ActiveDoc() != nullptr) AddMissingCallbacks();
}

void CPlugInEnvironment::RemoveViewCallbacks() { m_callbacks.RemoveAll(); }

bool CPlugInEnvironment::RemoveOpenViewCallbacks()
{
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (doc == nullptr) return true;
    ON_SimpleArray<CRhinoView*> views;
    doc->GetViewList(views, true, true);
    // The loop runs over the list of views, not over the callbacks, so removing a callback does
    // not shift the entries still to be visited.
    for (int i = 0; i < views.Count(); ++i)
        if (CTarnwickDrawCallback* callback = m_callbacks.FindByView(views[i])) m_callbacks.Remove(callback);
    return true;
}

bool CPlugInEnvironment::GetPoints(double first[3], double second[3]) const
{
    for (int k = 0; k < 3; ++k) {
        first[k] = m_first[k];
        second[k] = m_second[k];
    }
    return m_pointsSet;
}

void CPlugInEnvironment::SetPoints(bool set, const double first[3], const double second[3])
{
    // Points asked to be set but not given count as 0, never read through a null pointer.
    for (int k = 0; k < 3; ++k) {
        // SetPoints(true, p, nullptr) stores p and the point 0, 0, 0 and still marks the points
        // set. With `set` false the arrays are ignored even when given.
        m_first[k] = set && first != nullptr ? first[k] : 0.0;
        m_second[k] = set && second != nullptr ? second[k] : 0.0;
    }
    m_pointsSet = set;
}

void CPlugInEnvironment::GetIndexAndCount(int& index, int& count) const
{
    index = m_index;
    count = m_count;
}

void CPlugInEnvironment::SetIndexAndCount(int index, int count)
{
    m_index = index;
    m_count = count;
}

void CPlugInEnvironment::SetIndexAndCount() { SetIndexAndCount(-1, 0); }
