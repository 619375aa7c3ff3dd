// The drawing passes of the per-view callback: the project of the command handler's current operation (a
// tracing's own curves) drawn into the callback's own view.

#include <GL/gl.h>

#include <cmath>

#include <algorithm>
#include <mutex>
#include <vector>

#include "database/MDataBase.h"
#include "display/DisplayMeshBuffers.h"
#include "display/HostDraw.h"
#include "display/MDBaseViewInterface.h"
#include "display/viewdraw.h"
#include "framework/AppServices.h"
#include "framework/KdrDoc.h"
#include "framework/PlugInEnvironment.h"
#include "display/ViewState.h"
#include "kernel/curves/arc_stroke.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/heightgrid/gbuff.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/rhino/CRhinoViewport.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "project/ROpman.h"
#include "project/Rop.h"

namespace {

// The half-size of the cube the shaded modes always report.
constexpr double kShadedHalfSize = 2.0;

bool IsShaded(ON::display_mode mode) { return mode == ON::shaded_display || mode == ON::renderpreview_display; }

// The points of a trace as one chain: lines as they are, arcs and circles tessellated within the chord tolerance.
void TraceChain(Trace* trace, std::vector<Point3>& chain)
{
    chain.clear();
    double tol = 0.01;
    TOLGet(TOL_ARC, &tol);
    ElemArray* stroke = nullptr;
    RNode* cursor = nullptr;
    TraceEle ele;
    while (TRACENextElement(trace, &cursor, &ele) == 1) {
        const auto add = [&chain](const Point3& p) { chain.push_back(p); };
        if (ele.kind == TELE_LINE) {
            if (chain.empty()) add(ele.pts[0]->pos);
            add(ele.pts[1]->pos);
            continue;
        }
        if (ele.kind != TELE_ARC && ele.kind != TELE_CIRCLE) continue;
        if (stroke == nullptr && ARRCreate(sizeof(Point3), 100, 100, &stroke) != 0) break;
        const int status = ele.kind == TELE_ARC
                               ? ARCTessellate(tol, &ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos, stroke)
                               : ARCTessellateCircle(tol, &ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos, stroke);
        const Point3* points = static_cast<const Point3*>(stroke->data);
        if (status != 0 || stroke->count < 2) {
            // A shape that cannot be tessellated still shows as its points joined.
            if (chain.empty()) add(ele.pts[0]->pos);
            const int last = ele.kind == TELE_ARC ? 2 : 3;
            for (int k = 1; k <= last; ++k) add(ele.pts[k]->pos);
            continue;
        }
        for (int k = chain.empty() ? 0 : 1; k < stroke->count; ++k) add(points[k]);
    }
    ARRFree(stroke);
}

// Calls `segment` for each segment of every trace of the list; traces without points are passed over.
template <typename Segment>
void ForEachTraceSegment(TraceList list, Segment segment)
{
    if (list == nullptr) return;
    std::vector<Point3> chain;
    TraceNode* node = list;
    do {
        if (node->trace != nullptr && node->trace->head != nullptr) {
            TraceChain(node->trace, chain);
            for (size_t k = 1; k < chain.size(); ++k) segment(chain[k - 1], chain[k]);
        }
        node = node->next;
    } while (node != nullptr && node != list);
}

// Grows the box by the trace list's drawn points.
void AddTraces(TraceList list, ON_BoundingBox& box)
{
    ForEachTraceSegment(list, [&box](const Point3& a, const Point3& b) {
        box.Set(ON_3dPoint(a.x, a.y, a.z), true);
        box.Set(ON_3dPoint(b.x, b.y, b.z), true);
    });
}

// Grows the box by the grid's nodes.
void AddGrid(const GBuff* grid, ON_BoundingBox& box)
{
    if (grid == nullptr || grid->heights == nullptr || grid->nx <= 0 || grid->ny <= 0) return;
    float low = grid->heights[0], high = grid->heights[0];
    for (int k = 1; k < grid->nx * grid->ny; ++k) {
        low = std::min(low, grid->heights[k]);
        high = std::max(high, grid->heights[k]);
    }
    box.Set(ON_3dPoint(grid->range[0], grid->range[2], low), true);
    box.Set(ON_3dPoint(grid->range[0] + (grid->nx - 1) * grid->dx, grid->range[2] + (grid->ny - 1) * grid->dy, high),
            true);
}

Point3 GridNode(const GBuff* grid, int i, int j)
{
    return {grid->range[0] + i * grid->dx, grid->range[2] + j * grid->dy, grid->heights[i * grid->ny + j]};
}

// The current operation and its project; false without a handler or a single current operation.
bool CurrentOperation(Rop*& op, Rop*& project)
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    op = handler != nullptr ? handler->GetCurrentOperation() : nullptr;
    if (op == nullptr) return false;
    project = op->type == ROP_WORKSPACE ? op : (handler->opman != nullptr ? handler->opman->FindProject(op) : nullptr);
    return true;
}

