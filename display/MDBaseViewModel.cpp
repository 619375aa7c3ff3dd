// The drawing services of the view interface: model curves and surfaces by their display flags, the pieces of
// dimensions, tools and coordinate systems. Colours come from the document's display settings; lines and
// points go through the drawing primitives, mesh batches straight to OpenGL.

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "database/MDataBase.h"
#include "dimensions/DimensionStyle.h"
#include "display/HostDraw.h"
#include "display/MDBaseViewInterface.h"
#include "display/ToolShapeDraw.h"
#include "display/ViewState.h"
#include "display/viewdraw.h"
#include "display/viewhooks.h"
#include "framework/Csys.h"
#include "framework/KdrDoc.h"
#include "framework/Layer.h"
#include "kernel/curves/arc_stroke.h"
#include "kernel/foundation/triangle_query.h"
#include "kernel/mesh/mesh_draw.h"
#include "kernel/mesh/mesh_finalize.h"
#include "kernel/mesh/mesh_transform.h"
#include "kernel/shapes/tool.h"
#include "plugin/KestrovaCmdHandler.h"

bool MDBaseViewInterface::s_toolMarker = false;

namespace {

constexpr int kFlatShading = 32798;
constexpr int kSmoothShading = 32799;

// The primitives take bytes: a component above 255 is drawn with its low eight bits.
void SetColour(const ColorRGB* colour) { VIEWSetColor(colour->red & 0xFF, colour->green & 0xFF, colour->blue & 0xFF); }

// The lowest byte is red, then green, then blue: 0x00804020 gives red 32, green 64 and blue 128.
// Each component therefore lies in 0 to 255, which the subtractions from 255 below rely on.
ColorRGB Unpack(DWORD packed) { return {uint16_t(packed & 0xFF), uint16_t((packed >> 8) & 0xFF), uint16_t((packed >> 16) & 0xFF)}; }

void LightsOff()
{
    // With lighting on, OpenGL computes the colour from material and normals; off, lines and plain
    // fills come out in exactly the colour that was set.
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
}

void LightsOn()
{
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

// The mesh walkers' callbacks are the drawing primitives' mesh-vertex forms.
constexpr MeshEdgeCallback kLine = static_cast<void (*)(const MeshVertex*, const MeshVertex*)>(VIEWLineVertices);
// The cast picks the overload that takes mesh vertices and one normal for the whole triangle.
constexpr MeshTriangleCallback kFlat =
    static_cast<void (*)(const MeshVertex*, const MeshVertex*, const MeshVertex*, const Point3*)>(VIEWFlatTriangle);
// This overload takes a normal after each vertex, so the shading can vary across the triangle.
constexpr MeshShadedTriangleCallback kSmooth =
    static_cast<void (*)(const MeshVertex*, const Point3*, const MeshVertex*, const Point3*, const MeshVertex*,
                         const Point3*)>(VIEWSmoothTriangle);

// Every live triangle, by the shading style, inside an open GL_TRIANGLES batch.
void ShadedTriangles(const Mesh* mesh, int style)
{
    // A style equal to neither constant emits nothing, so the caller's batch stays empty and no
    // surface appears.
    if (style == kFlatShading)
        MESHDRAWForEachTriangle(mesh, kFlat);
    else if (style == kSmoothShading)
        MESHDRAWForEachShadedTriangle(mesh, kSmooth);
}

// Reads the vertex in place without a copy. This holds only while a MeshVertex begins with its
// coordinates laid out as in Point3.
const Point3* AsPoint(const MeshVertex* vertex) { return reinterpret_cast<const Point3*>(vertex); }

// The corner of the triangle that is not on the edge; null when every corner is.
const MeshVertex* ThirdVertex(const MeshTriangle* triangle, const MeshEdge* edge)
{
    // The corners start as null and are tested for null below, so a corner the query leaves unset
    // is skipped. Corners are compared with the edge's ends by address, not by position.
    MeshVertex* corners[3] = {nullptr, nullptr, nullptr};
    if (MESHGetTriangleVertices(triangle, corners) != 0) return nullptr;
    for (const MeshVertex* corner : corners)
        if (corner && corner != edge->vert0 && corner != edge->vert1) return corner;
    return nullptr;
}

double Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The current dimension style's two size factors multiplied; 1 without a database.
double DimensionScale()
{
    // Handler, database and style may each be missing, and the factor is then 1. A style with
    // scale 2 and text height 3.5 gives 7, which DrawStrokeText turns into a character scale of
    // 0.07.
    const CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    const MDataBase* base = handler ? handler->GetModelDataBase() : nullptr;
    const DimensionStyle* style = base ? base->GetCurrentDimensionStyle() : nullptr;
    return style ? style->m_scale * style->m_textHeight : 1.0;
}

// The cutter's profile: the stroked one for a cutter of type 0, else the exact one.
Trace* CutterProfile(const MTool* tool) { return tool->type == 0 ? tool->strokedProfile : tool->exactProfile; }

} // namespace

// ---- Colours ----

void MDBaseViewInterface::GetBackgroundColor(ColorRGB* colour)
{
    // The document is fetched again at each call, even when no colour is asked for, so the
    // settings read are those of the current instance and m_document is up to date afterwards.
    m_document = CKdrDoc::GetInstance();
    if (colour) *colour = Unpack(m_document->m_display.backgroundColor);
}

void MDBaseViewInterface::GetInverseBackgroundColor(ColorRGB* colour)
{
    if (!colour) return;
    ColorRGB background;
    // Goes through GetBackgroundColor, so m_document is bound again here too. A background
    // component of 200 becomes 55.
    GetBackgroundColor(&background);
    *colour = {uint16_t(255 - background.red), uint16_t(255 - background.green), uint16_t(255 - background.blue)};
}

void MDBaseViewInterface::GetDimensionColor(ColorRGB* colour)
{
    if (colour) *colour = {250, 150, 0};
}

void MDBaseViewInterface::GetHighlightSelectedColor(ColorRGB* colour)
{
    if (!colour) return;
    ColorRGB background;
    GetBackgroundColor(&background);
    // Brightens by a tenth, cuts to a whole number, holds at 255 and then inverts: 100 gives 110
    // and so 145, while 240 gives 264, held at 255, and so 0. Without the limit the subtraction
    // would go below zero and wrap in the unsigned type.
    const auto dim = [](uint16_t c) { return uint16_t(255 - std::min(255, int(1.1 * c))); };
    *colour = {dim(background.red), dim(background.green), dim(background.blue)};
}

void MDBaseViewInterface::GetPieceColor(ColorRGB* colour, int flags)
{
    if (!colour) return;
    const bool highlighted = (flags & 0x1000) != 0, selected = (flags & 0x2000) != 0;
    // Erasing outranks the other flags: 0x2080 gives the background, 0x2000 alone its inverse, and
    // 0x3000 the highlight-selected colour.
    if (flags & 0x80)
        GetBackgroundColor(colour);
    else if (!highlighted && !selected)
        GetDimensionColor(colour);
    else if (highlighted && selected)
        GetHighlightSelectedColor(colour);
    else
        GetInverseBackgroundColor(colour);
}

void MDBaseViewInterface::GetSurfaceColor(const ColorRGB* input, ColorRGB* output, int flags)
{
    if (!input || !output) return;
    // The work is done on a copy because input and output may be one record; the output is written
    // once, at the branch that decides the colour.
    ColorRGB kept = *input;
    if (flags & 0x80) {
        GetBackgroundColor(output);
        return;
    }
    const bool highlighted = (flags & 0x1000) != 0, selected = (flags & 0x2000) != 0;
    if (highlighted && selected)
        GetHighlightSelectedColor(&kept);
    else if (highlighted || selected)
        GetInverseBackgroundColor(&kept);
    // The lighter fill replaces even a highlight colour chosen just above. 0x400 rules it out
    // because DrawSurface tests that flag before 0x800 and then draws silhouettes, not a fill.
    // Without a view state the kept colour is used.
    if (!(flags & 0x400) && (flags & 0x800) && m_viewState &&
        (!m_viewState->IsShaded() || m_viewState->IsEdgesOverShading())) {
        // Filled triangles under drawn edges, or in a wire view: a shade lighter than the background. Held at
        // 255 so that a light background does not wrap round to a dark fill.
        ColorRGB background;
        GetBackgroundColor(&background);
        // A component of 240 gives 264 and is held at 255; unheld, SetColour would keep only its
        // low eight bits, which is 8.
        const auto lift = [](uint16_t c) { return uint16_t(std::min(255, int(1.1 * c))); };
        *output = {lift(background.red), lift(background.green), lift(background.blue)};
        return;
    }
    *output = kept;
}

// ---- Model objects ----

int MDBaseViewInterface::DrawCurve(const ElemArray* points, bool showStart, bool showDirection, const Point3* start,
                                   const Point3* middle, const Point3* tangent, ColorRGB* colour, int, int flags)
{
    m_document = CKdrDoc::GetInstance();
    if (!colour) return 0;
    // The colour is written back into the caller's record, so after the call it holds what was
    // drawn. Without these flags the caller's colour is used as it came.
    if (flags & 0x80)
        GetBackgroundColor(colour);
    else if (flags & (0x1000 | 0x2000))
        GetInverseBackgroundColor(colour);
    if (m_viewState) m_viewState->BeginCurve();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    SetColour(colour);
    const int count = points ? points->count : 0;
    // A list of one point has no segment to draw, so the point itself is drawn even when the start
    // was not asked for.
    if (showStart || count == 1) {
        // The start given by the caller comes first, then the first point of the list. With
        // neither, no point is drawn.
        const Point3* at = start ? start : count > 0 ? static_cast<const Point3*>(points->data) : nullptr;
        if (at) VIEWDrawPoint(at);
    }
    // The marker needs a place and a direction as well as a view state to draw it; if one is
    // missing it is left out and the rest of the curve is still drawn.
    if (showDirection && m_viewState && middle && tangent) {
        const double at[3] = {middle->x, middle->y, middle->z};
        const double along[3] = {tangent->x, tangent->y, tangent->z};
        m_viewState->DrawMarker(0, at, along, 20, 0);
    }
    if (count > 1) VIEWDrawPolyline(points);
    // Both states are switched on without looking at what they were, so a caller that works with
    // either one off must switch it off again after this call.
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    return 0;
}

bool MDBaseViewInterface::DrawSurface(const Mesh* mesh, ColorRGB* colour, int flags)
{
    m_document = CKdrDoc::GetInstance();
    if (!mesh || !colour) return false;
    // Input and output are the same record here, so every drawing below uses the resolved colour
    // and the caller gets it back.
    GetSurfaceColor(colour, colour, flags);
    // The order of these tests sets the priority when several flags are given: 0x80 fills in the
    // background colour whatever else is set, and 0xC00 draws silhouettes, not a fill. 0x2000 has
    // no branch of its own; it changes the colour and falls through to DrawMesh.
    if (flags & 0x80) {
        DrawMeshFilled(mesh, colour);
        return true;
    }
    if (flags & 0x400) {
        DrawMeshSilhouette(mesh, colour);
        return true;
    }
    if (flags & 0x800) {
        DrawMeshFilled(mesh, colour);
        return true;
    }
    if (flags & 0x1000) {
        DrawMeshOutline(mesh, colour);
        return true;
    }
    return DrawMesh(mesh, colour);
}

void MDBaseViewInterface::DrawSurfaceList(RNode* ring, ColorRGB* colour, int flags)
{
    if (!ring) return;
    RNode* node = ring;
    do {
        // The colour record is passed on from mesh to mesh. That does not shift the colour, since
        // GetSurfaceColor returns either its input unchanged or a colour worked out from the
        // background alone.
        if (node->data) DrawSurface(*static_cast<Mesh* const*>(node->data), colour, flags);
        // The ring ends on coming back to its first node; a null link ends it too, so an open
        // chain is also walked once.
        node = node->next;
    } while (node && node != ring);
}

void MDBaseViewInterface::DrawPointList(const ElemArray* points, ColorRGB* colour, int flags)
{
    m_document = CKdrDoc::GetInstance();
    if (!colour) return;
    if (flags & 0x80)
        GetBackgroundColor(colour);
    else if (flags & (0x1000 | 0x2000))
        GetInverseBackgroundColor(colour);
    // Unlike DrawCurve, this leaves lighting and depth test as the caller set them.
    SetColour(colour);
    VIEWDrawPolyline(points);
}

// The silhouette candidates of the mesh seen from the pick view, as line vertices into an open GL_LINES batch.
static void EmitSilhouette(const Mesh* mesh, const CViewState* state)
{
    // Runs between the caller's glBegin and glEnd, so it emits vertices in pairs and opens no
    // batch of its own.
    for (int i = 0; i < mesh->edgecount; ++i) {
        const MeshEdge& edge = mesh->edges[i];
        if (edge.flags & MESH_EDGE_DELETED) continue;
        if (!edge.tri0) continue;
        // An edge with one face is a boundary and is drawn from every direction, as is a feature
        // edge; neither needs the normals worked out below.
        if (!edge.tri1 || MESHIsFeatureEdge(&edge)) {
            VIEWLineVertices(edge.vert0, edge.vert1);
            continue;
        }
        const MeshVertex* thirdA = ThirdVertex(edge.tri0, &edge);
        const MeshVertex* thirdB = ThirdVertex(edge.tri1, &edge);
        if (!thirdA || !thirdB) continue;
        Point3 na{0, 0, 1}, nb{0, 0, 1};
        // The second triangle takes the edge in the opposite direction, so both normals point to
        // the same side of a surface that runs smoothly across it. With the edge from (0,0,0) to
        // (1,0,0) and third corners (0,1,0) and (0,-1,0), the two normals agree and do not oppose
        // each other.
        G3DTriangleNormal(AsPoint(edge.vert0), AsPoint(edge.vert1), AsPoint(thirdA), &na);
        G3DTriangleNormal(AsPoint(edge.vert1), AsPoint(edge.vert0), AsPoint(thirdB), &nb);
        const Point3 middle{(edge.vert0->x + edge.vert1->x) / 2, (edge.vert0->y + edge.vert1->y) / 2,
                            (edge.vert0->z + edge.vert1->z) / 2};
        // Without a view the mesh is seen from above.
        Point3 eye{0, 0, 1};
        if (state) state->GetEyeDirection(middle, &eye);
        // Equal signs mean that both faces turn towards the eye or both away, and the edge is left
        // out. Opposite signs give a negative product and draw it; the small positive limit also
        // takes in faces seen edge-on, where the product is about 0.
        if (Dot(eye, na) * Dot(eye, nb) <= 1e-6) VIEWLineVertices(edge.vert0, edge.vert1);
    }
}

bool MDBaseViewInterface::DrawMesh(const Mesh* mesh, const ColorRGB* colour)
{
    if (!mesh || !colour) return false;
    m_document = CKdrDoc::GetInstance();
    // Without a view state the mesh is drawn as a wire view, with its feature edges only.
    const bool shaded = m_viewState && m_viewState->IsShaded();
    SetColour(colour);
    LightsOff();
    glBegin(GL_LINES);
    if (shaded) {
        // In a shaded view the edges are optional, and the batch may stay empty; the surface
        // itself follows after the lights are on again.
        if (m_viewState->IsEdgesOverShading()) MESHDRAWForEachFeatureEdge(mesh, kLine);
    } else {
        if (m_viewState && m_viewState->IsAllEdges())
            MESHDRAWForEachEdge(mesh, kLine);
        else
            MESHDRAWForEachFeatureEdge(mesh, kLine);
        // Silhouettes come on top of the edges already emitted, in the same batch, so an edge may
        // be drawn twice in the same colour.
        if (m_viewState && m_viewState->IsExtraWire()) EmitSilhouette(mesh, PickState());
    }
    glEnd();
    LightsOn();
    if (shaded) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Moves the filled triangles slightly back in depth. Edges lie exactly on the faces, and
        // at equal depth the two would compete pixel by pixel.
        glPolygonOffset(1.0f, 1.0f);
        glBegin(GL_TRIANGLES);
        ShadedTriangles(mesh, m_document->m_display.shadingStyle);
        glEnd();
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // False means a wire view here, not a failure: the edges have been drawn all the same.
    return shaded;
}

void MDBaseViewInterface::DrawMeshFilled(const Mesh* mesh, const ColorRGB* colour)
{
    if (!mesh || !colour) return;
    m_document = CKdrDoc::GetInstance();
    SetColour(colour);
    // Only a shaded view lights the fill and follows the document's shading style. In a wire view,
    // or without a view state, the triangles get one plain colour.
    const bool shaded = m_viewState && m_viewState->IsShaded();
    if (shaded)
        LightsOn();
    else
        LightsOff();
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    glBegin(GL_TRIANGLES);
    if (shaded)
        ShadedTriangles(mesh, m_document->m_display.shadingStyle);
    else
        MESHDRAWForEachTriangle(mesh, kFlat);
    glEnd();
    glDisable(GL_POLYGON_OFFSET_FILL);
    // The lights are left on at the end in both cases, as the other mesh drawings leave them.
    if (!shaded) LightsOn();
}

void MDBaseViewInterface::DrawMeshOutline(const Mesh* mesh, const ColorRGB* colour)
{
    if (!mesh || !colour) return;
    SetColour(colour);
    LightsOff();
    glBegin(GL_LINES);
    // Feature edges only, whatever the view state says about all edges or extra wire, and
    // independent of the eye.
    MESHDRAWForEachFeatureEdge(mesh, kLine);
    glEnd();
    LightsOn();
}

void MDBaseViewInterface::DrawMeshSilhouette(const Mesh* mesh, const ColorRGB* colour)
{
    if (!mesh || !colour) return;
    SetColour(colour);
    LightsOff();
    glBegin(GL_LINES);
    // PickState supplies the view from which the eye direction is taken, so the lines depend on
    // the viewing direction and must be drawn anew when it changes.
    EmitSilhouette(mesh, PickState());
    glEnd();
    LightsOn();
}

void MDBaseViewInterface::GetSnapOptions(BYTE* showStart, BYTE* showDirection, double* tolerance)
{
    m_document = CKdrDoc::GetInstance();
    if (showStart) *showStart = m_document->m_display.showCurveStart ? 1 : 0;
    if (showDirection) *showDirection = m_document->m_display.showCurveDirection ? 1 : 0;
    if (tolerance) {
        *tolerance = 0.1;
        // 0.1 stands when there is no view state; otherwise the value is handed to the view state,
        // which can replace it. The caller should use what comes back and not assume 0.1.
        if (m_viewState) m_viewState->GetPickTolerance(tolerance);
    }
}

CLayer* MDBaseViewInterface::GetCurrentLayer()
{
    m_document = CKdrDoc::GetInstance();
    CLayerList* layers = m_document->GetLayerList();
    return layers ? layers->GetCurrentLayer() : nullptr;
}

void MDBaseViewInterface::FlushViewState()
{
    if (m_viewState) m_viewState->Flush();
}

void MDBaseViewInterface::DisableDepthTest() { glDisable(GL_DEPTH_TEST); }

void MDBaseViewInterface::EnableDepthTest() { glEnable(GL_DEPTH_TEST); }

// ---- Dimension pieces ----

namespace {

// Colour set and the raw state off around one piece; on again, whatever it was before, after it.
template <typename Draw>
void DrawPiece(MDBaseViewInterface& view, ColorRGB* colour, int flags, Draw draw)
{
    // Stands in when the caller passes no colour record, so null is allowed for the colour. A
    // record that is passed receives the colour drawn.
    ColorRGB local{};
    ColorRGB* record = colour ? colour : &local;
    view.GetPieceColor(record, flags);
    SetColour(record);
    glDisable(GL_DEPTH_TEST);
    LightsOff();
    // No batch is open at this point, so each piece opens and closes its own, and it must leave
    // the lights and the depth test alone.
    draw();
    glFlush();
    LightsOn();
    glEnable(GL_DEPTH_TEST);
}

// Both faces of the triangle: with the normal, then with its negation.
void BothFaces(const Point3 triangle[3], const Point3* normal)
{
    // A missing normal counts as +z. The caller's normal is copied and never written.
    const Point3 front = normal ? *normal : Point3{0, 0, 1};
    const Point3 back{-front.x, -front.y, -front.z};
    glBegin(GL_TRIANGLES);
    VIEWFlatTriangle(&triangle[0], &triangle[1], &triangle[2], &front);
    // The corners keep their order; only the normal is turned over.
    VIEWFlatTriangle(&triangle[0], &triangle[1], &triangle[2], &back);
    glEnd();
}

// The three-point arc, or the circle through the points, tessellated and handed to the polyline primitive.
void StrokedArc(const Point3 points[3], double tolerance, bool circle)
{
    // The stroke belongs to this function: once created, it is freed whether or not the
    // tessellation succeeded. If it cannot be created, nothing is drawn.
    ElemArray* stroke = nullptr;
    if (ARRCreate(sizeof(Point3), 50, 50, &stroke) != 0) return;
    const int status = circle ? ARCTessellateCircle(tolerance, &points[0], &points[1], &points[2], stroke)
                              : ARCTessellate(tolerance, &points[0], &points[1], &points[2], stroke);
    // A failed tessellation or a single point draws nothing, and the caller is not told.
    if (status == 0 && stroke->count > 1) VIEWDrawPolyline(stroke);
    ARRFree(stroke);
}

} // namespace

void MDBaseViewInterface::DrawArrowHead(const Point3 triangle[3], const Point3* normal, ColorRGB* colour, int,
                                        int flags)
{
    m_document = CKdrDoc::GetInstance();
    // The return comes before DrawPiece, so without a triangle the caller's colour record stays
    // untouched and no GL state changes. The other pieces with required points follow the same
    // rule.
    if (!triangle) return;
    DrawPiece(*this, colour, flags, [&] {
        VIEWDrawLine(&triangle[0], &triangle[1]);
        VIEWDrawLine(&triangle[1], &triangle[2]);
        VIEWDrawLine(&triangle[2], &triangle[0]);
        BothFaces(triangle, normal);
    });
}

void MDBaseViewInterface::DrawFilledTriangle(const Point3 triangle[3], const Point3* normal, ColorRGB* colour, int,
                                             int flags)
{
    m_document = CKdrDoc::GetInstance();
    if (!triangle) return;
    DrawPiece(*this, colour, flags, [&] { BothFaces(triangle, normal); });
}

void MDBaseViewInterface::DrawSegment(const Point3* p0, const Point3* p1, ColorRGB* colour, int, int flags)
{
    m_document = CKdrDoc::GetInstance();
    if (!p0 || !p1) return;
    DrawPiece(*this, colour, flags, [&] { VIEWDrawLine(p0, p1); });
}

void MDBaseViewInterface::DrawPoint(const Point3* p, ColorRGB* colour, int, int flags)
{
    m_document = CKdrDoc::GetInstance();
    if (!p) return;
    DrawPiece(*this, colour, flags, [&] { VIEWDrawPoint(p); });
}

void MDBaseViewInterface::DrawAngleArc(const Point3 points[3], ColorRGB* colour, int, int flags, double tolerance)
{
    m_document = CKdrDoc::GetInstance();
    if (!points) return;
    // False asks for the arc that the three points describe, while DrawArc passes true and gets
    // the whole circle through them.
    DrawPiece(*this, colour, flags, [&] { StrokedArc(points, tolerance, false); });
}

void MDBaseViewInterface::DrawArc(const Point3 points[3], ColorRGB* colour, int, int flags, double tolerance)
{
    m_document = CKdrDoc::GetInstance();
    if (!points) return;
    DrawPiece(*this, colour, flags, [&] { StrokedArc(points, tolerance, true); });
}

void MDBaseViewInterface::DrawPolyline(const ElemArray* points, ColorRGB* colour, int, int flags)
{
    m_document = CKdrDoc::GetInstance();
    DrawPiece(*this, colour, flags, [&] { VIEWDrawPolyline(points); });
}

void MDBaseViewInterface::DrawLabelText(CString text, const Point3* anchor, const Csys*, ColorRGB* colour, int flags)
{
    m_document = CKdrDoc::GetInstance();
    DrawPiece(*this, colour, flags, [&] {
        // Without a view state no text appears, but DrawPiece has still written the colour and
        // switched the state.
        if (!m_viewState) return;
        m_viewState->SetTextMode(1);
        // The hook takes at most 127 units and the terminator; a longer text is cut.
        wchar_t buffer[128];
        // A text of 200 units is cut to 127, copied to places 0 to 126, and the terminator goes to
        // place 127, the last of the buffer.
        const int length = std::min(text.GetLength(), 127);
        const wchar_t* source = static_cast<const wchar_t*>(text);
        std::copy(source, source + length, buffer);
        buffer[length] = 0;
        // Without an anchor the text is placed at the origin.
        const double at[3] = {anchor ? anchor->x : 0.0, anchor ? anchor->y : 0.0, anchor ? anchor->z : 0.0};
        m_viewState->DrawText(m_viewState->textStyle, at, buffer);
    });
}

void MDBaseViewInterface::DrawStrokeText(CString text, const Point3* anchor, const Point3* xAxis,
                                         const Point3* yAxis, const Point3* zAxis, ColorRGB* colour, int flags)
{
    m_document = CKdrDoc::GetInstance();
    if (!anchor || !xAxis || !yAxis || !zAxis) return;
    DrawPiece(*this, colour, flags, [&] {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        // The look-at from (0, 0, 20) towards the origin with y up is a move by 20 along -z.
        glTranslated(0.0, 0.0, -20.0);
        glPushMatrix();
        // Undoes the move above, so the two cancel and the text ends up placed by the anchor and
        // the axes alone.
        glTranslated(0.0, 0.0, 20.0);
        glTranslated(anchor->x, anchor->y, anchor->z);
        // OpenGL reads the matrix column by column, so each axis fills one column. As the last
        // transformation given is applied first, a character point is turned into the axes and
        // then moved: (1, 0) lands at the anchor plus xAxis.
        const GLdouble axes[16] = {xAxis->x, xAxis->y, xAxis->z, 0, yAxis->x, yAxis->y, yAxis->z, 0,
                                   zAxis->x, zAxis->y, zAxis->z, 0, 0,        0,        0,        1};
        glMultMatrixd(axes);
        DrawStrokeCharacters(0.0, 0.0, static_cast<const wchar_t*>(text), 0.01 * DimensionScale());
        glPopMatrix();
        // The second pop matches the first push. Each push needs its pop, or the host's matrix
        // would stay changed for whatever is drawn next.
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    });
}

void MDBaseViewInterface::DrawValueLabel(CString text, const Point3* anchor, const Point3* xAxis,
                                         const Point3* yAxis, const Point3* zAxis, ColorRGB* colour)
{
    if (m_viewState) m_viewState->BeginText();
    // 0x2000 alone makes GetPieceColor choose the inverse background. The text brackets surround
    // this call even when a missing anchor or axis makes it draw nothing.
    DrawStrokeText(text, anchor, xAxis, yAxis, zAxis, colour, 0x2000);
    if (m_viewState) {
        m_viewState->EndText();
        m_viewState->Flush();
    }
}

// ---- Tools and coordinate systems ----

namespace {

// The tool point marked in the inverse background colour when the marker switch is on.
void ToolMarker(MDBaseViewInterface& view, const Point3* point, bool glColour)
{
    if (!MDBaseViewInterface::s_toolMarker || !point) return;
    ColorRGB inverse;
    view.GetInverseBackgroundColor(&inverse);
    // The two ways of setting the colour differ in range: glColor3d takes 0 to 1, so 51 becomes
    // 0.2, while the primitives take the byte itself.
    if (glColour)
        glColor3d(inverse.red / 255.0, inverse.green / 255.0, inverse.blue / 255.0);
    else
        SetColour(&inverse);
    VIEWDrawPoint(point);
}

} // namespace

void MDBaseViewInterface::DrawToolWire(const MTool* tool, const Point3* point, const Point3* axis, const Csys* frame)
{
    m_document = CKdrDoc::GetInstance();
    const KdrDisplaySettings& display = m_document->m_display;
    // Mode 3 returns before the marker as well, so a hidden tool leaves no point behind even with
    // the marker switch on.
    if (!tool || !point || display.toolDisplayMode == 3) return;
    const ColorRGB cutter = Unpack(display.toolColors[0]), flute = Unpack(display.toolColors[1]);
    GLDRAWToolShape(0, CutterProfile(tool), point, axis, frame, &cutter, &flute, 20);
    ToolMarker(*this, point, false);
}

void MDBaseViewInterface::DrawTool(const MTool* tool, const Point3* point, const Point3* axis, const Csys* frame)
{
    m_document = CKdrDoc::GetInstance();
    const KdrDisplaySettings& display = m_document->m_display;
    if (!tool || !point || display.toolDisplayMode == 3) return;
    const ColorRGB cutter = Unpack(display.toolColors[0]), flute = Unpack(display.toolColors[1]);
    // The depth test is switched on for all modes and stays on after the return.
    glEnable(GL_DEPTH_TEST);
    const int mode = display.toolDisplayMode;
    if (mode == 0 || mode == 2) {
        LightsOn();
        if (mode == 2) {
            // Every other pixel, shifted row by row: the shaded cutter shows what lies behind it.
            static const GLubyte rows[4] = {0xEE, 0x55, 0xAA, 0x55};
            GLubyte pattern[128];
            // OpenGL takes a pattern of 32 rows of 32 bits, which is 4 bytes a row and 128 in all.
            // The four row values repeat down it: row 5 fills bytes 20 to 23 with rows[1].
            for (int row = 0; row < 32; ++row) std::fill_n(pattern + 4 * row, 4, rows[row % 4]);
            glEnable(GL_POLYGON_STIPPLE);
            glPolygonStipple(pattern);
        }
        GLDRAWToolShape(1, CutterProfile(tool), point, axis, frame, &cutter, &flute, 20);
        // The stipple is global GL state; left on, it would also break up the polygons drawn after
        // the tool.
        if (mode == 2) glDisable(GL_POLYGON_STIPPLE);
    } else {
        // Mode 1 comes here, and so does any value other than 0, 2 and 3.
        GLDRAWToolShape(0, CutterProfile(tool), point, axis, frame, &cutter, &flute, 20);
    }
    ToolMarker(*this, point, true);
}

void MDBaseViewInterface::DrawCoordinateSystems()
{
    m_document = CKdrDoc::GetInstance();
    const CCsysList* list = m_document->m_display.csysList;
    if (!list) return;
    // Entry 0 is the world system, which the views show anyway.
    for (int index = 1; index < list->GetSize(); ++index) {
        // Entries switched off are passed over singly, so the indices keep matching the list's
        // colours and frames. A list with the world system alone never enters the loop.
        if (!list->IsDisplayOn(index)) continue;
        ColorRGB colour{};
        list->GetColor(index, colour);
        const Csys* frame = list->GetFrame(index);
        // An entry without a frame draws nothing and does not stop the others.
        if (frame) VIEWDrawFrameAxes(0, colour.red & 0xFF, colour.green & 0xFF, colour.blue & 0xFF, frame, 40);
    }
}
