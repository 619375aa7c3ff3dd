/*
 * Ties a draw callback to its host view and to three application singletons, and answers small
 * requests made around drawing. The default constructor and RefreshContext fetch the same three
 * singletons, while the two-argument constructor takes its document and view state as given and
 * leaves the services null. The highlight brackets only pass on to the view state and do nothing
 * without one.
 */
#include "display/MDBaseViewInterface.h"

#include "display/ViewState.h"
#include "framework/AppServices.h"
#include "framework/KdrDoc.h"
#include "framework/PlugInEnvironment.h"
#include "platform/rhino/CRhinoView.h"

namespace {

// Type flags in the order they are tested, with the string ids of their names.
struct TypeName {
    int flag;
    UINT id;
};
constexpr TypeName typeNames[] = {
    {0x20, 62562},  // point
    {0x100, 62564}, // arc
    {0x200, 62565}, // circle
    {0x40, 62563},  // line
    {0x80, 62567},  // polyline
    {0x8, 62566},   // any other curve
    {0x400, 62568}, // a dimension's arrow head
    {0x10, 62181},  // surface or mesh
};

} // namespace

// ---- CTarnwickDrawCallback ----

CTarnwickDrawCallback::CTarnwickDrawCallback() : m_view(nullptr), m_viewSerialNumber(0) {}

CTarnwickDrawCallback::~CTarnwickDrawCallback() = default;

void CTarnwickDrawCallback::DrawPassOne(CRhinoViewport&, CRhinoDoc&) {}

void CTarnwickDrawCallback::DrawPassTwo(CRhinoViewport&, CRhinoDoc&) {}

void CTarnwickDrawCallback::DrawPassThree(CRhinoViewport&, CRhinoDoc&) {}

void CTarnwickDrawCallback::SpareHookA(void*) {}

void CTarnwickDrawCallback::DrawGridShaded(GBuff*) {}

void CTarnwickDrawCallback::SpareHookB(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {}

// ---- MDBaseViewInterface ----

MDBaseViewInterface::MDBaseViewInterface(CKdrDoc* document, CViewState* viewState)
    : m_viewState(viewState), m_document(document), m_appServices(nullptr)
{
}

MDBaseViewInterface::MDBaseViewInterface()
    : m_viewState(CViewState::GetInstance()), m_document(CKdrDoc::GetInstance()),
      m_appServices(CAppServices::GetInstance())
{
}

MDBaseViewInterface::~MDBaseViewInterface() = default;

void MDBaseViewInterface::SetView(CRhinoView* view)
{
    m_view = view;
    // Pointer and number change together: a null view resets the number to 0, so the number of a
    // former view never stays behind.
    m_viewSerialNumber = view != nullptr ? view->RuntimeSerialNumber() : 0;
}

int MDBaseViewInterface::RefreshContext()
{
    // Replaces whatever the constructor or SetViewState stored, so a document or view state chosen
    // by the caller does not survive this call.
    m_viewState = CViewState::GetInstance();
    m_document = CKdrDoc::GetInstance();
    m_appServices = CAppServices::GetInstance();
    return 0;
}

void MDBaseViewInterface::DrawPassOne(CRhinoViewport&, CRhinoDoc&)
{
    CPlugInEnvironment::GetInstance()->UpdateViewCallbacks();
}

void MDBaseViewInterface::GetObjectTypeName(CString& text, int flags)
{
    text.Empty();
    for (const TypeName& entry : typeNames) {
        // The first entry that matches wins, so the table order decides: flags 0x48 load 62563,
        // the line's name, because 0x40 stands before 0x8.
        if ((flags & entry.flag) == 0) continue;
        // A failed load leaves the text empty and still ends the search; no later flag is tried.
        if (!text.LoadString(entry.id)) text.Empty();
        return;
    }
}

void MDBaseViewInterface::BeginHighlight()
{
    if (m_viewState) m_viewState->BeginHighlight();
}

void MDBaseViewInterface::EndHighlight()
{
    if (m_viewState) m_viewState->EndHighlight();
}

void MDBaseViewInterface::BeginUnhighlight()
{
    if (m_viewState) m_viewState->BeginUnhighlight();
}

void MDBaseViewInterface::EndUnhighlight()
{
    if (m_viewState) m_viewState->EndUnhighlight();
}
