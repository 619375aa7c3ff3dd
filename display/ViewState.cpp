#include "display/ViewState.h"

#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"

namespace {

CViewState* instance = nullptr;

} // namespace

CViewState* CViewState::GetInstance()
{
    if (!instance) instance = new CViewState;
    return instance;
}

void CViewState::ReleaseInstance()
{
    delete instance;
    instance = nullptr;
}

CViewState::CViewState() : shaded(1), allEdges(1), edgesOverShading(1), extraWire(0) {}

double* CViewState::GetPickTolerance(double* tolerance) const
{
    if (tolerance) *tolerance = 0.1;
    return tolerance;
}

int CViewState::PickDistance(const double*, const double*, const void*, void*) const { return -1; }

int CViewState::PickSegmentHit(const double*, const double*, const void*, void*) const { return -1; }

double CViewState::PickTriangleDistance(const void*, const void*, int*) const { return -1.0; }

void CViewState::GetPickFrame(Csys* frame) const
{
    if (!frame) return;
    *frame = Csys{{0, 0, 0}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
}

CRhinoView* CViewState::GetActiveView() const { return RhinoApp().ActiveView(); }

namespace {

// The views of the active document, standard and page views alike.
int activeDocumentViews(ON_SimpleArray<CRhinoView*>& views)
{
    const CRhinoDoc* doc = RhinoApp().ActiveDoc();
    return doc ? doc->GetViewList(views, true, true) : 0;
}

} // namespace

int CViewState::GetViewCount() const
{
    ON_SimpleArray<CRhinoView*> views;
    activeDocumentViews(views);
    return views.Count();
}

CRhinoView* CViewState::GetView(int index) const
{
    ON_SimpleArray<CRhinoView*> views;
    activeDocumentViews(views);
    return index >= 0 && index < views.Count() ? views[index] : nullptr;
}
