// A plug-in library for the host's tests. One source, built in variants by
// the definitions its CMake file sets: the plug-in's id, its command's name,
// its declared SDK version, no declaration exports, two plug-in objects, a
// load hook that fails, the worker dialogs' commands. It tells what happens to
// it through the command line.

#include <cstdlib>

#include "platform/rhino/rhinoSdk.h"

#ifdef TEST_PROGRESS
#include <atomic>
#include <chrono>
#include <cwchar>
#include <string>
#include <thread>

#include "MFCExtensions/CProcessInThreadDlg.h"
#include "MFCExtensions/CSelColorDlg.h"
#include "MFCExtensions/CProgressCtrlDlg.h"
#include "kernel/foundation/run_state.h"
#include "platform/rhino/CRhinoScript.h"
#endif

#ifndef TEST_PLUGIN_ID
#define TEST_PLUGIN_ID "3C7A5E21-9B4D-4F60-8E1A-2D3C4B5A6F70"
#endif
#ifndef TEST_COMMAND_NAME
#define TEST_COMMAND_NAME L"TestPlugInCommand"
#endif
#ifndef TEST_SDK_VERSION
#define TEST_SDK_VERSION RHINO_PLUG_IN_SDK_VERSION
#endif

#ifndef TEST_NO_EXPORTS
extern "C" __attribute__((visibility("default"))) int RhinoPlugInSdkVersion() { return TEST_SDK_VERSION; }
extern "C" __attribute__((visibility("default"))) int RhinoPlugInSdkServiceRelease() { return TEST_SDK_VERSION; }
RHINO_PLUG_IN_TEXT(RhinoPlugInDeveloperOrganization, L"Test organisation")
#endif

namespace {

// Saved with its object: a number.
class TestSavedData : public ON_UserData {
    ON_OBJECT_DECLARE(TestSavedData);

public:
    TestSavedData()
    {
        m_userdata_uuid = ON_UuidFromString("A1B2C3D4-E5F6-4718-8293-A4B5C6D7E8F9");
        m_userdata_copycount = 1;
    }
    ON_Object* DuplicateObject() const override { return new TestSavedData(*this); }
    bool Archive() const override { return true; }
    bool Write(ON_BinaryArchive& archive) const override { return archive.WriteInt(number); }
    bool Read(ON_BinaryArchive& archive) override { return archive.ReadInt(&number); }

    int number = 0;
};

// Never saved.
class TestMemoryData : public ON_UserData {
    ON_OBJECT_DECLARE(TestMemoryData);

public:
    TestMemoryData()
    {
        m_userdata_uuid = ON_UuidFromString("B2C3D4E5-F6A7-4829-93A4-B5C6D7E8F9A0");
        m_userdata_copycount = 1;
    }
    ON_Object* DuplicateObject() const override { return new TestMemoryData(*this); }
};

ON_OBJECT_IMPLEMENT(TestSavedData, "ON_UserData", "A1B2C3D4-E5F6-4718-8293-A4B5C6D7E8F9")
ON_OBJECT_IMPLEMENT(TestMemoryData, "ON_UserData", "B2C3D4E5-F6A7-4829-93A4-B5C6D7E8F9A0")

class TestPlugIn : public CRhinoUtilityPlugIn {
public:
    ON_UUID PlugInID() const override { return ON_UuidFromString(TEST_PLUGIN_ID); }
    const wchar_t* PlugInName() const override { return L"TestPlugIn"; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
    int PlugInLoadTime() override { return load_plugin_at_startup; }
    bool OnLoadPlugIn() override
    {
        RhinoApp().Print(L"test plug-in %s loads from %ls with key %ls\n", TEST_PLUGIN_ID, GetPlugInFolder(),
                         GetPlugInRegistryKey());
#ifdef TEST_MENU
        InsertMenu();
#endif
#ifdef TEST_LOAD_FAILS
        return false;
#else
        return CRhinoUtilityPlugIn::OnLoadPlugIn();
#endif
    }
    void OnUnloadPlugIn() override { RhinoApp().Print(L"test plug-in %s unloads\n", TEST_PLUGIN_ID); }

#ifdef TEST_MENU
    // A bar holding one pop-up: a check item mirroring a flag, a separator, an item that speaks, a disabled
    // one and a nested pop-up.
    void InsertMenu()
    {
        HMENU inner = CreatePopupMenu();
        AppendMenuW(inner, MF_STRING, 33010, L"&Deep");
        HMENU popup = CreatePopupMenu();
        AppendMenuW(popup, MF_STRING, 33009, L"&Toggle");
        AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(popup, MF_STRING, 33005, L"Say &Hello");
        AppendMenuW(popup, MF_STRING | MF_GRAYED, 33006, L"Disabled");
        AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), L"&More");
        m_menu = CreateMenu();
        AppendMenuW(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), L"Test &Menu");
        RhinoApp().Print(L"menu inserted: %d\n", InsertPlugInMenuToRhinoMenu(m_menu, 0) ? 1 : 0);
    }
    void RemoveMenu() { RhinoApp().Print(L"menu removed: %d\n", RemovePlugInMenuFromRhino(GetSubMenu(m_menu, 0))); }
    void OnInitPlugInMenuPopups(WPARAM wparam, LPARAM lparam) override
    {
        RhinoApp().Print(L"menu opens at %d\n", static_cast<int>(LOWORD(static_cast<DWORD_PTR>(lparam))));
        CheckMenuItem(reinterpret_cast<HMENU>(wparam), 33009, m_toggled ? MF_CHECKED : MF_UNCHECKED);
    }
    bool OnPlugInMenuCommand(WPARAM wparam) override
    {
        RhinoApp().Print(L"menu command %d\n", static_cast<int>(wparam));
        if (wparam == 33009) m_toggled = !m_toggled;
        return true;
    }

    const wchar_t* GetMenuMessageString(HMENU, UINT command_id) const override
    {
        return command_id == 33005 ? L"Says hello" : nullptr;
    }
    LRESULT WindowProc(HWND, UINT message, WPARAM, LPARAM) override
    {
        if (message == WM_COMMAND) RhinoApp().Print(L"frame sees a command\n");
        return 0;
    }

    HMENU m_menu = nullptr;
    bool m_toggled = false;
