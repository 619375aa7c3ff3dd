// The preferences dialog's command and script verbs in the sheet test plug-in:
//
//   TestKestrovaOptions             runs the preferences dialog as the handler's preferences command does: the
//                                   ten settings copied in, copied back only on IDOK; prints "options: <result>"
//   optionsset <member> <value...>  sets a handler setting (colorBase and colorRelief take r g b)
//   optionsproject <nx> <ny> <h...> a project of nx x ny nodes at cell 1 with these heights (node k = i * ny + j;
//                                   missing heights are 0), all vertex colours 0, made the current operation
//   optionsnocurrent                no current operation
//   optionsprobe settings           prints the ten settings of the handler, one "setting: <name> <value>" each
//   optionsprobe colours            prints the project's vertex colours times 255, "colour: <k> r g b" per node
//   optionsprobe enabled <id...>    prints "enabled: <id> 0|1" for controls of the open dialog
//   optionsprobe text <id...>       prints "text: <id> <text>" for controls of the open dialog
//   optionsprobe place              prints the dialog's, the main window's and the browser's dialog's top-left
//                                   corners ("none" without a browser) and topmost
//
// The probes answer modal loops, so they run while the dialog is open.

#include <cmath>
#include <string>
#include <vector>

#include "dialogs/KestrovaOptionsDlg.h"
#include "plugin/BrowserControlBar.h"
#include "plugin/KestrovaPlugIn.h"
#include "kernel/heightgrid/gbuff.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/dialog_lines.h"
#include "platform/rhino/rhinoSdk.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ROpman.h"
#include "project/Rop.h"

