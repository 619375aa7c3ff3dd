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
#include "kernel/foundation/array.h"
#include "kernel/foundation/colour.h"
#include "kernel/mesh/mesh.h"
#include "platform/mfc/CString.h"
#include "platform/rhino/CRhinoDrawCallback.h"

class CAppServices;
class CLayer;
class CKdrDoc;
class CRhinoView;
class CViewState;
class CurveIntersectionPair;
struct GBuff;
struct MTool;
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
    // of what DrawPassTwo would draw now (the project's mesh, the project's grid or a tracing's traces): the host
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
    // between neighbouring nodes once. In this callback's own view while it redraws, the edges are drawn at once
    // from arrays OpenGL holds (display/DisplayMeshBuffers.h) in the state the host's lines take.
    virtual void DrawGridWire(GBuff* grid);
    // The command handler's current operation: a tracing's traces in red; for any other operation its project,
    // every operation of it combined: the project's mesh (OpenGL) or the project's grid as a lattice (host
    // viewport).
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

    // ---- Drawing of model objects (each binds the document again first; raw GL state switched off is
    // switched on again on return) ----
    // A tessellated curve: the start point when asked for or when the list holds one point, the direction
    // marker when asked for, the polyline of a longer list. The colour becomes the background colour with
    // 0x80, the inverse background with 0x1000 or 0x2000. 0.
    int DrawCurve(const ElemArray* points, bool showStart, bool showDirection, const Point3* start,
                  const Point3* middle, const Point3* tangent, ColorRGB* colour, int spare, int flags);
    // A mesh by its flags: erased or filled (0x80, 0x800), silhouettes (0x400), outline (0x1000), the mesh
    // drawing (0x2000 or none). The colour record is written with the colour drawn. Whether the view state is
    // shaded for the mesh drawing; true for the other forms; false without a mesh.
    bool DrawSurface(const Mesh* mesh, ColorRGB* colour, int flags);
    // The mesh drawings behind DrawSurface, each in the given colour.
    bool DrawMesh(const Mesh* mesh, const ColorRGB* colour);
    void DrawMeshFilled(const Mesh* mesh, const ColorRGB* colour);
    void DrawMeshOutline(const Mesh* mesh, const ColorRGB* colour);
    // Boundary edges, feature edges and the edges where one face turns towards the eye and the other away.
    void DrawMeshSilhouette(const Mesh* mesh, const ColorRGB* colour);
    // Each mesh of the ring (nodes holding a Mesh pointer) drawn as DrawSurface with the flags.
    void DrawSurfaceList(RNode* ring, ColorRGB* colour, int flags);
    // The point list as a polyline in the curve colour of the flags.
    void DrawPointList(const ElemArray* points, ColorRGB* colour, int flags);
    // The document's curve switches (show start, show direction; 1 on) and the tolerance 0.1.
    void GetSnapOptions(BYTE* showStart, BYTE* showDirection, double* tolerance);
    // The document's current layer; null without a layer list.
    CLayer* GetCurrentLayer();
    void FlushViewState();
    static void DisableDepthTest();
    static void EnableDepthTest();

    // ---- Colours ----
    void GetBackgroundColor(ColorRGB* colour);
    void GetInverseBackgroundColor(ColorRGB* colour);
    static void GetDimensionColor(ColorRGB* colour);
    // 255 - min(255, trunc(1.1 c)) per background component.
    void GetHighlightSelectedColor(ColorRGB* colour);
    // Background with 0x80; dimension colour with neither 0x1000 nor 0x2000; highlight-selected with both;
    // inverse background with one.
    void GetPieceColor(ColorRGB* colour, int flags);
    // The surface colour of the flags (input and output may be the same record); 1.1 times the background is
    // held at 255.
    void GetSurfaceColor(const ColorRGB* input, ColorRGB* output, int flags);

    // ---- Dimension pieces: colour by GetPieceColor, drawn unlit without depth test, then flushed ----
    // The outline, then the triangle filled on both sides (the normal and its negation); the caller's normal
    // is not changed.
    void DrawArrowHead(const Point3 triangle[3], const Point3* normal, ColorRGB* colour, int spare, int flags);
    // The triangle filled on both sides without the outline.
    void DrawFilledTriangle(const Point3 triangle[3], const Point3* normal, ColorRGB* colour, int spare, int flags);
    void DrawSegment(const Point3* p0, const Point3* p1, ColorRGB* colour, int spare, int flags);
    void DrawPoint(const Point3* p, ColorRGB* colour, int spare, int flags);
    // The arc through the three points (the full circle through them) tessellated within the tolerance.
    void DrawAngleArc(const Point3 points[3], ColorRGB* colour, int spare, int flags, double tolerance);
    void DrawArc(const Point3 points[3], ColorRGB* colour, int spare, int flags, double tolerance);
    void DrawPolyline(const ElemArray* points, ColorRGB* colour, int spare, int flags);
    // The text (at most 127 UTF-16 units of it) handed to the view state's text hook in text mode 1.
    void DrawLabelText(CString text, const Point3* anchor, const Csys* frame, ColorRGB* colour, int flags);
    // Stroke characters in the plane of the axes at the anchor, sized by the current dimension style.
    void DrawStrokeText(CString text, const Point3* anchor, const Point3* xAxis, const Point3* yAxis,
                        const Point3* zAxis, ColorRGB* colour, int flags);
    // A value label as selected stroke text between the view state's text brackets.
    void DrawValueLabel(CString text, const Point3* anchor, const Point3* xAxis, const Point3* yAxis,
                        const Point3* zAxis, ColorRGB* colour);

    // ---- Tools and coordinate systems ----
    // The cutter at the point along the axis in the frame, as outlines (DrawToolWire) or by the document's tool
    // display mode (0 shaded, 1 outlines, 2 stippled shading, 3 nothing).
    void DrawToolWire(const MTool* tool, const Point3* point, const Point3* axis, const Csys* frame);
    void DrawTool(const MTool* tool, const Point3* point, const Point3* axis, const Csys* frame);
    // Every displayed coordinate system of the document's list but the world system, as axis arrows.
    void DrawCoordinateSystems();
    // Whether the tool drawings also mark the tool point; off at start.
    static bool s_toolMarker;

    // ---- Picking, region tests and snaps (measured in this interface's view, or the active view when it
    // has none; see CViewState) ----
    bool PickCurve(const ElemArray* points, const void* pick, double* distance);
    bool PickSurface(const Mesh* mesh, const void* pick, double* distance);
    bool CurveInRegion(Trace* region, Trace* curve);
    bool SurfaceInRegion(Trace* region, const Mesh* mesh);
    bool SnapCurve(int modes, const void* pick, Trace* curve, SnapResult* result);
    bool SnapCurveIntersection(void* object, int modes, const void* pick, Trace* first, Trace* second,
                               SnapResult* result);
    bool SnapMeshVertex(int spare, int windowX, int windowY, const Mesh* mesh, SnapResult* result);
    bool HitTestArc(int kind, const Point3* p1, const Point3* p2, const Point3* p3, int spare, const void* pick,
                    double* distance);
    bool HitTestPoints(int kind, Point3* p1, Point3* p2, Point3* p3, int spare, Trace* region);
    bool HitTestPolygon(int kind, const ElemArray* points, const void* pick, double* distance);
    bool HitTestPointList(int spare, ElemArray* points, Trace* region);

    CViewState* m_viewState;     // not owned; may be null
    CKdrDoc* m_document;         // not owned; may be null
    CAppServices* m_appServices; // not owned; null when not bound

protected:
    // The view state with this interface's view (the active view when it has none) as its pick view; null
    // without a view state.
    CViewState* PickState() const;

private:
    // The grid's lattice from OpenGL's arrays when the host target is this view, drawing; false otherwise (or when
    // OpenGL takes no buffer), nothing drawn.
    bool DrawLatticeInView(const GBuff& grid);
};