// The project's mesh arrays when they are all there, with normals and colours for each vertex. Whether its
// indices stay within the vertices is checked once, as they are sent to OpenGL (display/DisplayMeshBuffers.h).
bool MeshShown(const RopWorkspaceParams* w)
{
    if (w == nullptr || w->meshVertices == nullptr || w->meshIndices == nullptr || w->meshNormals == nullptr ||
        w->meshColors == nullptr || w->meshNormals->empty())
        return false;
    const size_t vertices = w->meshVertices->size() / 3;
    return w->meshNormals->size() >= vertices * 3 && w->meshColors->size() >= vertices * 3;
}

void SetMaterial()
{
    const GLfloat ambient[] = {0.3f, 0.3f, 0.3f, 0.2f}, specular[] = {1, 1, 1, 1};
    const GLfloat diffuse[] = {0.3f, 0.3f, 0.3f, 1}, emission[] = {0, 0, 0, 1};
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 128);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
}

bool OwnView(const CRhinoViewport& vp, const CRhinoView* view) { return view != nullptr && vp.ParentView() == view; }

bool BrowserShown()
{
    // Asked through Find: drawing must not bring the plug-in object into a library that has one of its own.
    CKestrovaPlugIn* plugin = CKestrovaPlugIn::Find();
    return plugin != nullptr && plugin->IsControlBarVisible(plugin->m_browserBar);
}

} // namespace

ON_BoundingBox MDBaseViewInterface::BoundingBox(CRhinoViewport& vp, CRhinoDoc&)
{
    ON_BoundingBox box;
    if (IsShaded(vp.DisplayMode()) && kShadedHalfSize > 1e-12)
        box = ON_BoundingBox(ON_3dPoint(-kShadedHalfSize, -kShadedHalfSize, -kShadedHalfSize),
                             ON_3dPoint(kShadedHalfSize, kShadedHalfSize, kShadedHalfSize));
    Rop *op = nullptr, *project = nullptr;
    if (!CurrentOperation(op, project)) return box;
    if (op->type == ROP_RASTER_TO_VECTOR) {
        AddTraces(op->traces, box);
    } else if (IsShaded(vp.DisplayMode())) {
        CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
        std::unique_lock<std::recursive_mutex> lock(handler->opman->DisplayArraysLock(), std::try_to_lock);
        if (project != nullptr && lock.owns_lock() && MeshShown(project->workspace)) {
            const std::vector<double>& v = *project->workspace->meshVertices;
            // Each view asks at every redraw: the corners in one walk, the box grown once.
            if (v.size() >= 3) {
                double low[3] = {v[0], v[1], v[2]}, high[3] = {v[0], v[1], v[2]};
                for (size_t k = 3; k + 2 < v.size(); k += 3)
                    for (int c = 0; c < 3; ++c) {
                        low[c] = std::min(low[c], v[k + c]);
                        high[c] = std::max(high[c], v[k + c]);
                    }
                box.Set(ON_3dPoint(low[0], low[1], low[2]), true);
                box.Set(ON_3dPoint(high[0], high[1], high[2]), true);
            }
        }
    } else if (project != nullptr) {
        AddGrid(project->grid, box);
    }
    return box;
}

