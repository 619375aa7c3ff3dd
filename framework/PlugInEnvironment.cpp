#include "framework/PlugInEnvironment.h"

#include <algorithm>
#include <vector>

#include "kernel/mesh/mesh_io.h"
#include "platform/win32/locale.h"
#include "platform/win32/split_path.h"
#include "plugin/KestrovaPlugIn.h"

CPlugInEnvironment* CPlugInEnvironment::s_instance = nullptr;

CPlugInEnvironment* CPlugInEnvironment::GetInstance()
{
    if (s_instance == nullptr) s_instance = new CPlugInEnvironment;
    return s_instance;
}

void CPlugInEnvironment::Release()
{
    delete s_instance;
    s_instance = nullptr;
}

CString CPlugInEnvironment::GetPlugInFolder() const { return CKestrovaPlugIn::GetInstance().GetPlugInFolder(); }

CString CPlugInEnvironment::GetHelpFilePath() const
{
    const CString folder = GetPlugInFolder();
    // Buffers of the usual sizes, larger for a folder that needs more: a long folder still finds its help.
    const size_t room = static_cast<size_t>(folder.GetLength()) + 1;
    std::vector<wchar_t> drive(std::max<size_t>(3, room)), directory(std::max<size_t>(256, room));
    std::vector<wchar_t> name(std::max<size_t>(256, room)), extension(std::max<size_t>(256, room));
    if (_wsplitpath_s(folder.GetString(), drive.data(), drive.size(), directory.data(), directory.size(), name.data(),
                      name.size(), extension.data(), extension.size()) != 0) {
        drive[0] = L'\0';
        directory[0] = L'\0';
    }
    const CString base = CString(drive.data()) + directory.data() + L"Help/";
    wchar_t language[4] = {};
    GetLocaleInfoW(GetUserDefaultLCID(), LOCALE_SABBREVLANGNAME, language, 4);
    const CString localised = base + L"Kestrova" + language + L".chm";
    if (MESHIOFileExists(localised.GetString())) return localised;
    return base + L"Kestrova.chm";
}
