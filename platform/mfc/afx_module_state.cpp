/*
 * Keeps one static module state for the host and one for the plug-in, with a per-thread pointer
 * that selects the current one. Resource lookups go through that pointer, so their result depends
 * on the calling thread and on the AFX_MAINTAIN_STATE2 scopes open on it. The two states
 * themselves are shared between threads.
 */
#include "platform/mfc/afx_module_state.h"

#include <initializer_list>

#include "resources/string_table.h"

namespace {

// The framework's own strings: the messages of its data exchange and its idle prompt.
const ResourceString frameworkStrings[] = {
    {57345, L"Ready"},
    {61712, L"Enter an integer."},
    {61713, L"Enter a number."},
    {61714, L"Enter an integer between %1 and %2."},
    {61715, L"Enter a number between %1 and %2."},
    {61716, L"Enter no more than %1 characters."},
    {61717, L"Choose a button."},
    {61718, L"Enter an integer between 0 and 255."},
    {61719, L"Enter a positive integer."},
    {61720, L"Enter a positive integer between %1 and %2."},
};
// The count comes from the array's size, so adding a string needs no change here.
const ResourceModule frameworkModule{frameworkStrings,
                                     static_cast<int>(sizeof(frameworkStrings) / sizeof(frameworkStrings[0]))};

AFX_MODULE_STATE appState{nullptr, KestrovaResources(), nullptr, nullptr};
AFX_MODULE_STATE pluginState{KestrovaResources(), KestrovaResources(), nullptr, nullptr};
// Null stands for `appState`. Each thread starts with null, so a thread started inside a managed
// scope doesn't inherit that scope's state.
thread_local AFX_MODULE_STATE* current = nullptr;

} // namespace

AFX_MODULE_STATE* AfxGetAppModuleState() { return &appState; }

AFX_MODULE_STATE* AfxGetStaticModuleState() { return &pluginState; }

AFX_MODULE_STATE* AfxGetModuleState() { return current != nullptr ? current : &appState; }

// `m_previous` takes the old pointer before the body replaces it, so nested scopes unwind
// correctly when destroyed in reverse order on the same thread.
AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : m_previous(current) { current = state; }

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { current = m_previous; }

HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }

// Writes into the state object itself, so the new handle outlasts the enclosing
// AFX_MAINTAIN_STATE2 scope.
void AfxSetResourceHandle(HINSTANCE module) { AfxGetModuleState()->m_hCurrentResourceHandle = module; }

HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }

HINSTANCE AfxFindResourceHandleForString(UINT id)
{
    for (HINSTANCE module : {AfxGetResourceHandle(), appState.m_hCurrentResourceHandle})
        if (FindResourceString(module, id) != nullptr) return module;
    return nullptr;
}

LPCWSTR AfxFindString(UINT id)
{
    // Framework strings come last, so a module defining 57345 replaces "Ready". For an id only the
    // framework has, the handle lookup gives null although this function returns text.
    if (HINSTANCE module = AfxFindResourceHandleForString(id)) return FindResourceString(module, id);
    return FindResourceString(&frameworkModule, id);
}

const DialogTemplate* AfxFindDialogTemplate(UINT id)
{
    if (const DialogTemplate* found = FindResourceDialog(AfxGetResourceHandle(), id)) return found;
    return FindResourceDialog(appState.m_hCurrentResourceHandle, id);
}

const ResourceBitmap* AfxFindResourceBitmap(UINT id)
{
    if (const ResourceBitmap* found = FindResourceBitmap(AfxGetResourceHandle(), id)) return found;
    return FindResourceBitmap(appState.m_hCurrentResourceHandle, id);
}

HINSTANCE AfxFindResourceHandleForMenu(UINT id)
{
    for (HINSTANCE module : {AfxGetResourceHandle(), appState.m_hCurrentResourceHandle})
        if (FindResourceMenu(module, id) != nullptr) return module;
    return nullptr;
}

const ResourceToolBar* AfxFindResourceToolBar(UINT id)
{
    if (const ResourceToolBar* found = FindResourceToolBar(AfxGetResourceHandle(), id)) return found;
    return FindResourceToolBar(appState.m_hCurrentResourceHandle, id);
}