void MDBaseViewInterface::DrawPassTwo(CRhinoViewport& vp, CRhinoDoc&)
{
    if (!OwnView(vp, m_view)) return;
    // What OpenGL holds for a project or a grid that is gone goes now, while a view's context is current.
    if (CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance(); handler != nullptr && handler->opman)
        CDisplayMeshBuffers::Instance().ForgetUnlisted(handler->opman->operations);
    if (!BrowserShown()) return;
    m_document = CKdrDoc::GetInstance();
    if (vp.DisplayMode() == ON::shaded_display) {
        VIEWUseOpenGL();
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        const bool colourMaterial = glIsEnabled(GL_COLOR_MATERIAL) == GL_TRUE;
        glShadeModel(GL_SMOOTH);
        SetMaterial();
        if (!colourMaterial) glEnable(GL_COLOR_MATERIAL);
        DrawCurrentOperation(true);
        if (!colourMaterial) glDisable(GL_COLOR_MATERIAL);
        glFlush();
        glPopAttrib();
        return;
    }
    const ON_Color previous = vp.SetDrawColor(ON_Color(255, 0, 0));
    VIEWSetTargetViewport(&vp);
    VIEWUseHostViewport();
    DrawCurrentOperation(false);
    VIEWSetTargetViewport(nullptr);
    vp.SetDrawColor(previous);
}

void MDBaseViewInterface::DrawPassThree(CRhinoViewport& vp, CRhinoDoc&)
{
    if (!OwnView(vp, m_view)) return;
    VIEWSetTargetViewport(&vp);
    VIEWUseHostViewport();
    DrawOverlay();
    VIEWSetTargetViewport(nullptr);
}

void MDBaseViewInterface::DrawCurrentOperation(bool useOpenGL)
{
    Rop *op = nullptr, *project = nullptr;
    if (!CurrentOperation(op, project)) return;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (op->type == ROP_RASTER_TO_VECTOR) {
        if (op->traces == nullptr) return;
        if (!useOpenGL) {
            DrawTraceList(op->traces);
            return;
        }
        glDisable(GL_LIGHTING);
        DrawTraceListGL(op->traces);
        glEnable(GL_LIGHTING);
        return;
    }
    // Whichever of its operations is current, the views show the project: its grid with every operation combined.
    if (!useOpenGL) {
        if (project != nullptr && project->grid != nullptr) DrawGridWire(project->grid);
        return;
    }
    // The project mesh's triangles turn counter-clockwise seen from above (the grid's mesh faces up): those are
    // the fronts, so the relief shows from above and back faces are culled.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glEnable(GL_LIGHTING);
    if (project == nullptr) return;
    // The worker that regenerates the project rewrites these arrays: while it holds them, this pass draws no mesh
    // and asks for another redraw, never waiting for the worker.
    CROpman* opman = CKestrovaCmdHandler::GetInstance()->opman;
    std::unique_lock<std::recursive_mutex> lock(opman->DisplayArraysLock(), std::try_to_lock);
    if (!lock.owns_lock()) {
        if (m_view != nullptr) m_view->Invalidate();
        return;
    }
    // From the copy OpenGL holds, sent again only when an array changed.
    if (project->workspace != nullptr) CDisplayMeshBuffers::Instance().DrawTriangles(*project->workspace);
}

void MDBaseViewInterface::DrawGridWire(GBuff* grid)
{
    const ColorRGB16 colour = CKestrovaCmdHandler::GetInstance()->GetModelDataBase() != nullptr
                                  ? CKestrovaCmdHandler::GetInstance()->GetModelDataBase()->m_layerColor
                                  : ColorRGB16{0, 0, 0};
    const auto channel = [](unsigned short value) { return static_cast<unsigned char>(std::min<int>(value, 255)); };
    VIEWSetColor(channel(colour.red), channel(colour.green), channel(colour.blue));
    if (grid == nullptr || grid->heights == nullptr || grid->nx <= 0 || grid->ny <= 0) return;
    // In this view's own redraw the lattice is drawn from arrays OpenGL holds; elsewhere edge by edge.
    if (DrawLatticeInView(*grid)) return;
    const int nx = grid->nx, ny = grid->ny;
    const auto line = [grid](int i0, int j0, int i1, int j1) {
        const Point3 a = GridNode(grid, i0, j0), b = GridNode(grid, i1, j1);
        VIEWDrawLine(&a, &b);
    };
    for (int i = 0; i + 1 < nx; ++i) {
        for (int j = 0; j + 1 < ny; ++j) {
            line(i, j, i, j + 1);
            line(i, j, i + 1, j);
        }
        line(i, ny - 1, i + 1, ny - 1);
    }
    for (int j = 0; j + 1 < ny; ++j) line(nx - 1, j, nx - 1, j + 1);
}