namespace {

// Window of the open preferences dialog, shared between the command and the probes: OptionsDialog
// fills it, RunCommand clears it once the modal loop has ended, and the enabled, text and place
// probes check it with IsWindow before using it.
HWND optionsWindow = nullptr;

class OptionsDialog : public CKestrovaOptionsDlg {
protected:
    BOOL OnInitDialog() override
    {
        // The base class initialises first, so a probe that finds optionsWindow set sees controls
        // that are already set up. Its result is passed on unchanged because Windows uses it to
        // decide whether to set the default focus.
        const BOOL result = CKestrovaOptionsDlg::OnInitDialog();
        optionsWindow = m_hWnd;
        return result;
    }
};

class CommandTestKestrovaOptions : public CRhinoCommand {
public:
    ON_UUID CommandUUID() override { return ON_UuidFromString("6F0C29A4-7B1E-4D53-9E08-650000000001"); }
    const wchar_t* EnglishCommandName() override { return L"TestKestrovaOptions"; }
    result RunCommand(const CRhinoCommandContext&) override
    {
        CKestrovaCmdHandler* h = CKestrovaCmdHandler::GetInstance();
        if (h == nullptr) return failure;
        OptionsDialog dialog;
        // The members have to be filled before DoModal, which returns only when the dialog is
        // closed. A setting added here also needs its line in the copy back below, or its edits
        // are lost.
        dialog.m_crBase = h->colorBase;
        dialog.m_crRelief = h->colorRelief;
        dialog.m_dBaseHeight = h->baseZHeight;
        dialog.m_bRegenOnLoad = h->regenOnLoad;
        dialog.m_nDisplayType = h->reliefDisplayType;
        dialog.m_bMeshWithBase = h->meshSingle;
        dialog.m_bDecimate = h->decimateCheck;
        dialog.m_fAspectRatio = h->decimateAspectRatio;
        dialog.m_fLimitingLength = h->decimateLimitingLength;
        dialog.m_fChordalDeviation = h->decimateChordalDeviation;
        // DoModal blocks here and runs its own message loop, so optionsprobe reads the controls
        // while this call is still on the stack.
        const INT_PTR answer = dialog.DoModal();
        // Cleared for every answer, since Windows can reuse a destroyed window's handle and
        // IsWindow would then accept an unrelated window.
        optionsWindow = nullptr;
        // Printed before the test below, so a cancelled run reports its answer too: OK gives 1 and
        // Cancel gives 2.
        RhinoApp().Print(L"options: %d\n", static_cast<int>(answer));
        // Leaving here keeps the handler exactly as it was, because the dialog edited only its own
        // copies.
        if (answer != IDOK) return cancel;
        h->colorBase = dialog.m_crBase;
        h->colorRelief = dialog.m_crRelief;
        h->baseZHeight = dialog.m_dBaseHeight;
        h->regenOnLoad = dialog.m_bRegenOnLoad;
        h->reliefDisplayType = dialog.m_nDisplayType;
        h->meshSingle = dialog.m_bMeshWithBase;
        h->decimateCheck = dialog.m_bDecimate;
        h->decimateAspectRatio = dialog.m_fAspectRatio;
        h->decimateLimitingLength = dialog.m_fLimitingLength;
        h->decimateChordalDeviation = dialog.m_fChordalDeviation;
        return success;
    }
};
// The SDK registers a command when its object is constructed, so this one static instance makes
// the command known to the host.
CommandTestKestrovaOptions theOptionsCommand;

// The project made by optionsproject, null until that verb has fully succeeded. It is kept apart
// from the handler's current operation, so the colours probe does not depend on which operation is
// current.
Rop* optionsProject = nullptr;

// Writes straight to the handler, without the dialog. The verb is word 0, the member word 1 and
// the values start at word 2, hence the minimum of three words. A refusal returns false with the
// text in reason and changes no setting.
bool OptionsSet(const ScriptLine& line, std::wstring* reason)
{
    CKestrovaCmdHandler* h = CKestrovaCmdHandler::GetInstance();
    const std::size_t n = line.words.size();
    if (h == nullptr || n < 3) {
        *reason = L"optionsset <member> <value...>";
        return false;
    }
    const std::wstring& name = line.words[1];
    // Converts word k on demand, so values are parsed only after a member name has matched.
    // Integer members cut off the fraction: 1.9 is stored as 1.
    auto number = [&](std::size_t k) { return std::stod(line.words[k]); };
    if ((name == L"colorBase" || name == L"colorRelief") && n == 5) {
        // RGB keeps the low byte of each part, so parts belong in 0 to 255. Red is the lowest
        // byte: 255 128 0 becomes 0x000080FF.
        const COLORREF colour = RGB(static_cast<int>(number(2)), static_cast<int>(number(3)), static_cast<int>(number(4)));
        (name == L"colorBase" ? h->colorBase : h->colorRelief) = colour;
    } else if (name == L"baseZHeight") {
        h->baseZHeight = number(2);
    } else if (name == L"regenOnLoad") {
        h->regenOnLoad = static_cast<int>(number(2));
    } else if (name == L"reliefDisplayType") {
        h->reliefDisplayType = static_cast<int>(number(2));
    } else if (name == L"meshSingle") {
        h->meshSingle = static_cast<int>(number(2));
    } else if (name == L"decimateCheck") {
        h->decimateCheck = static_cast<int>(number(2));
    } else if (name == L"decimateAspectRatio") {
        h->decimateAspectRatio = static_cast<float>(number(2));
    } else if (name == L"decimateLimitingLength") {
        h->decimateLimitingLength = static_cast<float>(number(2));
    } else if (name == L"decimateChordalDeviation") {
        h->decimateChordalDeviation = static_cast<float>(number(2));
    } else {
        *reason = L"optionsset: unknown member " + name;
        return false;
    }
    return true;
}

bool OptionsProject(const ScriptLine& line, std::wstring* reason)
{
    CKestrovaCmdHandler* h = CKestrovaCmdHandler::GetInstance();
    // The last condition limits the verb to one project, as optionsProject can hold a single one.
    if (h == nullptr || h->opman == nullptr || line.words.size() < 3 || optionsProject != nullptr) {
        *reason = L"optionsproject <nx> <ny> <height...>, once";
        return false;
    }
    const int nx = std::stoi(line.words[1]), ny = std::stoi(line.words[2]);
    // Three values per node, for x, y, z or r, g, b: 3 by 2 nodes give 18 entries. The cast comes
    // first so that the product is computed in size_t rather than int.
    const std::size_t entries = 3 * static_cast<std::size_t>(nx) * ny;
    RopWorkspaceParams block{};
    block.meshVertices = new std::vector<double>(entries, 0.0);
    block.meshNormals = new std::vector<double>(entries, 0.0);
    block.meshColors = new std::vector<float>(entries, 0.0f);
    // Left empty: the project has vertices but no triangles.
    block.meshIndices = new std::vector<int32_t>();
    Rop* project = nullptr;
    if (Rop::Create(ROP_WORKSPACE, L"P", &block, nullptr, nullptr, nullptr, nullptr, &project) != 0) {
        *reason = L"optionsproject: no project";
        return false;
    }
    // Nodes sit on the box's edges, so n nodes span n - 1 cells: 3 by 2 nodes need a box of 2 by
    // 1. It is flat in z; the heights are written afterwards.
    const Box box{{0.0, 0.0, 0.0, nx - 1.0, ny - 1.0, 0.0}};
    if (GBUFFBuildExactRangeBuff(&box, Point3{0, 0, 0}, 0.002, 1.0, nx - 1.0, ny - 1.0, &project->grid) != 0) {
        *reason = L"optionsproject: no grid";
        return false;
    }
    // Heights start at word 3, after the verb and the two counts. For "optionsproject 2 2 5 7"
    // there are five words: nodes 0 and 1 get 5 and 7, nodes 2 and 3 get 0. Words beyond the last
    // node are ignored.
    for (int k = 0; k < project->grid->nnodes; ++k)
        project->grid->heights[k] =
            3 + static_cast<std::size_t>(k) < line.words.size() ? std::stof(line.words[3 + k]) : 0.0f;
    h->opman->AddOperation(project);
    h->SetCurrentOperation(project);
    // Set last, so an attempt that failed above leaves it null and the verb can be tried again.
    optionsProject = project;
    return true;
}

bool OptionsNoCurrent(const ScriptLine&, std::wstring*)
{
    // optionsProject is left alone, so optionsproject still refuses a second project after this.
    CKestrovaCmdHandler::GetInstance()->SetCurrentOperation(nullptr);
    return true;
}

bool OptionsProbe(const ScriptLine& line, std::wstring* reason)
{
    // Without a second word this is empty, matches no branch and ends in the usage message.
    const std::wstring what = line.words.size() >= 2 ? line.words[1] : L"";
    CKestrovaCmdHandler* h = CKestrovaCmdHandler::GetInstance();
    if (what == L"settings") {
        auto colour = [](COLORREF c) {
            return std::to_wstring(GetRValue(c)) + L" " + std::to_wstring(GetGValue(c)) + L" " +
                   std::to_wstring(GetBValue(c));
        };
        // These values come from the handler, not the dialog, so edits in an open dialog show here
        // only after OK has copied them back.
        RhinoApp().Print(L"setting: colorBase %ls\n", colour(h->colorBase).c_str());
        RhinoApp().Print(L"setting: colorRelief %ls\n", colour(h->colorRelief).c_str());
        RhinoApp().Print(L"setting: baseZHeight %g\n", h->baseZHeight);
        RhinoApp().Print(L"setting: regenOnLoad %d\n", h->regenOnLoad);
        RhinoApp().Print(L"setting: reliefDisplayType %d\n", h->reliefDisplayType);
        RhinoApp().Print(L"setting: meshSingle %d\n", h->meshSingle);
        RhinoApp().Print(L"setting: decimateCheck %d\n", h->decimateCheck);
        RhinoApp().Print(L"setting: decimateAspectRatio %g\n", h->decimateAspectRatio);
        RhinoApp().Print(L"setting: decimateLimitingLength %g\n", h->decimateLimitingLength);
        RhinoApp().Print(L"setting: decimateChordalDeviation %g\n", h->decimateChordalDeviation);
    } else if (what == L"colours") {
        if (optionsProject == nullptr) {
            *reason = L"optionsprobe colours: no project";
            return false;
        }
        const std::vector<float>& c = *optionsProject->workspace->meshColors;
        // The bound asks for a whole triple, so an empty vector prints nothing and leftover values
        // are skipped. With 6 values k stops after 1, since 3 * 2 + 2 is not below 6. Rounding is
        // to nearest: 0.5 becomes 127.5 and prints as 128.
        for (std::size_t k = 0; 3 * k + 2 < c.size(); ++k)
            RhinoApp().Print(L"colour: %d %d %d %d\n", static_cast<int>(k), static_cast<int>(std::lround(c[3 * k] * 255)),
                             static_cast<int>(std::lround(c[3 * k + 1] * 255)),
                             static_cast<int>(std::lround(c[3 * k + 2] * 255)));
    } else if (what == L"enabled" || what == L"text") {
        // IsWindow is false both for null, before the first dialog, and for a destroyed window.
        if (!::IsWindow(optionsWindow)) {
            *reason = L"optionsprobe: no options dialog";
            return false;
        }
        for (std::size_t k = 2; k < line.words.size(); ++k) {
            const int id = std::stoi(line.words[k]);
            HWND control = ::GetDlgItem(optionsWindow, id);
            if (what == L"enabled") {
                // An id with no control prints 0, the same as a disabled control.
                RhinoApp().Print(L"enabled: %d %d\n", id, control != nullptr && ::IsWindowEnabled(control) ? 1 : 0);
            } else {
                // Zeroed so that an id without a control prints an empty text. Longer texts are
                // cut to 63 characters plus the terminator.
                wchar_t text[64] = {};
                ::GetWindowTextW(control, text, 64);
                RhinoApp().Print(L"text: %d %ls\n", id, text);
            }
        }
    } else if (what == L"place") {
        if (!::IsWindow(optionsWindow)) {
            *reason = L"optionsprobe: no options dialog";
            return false;
        }
        // Screen coordinates, zeroed so that a failed query prints 0 0 rather than stray values.
        RECT dialog{}, main{}, browser{};
        ::GetWindowRect(optionsWindow, &dialog);
        ::GetWindowRect(AfxGetMainWnd()->GetSafeHwnd(), &main);
        CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find();
        CWnd* browserDialog = plugIn != nullptr ? plugIn->GetBrowserDlg() : nullptr;
        // GetWindowRect runs inside the condition, so browser is filled before its corner is read.
        // A missing plug-in, a missing dialog or a failed query each give "none".
        const std::wstring browserPlace = browserDialog != nullptr && ::GetWindowRect(browserDialog->GetSafeHwnd(), &browser)
                                              ? std::to_wstring(browser.left) + L" " + std::to_wstring(browser.top)
                                              : L"none";
        RhinoApp().Print(L"place: %d %d main %d %d browser %ls topmost %d\n", static_cast<int>(dialog.left),
                         static_cast<int>(dialog.top), static_cast<int>(main.left), static_cast<int>(main.top),
                         browserPlace.c_str(), (::GetWindowLongPtrW(optionsWindow, GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0);
    } else {
        *reason = L"optionsprobe settings|colours|enabled|text|place";
        return false;
    }
    return true;
}

// The constructor registers the verbs while static objects are initialised, so no other code has
// to call it.
struct OptionsVerbs {
    OptionsVerbs()
    {
        ScriptAddVerb(L"optionsset", OptionsSet, false);
        ScriptAddVerb(L"optionsproject", OptionsProject, false);
        ScriptAddVerb(L"optionsnocurrent", OptionsNoCurrent, false);
        // The one verb registered with true, as it has to answer while DoModal is running; the
        // verbs that change state pass false.
        ScriptAddVerb(L"optionsprobe", OptionsProbe, true);
    }
} theOptionsVerbs;

} // namespace
