/*
 * Turns an operation into the words that tell it and its project apart in messages. ProjectPlaceOf
 * walks the list once and gathers everything as text in a ProjectPlace; the functions after it
 * only put those texts into string resources, so they need neither the list nor the manager.
 * OperationsInWords does both steps for each operation it is given.
 */
#include "plugin/ProjectPlace.h"

#include <cwchar>
#include <iterator>

#include "kernel/foundation/ring.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/afx_module_state.h"
#include "project/ROpman.h"
#include "project/Rop.h"

namespace {

// "project %1 of %2, "%3"".
constexpr UINT IDS_PROJECT_IN_WORDS = 62672;
// ""%1" in %2": an operation and its project in words.
constexpr UINT IDS_OPERATION_IN_WORDS = 62676;

// The shortest text of a length or a count as the user typed it: 200, 25.4, 0.5.
std::wstring Number(double value)
{
    // %g keeps six significant digits and drops trailing zeros, so 1234567 would read 1.23457e+06.
    wchar_t text[32];
    std::swprintf(text, std::size(text), L"%g", value);
    return text;
}

// The bounded length stops at ROP_NAME_CHARS even when the name has no terminator within them.
std::wstring NameOf(const Rop& op) { return std::wstring(op.name, wcsnlen(op.name, ROP_NAME_CHARS)); }

} // namespace

ProjectPlace ProjectPlaceOf(const Rop& op, Ring* list, CROpman& manager)
{
    ProjectPlace named;
    named.operation = NameOf(op);
    const Rop* project = op.type == ROP_WORKSPACE ? &op : manager.FindProject(&op);
    // The place stays 0 when there is no list, no project, or the project is not in the list.
    int place = 0, projects = 0;
    if (list != nullptr)
        LSTForEachNode(list->head, [&](RNode* node) {
            const Rop* listed = RopFromNode(node);
            if (listed == nullptr || listed->type != ROP_WORKSPACE) return;
            ++projects;
            // Compared by address, since names may repeat: with three workspaces listed and the
            // second one matching, place stays 2 while projects goes on to 3.
            if (listed == project) place = projects;
        });
    named.place = std::to_wstring(place);
    named.projects = std::to_wstring(projects);
    if (project != nullptr) named.project = NameOf(*project);
    named.isProject = op.type == ROP_WORKSPACE;
    // A workspace without parameters leaves the text empty, as any other operation does.
    if (const RopWorkspaceParams* w = op.type == ROP_WORKSPACE ? op.workspace : nullptr) {
        const bool inches = w->unitIndex == 0;
        named.workspace = Number(w->length) + L" x " + Number(w->width) + (inches ? L" inches, " : L" mm, ") +
                          std::to_wstring(w->resolution) + (inches ? L" dots/inch" : L" dots/mm");
    }
    return named;
}

std::wstring ProjectInWords(const ProjectPlace& place)
{
    // The string is looked up in this module's resources, not the host's; the previous state
    // returns when the function ends.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const LPCWSTR values[] = {place.place.c_str(), place.projects.c_str(), place.project.c_str()};
    CString text;
    AfxFormatStrings(text, IDS_PROJECT_IN_WORDS, values, 3);
    return text.GetString();
}

std::wstring OperationInWords(const ProjectPlace& place)
{
    // A project whose name is empty ends here too, its place left out.
    if (place.project.empty()) return L"\"" + place.operation + L"\"";
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const std::wstring project = ProjectInWords(place);
    const LPCWSTR values[] = {place.operation.c_str(), project.c_str()};
    CString text;
    AfxFormatStrings(text, IDS_OPERATION_IN_WORDS, values, 2);
    return text.GetString();
}

std::wstring OperationsInWords(const std::vector<const Rop*>& ops, Ring* list, CROpman& manager)
{
    std::wstring text;
    for (const Rop* op : ops) {
        // Skipped before the separator is added, so a null leaves no stray "; ".
        if (op == nullptr) continue;
        if (!text.empty()) text += L"; ";
        text += OperationInWords(ProjectPlaceOf(*op, list, manager));
    }
    return text;
}

std::wstring PlaceText(const ProjectPlace& place, unsigned operationText, unsigned projectText)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CString text;
    if (place.isProject) {
        // The operation's name is not passed: for a project it equals the project's name.
        const LPCWSTR values[] = {place.place.c_str(), place.projects.c_str(), place.project.c_str(),
                                  place.workspace.c_str()};
        AfxFormatStrings(text, projectText, values, 4);
    } else {
        const LPCWSTR values[] = {place.operation.c_str(), place.place.c_str(), place.projects.c_str(),
                                  place.project.c_str()};
        AfxFormatStrings(text, operationText, values, 4);
    }
    return text.GetString();
}