bool MDBaseViewInterface::DrawLatticeInView(const GBuff& grid)
{
    CRhinoViewport* viewport = VIEWTargetViewport();
    if (viewport == nullptr || !viewport->IsDrawing() || !OwnView(*viewport, m_view)) return false;
    Rop *op = nullptr, *project = nullptr;
    CurrentOperation(op, project);
    // The mesh's positions serve when the worker is not rewriting them; the grid's own otherwise.
    CROpman* opman = CKestrovaCmdHandler::GetInstance()->opman;
    std::unique_lock<std::recursive_mutex> lock(opman->DisplayArraysLock(), std::try_to_lock);
    const RopWorkspaceParams* mesh = lock.owns_lock() && project != nullptr ? project->workspace : nullptr;
    // The state the host's own lines take: its draw colour, unlit.
    const ON_Color colour = viewport->DrawColor();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glColor3ub(GLubyte(colour.Red()), GLubyte(colour.Green()), GLubyte(colour.Blue()));
    const bool drawn =
        CDisplayMeshBuffers::Instance().DrawLattice(grid, mesh, project != nullptr ? project->grid : nullptr);
    glPopAttrib();
    return drawn;
}

void MDBaseViewInterface::DrawTraceList(TraceList list)
{
    VIEWSetColor(255, 0, 0);
    ForEachTraceSegment(list, [](const Point3& a, const Point3& b) { VIEWDrawLine(&a, &b); });
}

void MDBaseViewInterface::DrawTraceListGL(TraceList list)
{
    glColor4d(1, 0, 0, 1);
    glBegin(GL_LINES);
    ForEachTraceSegment(list, [](const Point3& a, const Point3& b) {
        glVertex3d(a.x, a.y, a.z);
        glVertex3d(b.x, b.y, b.z);
    });
    glEnd();
}

void MDBaseViewInterface::DrawGridShaded(GBuff* grid)
{
    if (grid == nullptr || grid->heights == nullptr || grid->nx < 2 || grid->ny < 2) return;
    const auto unit = [](const Point3& from, const Point3& to) {
        Point3 d{to.x - from.x, to.y - from.y, to.z - from.z};
        const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (length > 0) d = {d.x / length, d.y / length, d.z / length};
        return d;
    };
    const auto normal = [&unit](const Point3& a0, const Point3& a1, const Point3& b0, const Point3& b1) {
        const Point3 u = unit(a0, a1), v = unit(b0, b1);
        Point3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (length > 0) n = {n.x / length, n.y / length, n.z / length};
        glNormal3d(n.x, n.y, n.z);
    };
    for (int j = 0; j + 1 < grid->ny; ++j) {
        glBegin(GL_TRIANGLE_STRIP);
        Point3 up = GridNode(grid, 0, j + 1), down = GridNode(grid, 0, j);
        glVertex3d(up.x, up.y, up.z);
        glVertex3d(down.x, down.y, down.z);
        for (int i = 1; i < grid->nx; ++i) {
            const Point3 nodeUp = GridNode(grid, i, j + 1), node = GridNode(grid, i, j);
            const Point3 prevUp = GridNode(grid, i - 1, j + 1), prev = GridNode(grid, i - 1, j);
            normal(node, prevUp, nodeUp, prevUp);
            glVertex3d(nodeUp.x, nodeUp.y, nodeUp.z);
            normal(node, prev, prevUp, prev);
            glVertex3d(node.x, node.y, node.z);
        }
        glEnd();
    }
}

void MDBaseViewInterface::SetupMaterials()
{
    RefreshContext();
    SetMaterial();
    glEnable(GL_COLOR_MATERIAL);
}

void MDBaseViewInterface::SpareHookC(intptr_t) {}

void MDBaseViewInterface::SpareHookD() {}

void MDBaseViewInterface::SpareHookE() {}

void MDBaseViewInterface::DrawOverlay() {}
