#pragma once
// The per-view draw callback and the view interface of model objects.
//
// CTarnwickDrawCallback is the plug-in's draw callback on one host view: it
// holds the view (not owned) and introduces three slots of its own; its
// drawing passes draw nothing. MDBaseViewInterface draws the current
// operation into its view, adds the references to the view state, the
// document and the application services, and carries the services through
// which model objects are named and drawn: the type name of a model object
// comes from the string table by its type flags and needs no instance.

#include <cstdint>

#include "kernel/curves/trace.h"
#include "platform/mfc/CString.h"
#include "platform/rhino/CRhinoDrawCallback.h"

class CAppServices;
class CKdrDoc;
class CRhinoView;
class CViewState;
class CurveIntersectionPair;
struct GBuff;
struct SnapResult;

class CTarnwickDrawCallback : public CRhinoDrawCallback {
public:
    // No view yet.
    CTarnwickDrawCallback();
    ~CTarnwickDrawCallback() override;

    // ---- Host slots: nothing is drawn ----
    void DrawPassOne(CRhinoViewport& vp, CRhinoDoc& doc) override;
    void DrawPassTwo(CRhinoViewport& vp, CRhinoDoc& doc) override;
    void DrawPassThree(CRhinoViewport& vp, CRhinoDoc& doc) override;

    // ---- Slots of its own: each does nothing here ----
    virtual void SpareHookA(void* value);
    virtual void DrawGridShaded(GBuff* grid);
    virtual void SpareHookB(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f);

    // The host view the callback draws into; null until set.
    CRhinoView* GetView() const { return m_view; }
    // That view's serial number, 0 until set: how the callback manager finds the view, and finds it gone.
    unsigned int GetViewSerialNumber() const { return m_viewSerialNumber; }

protected:
    CRhinoView* m_view;               // not owned
    unsigned int m_viewSerialNumber;  // of m_view; 0 with none
};

class MDBaseViewInterface : public CTarnwickDrawCallback {
public:
    // The per-view form: bound to the view state, the document and the application services.
    MDBaseViewInterface();
    // An interface bound to the given document and view state (either may be null); no application services.
    MDBaseViewInterface(CKdrDoc* document, CViewState* viewState);
    ~MDBaseViewInterface() override;

    // Stores the host view (and its serial number).
    void SetView(CRhinoView* view);
    // Binds the three singletons again; 0.
    int RefreshContext();

    // ---- Host slots ----
    // The cube of half-size 2 about the origin in the shaded modes (2 and 3), joined in every mode with the box
    // of what DrawPassTwo would draw now (the project's mesh, the operation's grid or its traces): the host
    // clips to it and zooms to it, so the fixed cube alone would cut a taller relief.
    ON_BoundingBox BoundingBox(CRhinoViewport& vp, CRhinoDoc& doc) override;
    // Before the objects: views opened since the last scan get their callbacks.
    void DrawPassOne(CRhinoViewport& vp, CRhinoDoc& doc) override;
    // The current operation, in this callback's own view only and only while the browser shows: with OpenGL
    // in shaded mode (lit, coloured by vertex), through the host viewport in the other modes.
    void DrawPassTwo(CRhinoViewport& vp, CRhinoDoc& doc) override;
    // The overlay, when the document asks for it; own view only.
    void DrawPassThree(CRhinoViewport& vp, CRhinoDoc& doc) override;
    // Shaded OpenGL strips of the grid, one per pair of neighbouring rows.
    void DrawGridShaded(GBuff* grid) override;

    // ---- Slots of its own ----
    // Binds the singletons again and sets the fixed material with colour tracking.
    virtual void SetupMaterials();
    virtual void SpareHookC(intptr_t value);
    virtual void SpareHookD();
    virtual void SpareHookE();
    // The grid's lattice in the model database's layer colour through the drawing primitives: every edge
    // between neighbouring nodes once.
    virtual void DrawGridWire(GBuff* grid);
    // The command handler's current operation: a tracing's traces in red; any other operation's project mesh
    // (OpenGL) or the operation's own grid as a lattice (host viewport).
    virtual void DrawCurrentOperation(bool useOpenGL);
    // Nothing is overlaid here.
    virtual void DrawOverlay();

    // Each trace of the list in opaque red as its chain of segments, arcs and circles tessellated within the
    // chord tolerance: through the drawing primitives, or as GL_LINES. An empty trace, or a node without one,
    // is passed over.
    static void DrawTraceList(TraceList list);
    static void DrawTraceListGL(TraceList list);
    // Stores the database's view state.
    void SetViewState(CViewState* viewState) { m_viewState = viewState; }

    // The display name of a model-object kind, from the string table by the first of its type flags found
    // in the order point (0x20), arc (0x100), circle (0x200), line (0x40), polyline (0x80), curve (0x8),
    // arrow (0x400), surface (0x10); empty when none is set or the string table lacks the text.
    static void GetObjectTypeName(CString& text, int flags);

    // Bracket the redraw of one highlighted or un-highlighted object: forwarded to the view state's hooks.
    void BeginHighlight();
    void EndHighlight();
    void BeginUnhighlight();
    void EndUnhighlight();

    // The snap at a crossing record: both sides' curves must exist, be live and not hidden; then the first
    // side's point, its distance from the pick as the view state measures it, and kind 16. False, the
    // result untouched, otherwise and without a view state.
    bool MapObjectPair(int spare, const void* pick, const CurveIntersectionPair* pair, SnapResult* result) const;

    CViewState* m_viewState;     // not owned; may be null
    CKdrDoc* m_document;         // not owned; may be null
    CAppServices* m_appServices; // not owned; null when not bound
};