#endif
    // The profile: a count of loads kept in the user's registry under the plug-in's key.
    void LoadProfile(const wchar_t* section, CRhinoProfileContext& context) override
    {
        int loads = 0;
        context.LoadProfileInt(section, L"Loads", &loads);
        m_loads = loads + 1;
        ON_wString name;
        const bool named = context.LoadProfileString(section, L"Name", name);
        double scale = 0.0;
        const bool scaled = context.LoadProfileDouble(section, L"Scale", &scale);
        RhinoApp().Print(L"profile of %s: loads %d, name %ls, scale %.17g\n", TEST_PLUGIN_ID, m_loads,
                         named ? name.Array() : L"(none)", scaled ? scale : -1.0);
    }
    void SaveProfile(const wchar_t* section, CRhinoProfileContext& context) override
    {
        context.SaveProfileInt(section, L"Loads", m_loads);
        context.SaveProfileString(section, L"Name", L"Zoë \"quoted\"");
        context.SaveProfileDouble(section, L"Scale", 0.1 + 0.2);
    }
    void OnRegisterPlugIn(const wchar_t* key) override
    {
        RhinoApp().Print(L"plug-in %s registered under %ls\n", TEST_PLUGIN_ID, key);
    }
    int m_loads = 0;

    // The document chunk: an int and a text; what the test sets before a save decides the answers.
    bool CallWriteDocument(const CRhinoFileWriteOptions& options) override { return !options.Mode(6); }
    // Each hook asks for a redraw, so that a watcher sees where it ran among the events. The environment
    // variable KESTROVA_TEST_PLUGIN_FAIL_WRITE makes the write fail.
    bool WriteDocument(CRhinoDoc& doc, ON_BinaryArchive& archive, const CRhinoFileWriteOptions&) override
    {
        RhinoApp().Print(L"test plug-in %s writes\n", TEST_PLUGIN_ID);
        doc.Redraw();
        if (std::getenv("KESTROVA_TEST_PLUGIN_FAIL_WRITE")) return false;
        return archive.WriteInt(7) && archive.WriteString(L"chunk text");
    }
    bool ReadDocument(CRhinoDoc& doc, ON_BinaryArchive& archive, const CRhinoFileReadOptions& options) override
    {
        int number = 0;
        std::wstring text;
        const bool ok = archive.ReadInt(&number) && archive.ReadString(text);
        RhinoApp().Print(L"test plug-in %s reads %d %ls%ls\n", TEST_PLUGIN_ID, number, text.c_str(),
                         options.Mode(1) ? L" on open" : L"");
        doc.Redraw();
        return ok;
    }
};

TestPlugIn thePlugIn;
#ifdef TEST_TWO_PLUGINS
TestPlugIn theSecondPlugIn;
#endif

#ifdef TEST_DRAWING
// A red square around (6, 6) .. (8, 8) in the plane z = 0, drawn over every view.
class RedSquare : public CRhinoDrawCallback {
public:
    ON_BoundingBox BoundingBox(CRhinoViewport&, CRhinoDoc&) override
    {
        return ON_BoundingBox(ON_3dPoint(6, 6, 0), ON_3dPoint(8, 8, 0));
    }
    void DrawDecorations(CRhinoViewport& vp, CRhinoDoc&) override
    {
        const ON_Color previous = vp.SetDrawColor(ON_Color(255, 0, 0));
        const ON_3dPoint corners[4] = {{6, 6, 0}, {8, 6, 0}, {8, 8, 0}, {6, 8, 0}};
        for (int k = 0; k < 4; ++k) vp.DrawLine(corners[k], corners[(k + 1) % 4]);
        vp.SetDrawColor(previous);
    }
};

RedSquare theSquare;
#endif

// Adds a point carrying both kinds of user data (and, in the drawing variant, a circle and a red square drawn
// over the views).
class TestCommand : public CRhinoCommand {
public:
    ON_UUID CommandUUID() override { return ON_UuidFromString(TEST_PLUGIN_ID); }
    const wchar_t* EnglishCommandName() override { return TEST_COMMAND_NAME; }
    result RunCommand(const CRhinoCommandContext& context) override
    {
        CRhinoPointObject* point = context.m_doc.AddPointObject(ON_3dPoint(1, 2, 3));
        if (!point) return failure;
        TestSavedData* saved = new TestSavedData;
        saved->number = 99;
        point->AttachUserData(saved);
        point->AttachUserData(new TestMemoryData);
        RhinoApp().Print(L"test command runs\n");
#ifdef TEST_DRAWING
        if (!context.m_doc.AddCurveObject(ON_ArcCurve(ON_3dPoint(-5, 5, 0), 2.0, 2.0 * 3.14159265358979323846)))
            return failure;
        for (CRhinoView* view : CRhinoView::OpenViews()) view->AddDrawCallback(&theSquare);
        context.m_doc.Redraw();
#endif
#ifdef TEST_MENU
        thePlugIn.RemoveMenu();
#endif
        return success;
    }
};

TestCommand theCommand;

#ifdef TEST_PROGRESS
// The worker dialogs with test works, opened from the command line:
//
//   TestProgressDialog ctrl|thread atonce|steps <n>|untilaborted|selfabort|none
//
// `ctrl` opens the progress-control dialog, `thread` the thread-run dialog (which has no "none"). The work
// `atonce` returns at once, `steps <n>` makes n kernel steps, `untilaborted` steps every few milliseconds
// until the abort flag is raised, `selfabort` raises it itself; `none` sets no work function. The command
// prints what it saw: "dialog <result> bar <position at the join> returned <0|1> ticks <ms>", where the
// position is -1 when no worker ran, `returned` says whether the work had returned when its worker was
// joined, and `ticks` is the process clock's advance while the dialog ran.
struct ProgressWork {
    std::wstring kind;
    int steps = 0;
    std::atomic<bool> returned{false};
};

void RunProgressWork(ProgressWork& work)
{
    if (work.kind == L"steps") {
        for (int i = 0; i < work.steps; ++i) KRTStepProgress();
    } else if (work.kind == L"untilaborted") {
        while (!KRTStepProgress()) std::this_thread::sleep_for(std::chrono::milliseconds(3));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else if (work.kind == L"selfabort") {
        KRTRequestAbort();
    }
    work.returned = true;
}

void ProgressWorkFunction(DWORD_PTR argument) { RunProgressWork(*reinterpret_cast<ProgressWork*>(argument)); }

struct ProgressRecord {
    int position = -1;
    bool returned = false;
};

class ProgressCtrlCommandDlg : public CProgressCtrlDlg {
public:
    ProgressCtrlCommandDlg(ProgressRecord& record, ProgressWork& work) : m_record(record), m_work(work) {}

protected:
    void OnWorkReturned() override
    {
        m_record.position = m_progress.GetPos();
        m_record.returned = m_work.returned;
        CProgressCtrlDlg::OnWorkReturned();
    }
    ProgressRecord& m_record;
    ProgressWork& m_work;
};

class ProcessCommandDlg : public CProcessInThreadDlg {
public:
    ProcessCommandDlg(ProgressRecord& record, ProgressWork& work) : m_record(record), m_work(work)
    {
        m_pJob = &work;
        m_pJobData = &record;
    }

protected:
    void Process() override { RunProgressWork(m_work); }
    void OnWorkReturned() override
    {
        m_record.position = m_progress.GetPos();
        m_record.returned = m_work.returned;
        CProcessInThreadDlg::OnWorkReturned();
    }
    ProgressRecord& m_record;
    ProgressWork& m_work;
};

class ProgressDialogCommand : public CRhinoCommand {
public:
    ON_UUID CommandUUID() override { return ON_UuidFromString("5B0E7C2A-41D3-4E8F-9A6B-7C8D9E0F1A2B"); }
    const wchar_t* EnglishCommandName() override { return L"TestProgressDialog"; }
    result RunCommand(const CRhinoCommandContext&) override
    {
        const ScriptLine line = RhinoScriptCommandLine(EnglishCommandName());
        if (line.words.size() < 3) {
            RhinoApp().Print(L"usage: TestProgressDialog ctrl|thread <work>\n");
            return failure;
        }
        const std::wstring& dialogKind = line.words[1];
        ProgressWork work;
        work.kind = line.words[2];
        if (work.kind == L"steps") work.steps = line.words.size() > 3 ? std::stoi(line.words[3]) : 0;
        ProgressRecord record;
        const uint64_t before = GetTickCount64();
        INT_PTR result = -1;
        if (dialogKind == L"ctrl") {
            ProgressCtrlCommandDlg dialog(record, work);
            if (work.kind != L"none") {
                dialog.m_pfnWork = ProgressWorkFunction;
                dialog.m_workArgument = reinterpret_cast<DWORD_PTR>(&work);
            }
            result = dialog.DoModal();
        } else {
            ProcessCommandDlg dialog(record, work);
            result = dialog.DoModal();
        }
        RhinoApp().Print(L"dialog %d bar %d returned %d ticks %d\n", static_cast<int>(result), record.position,
                         record.returned ? 1 : 0, static_cast<int>(GetTickCount64() - before));
        return success;
    }
};

ProgressDialogCommand theProgressDialogCommand;

// The colour picker opened on a colour, as the options dialog opens it:
//
//   TestSelColor <red> <green> <blue>
//
// keeps the colour as the options dialog keeps its display colours, taking GetColor only when DoModal returns
// IDOK, and prints "colour <DoModal's result> <red> <green> <blue>" of the colour kept, then "custom" and the
// twenty custom colours as six hexadecimal digits each.
class SelColorCommand : public CRhinoCommand {
public:
    ON_UUID CommandUUID() override { return ON_UuidFromString("8C3F2B61-0D4E-4A7B-B5C9-2E1F6D7A8B90"); }
    const wchar_t* EnglishCommandName() override { return L"TestSelColor"; }
    result RunCommand(const CRhinoCommandContext&) override
    {
        const ScriptLine line = RhinoScriptCommandLine(EnglishCommandName());
        if (line.words.size() != 4) {
            RhinoApp().Print(L"usage: TestSelColor <red> <green> <blue>\n");
            return failure;
        }
        COLORREF colour = RGB(std::stoi(line.words[1]), std::stoi(line.words[2]), std::stoi(line.words[3]));
        CSelColorDlg dialog(GetRValue(colour), GetGValue(colour), GetBValue(colour));
        const INT_PTR result = dialog.DoModal();
        if (result == IDOK) colour = dialog.GetColor();
        RhinoApp().Print(L"colour %d %d %d %d\n", static_cast<int>(result), GetRValue(colour), GetGValue(colour),
                         GetBValue(colour));
        std::wstring custom = L"custom";
        for (int i = 0; i < 20; ++i) {
            const COLORREF c = dialog.GetCustomColor(static_cast<int16_t>(i));
            wchar_t text[8];
            std::swprintf(text, 8, L"%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
            custom += L" " + std::wstring(text);
        }
        // Hexadecimal digits only: the text holds no format directive.
        RhinoApp().Print((custom + L"\n").c_str());
        return success;
    }
};

SelColorCommand theSelColorCommand;
#endif

} // namespace
