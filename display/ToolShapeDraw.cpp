#include "display/ToolShapeDraw.h"

#include <GL/gl.h>

#include <cmath>
#include <initializer_list>

#include "display/viewdraw.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/triangle_query.h"
#include "kernel/foundation/vector.h"
#include "kernel/shapes/tool_profile.h"

namespace {

constexpr int kDefaultSectors = 20;
constexpr double kFullTurn = 6.283185307179586;

// The two copies of the profile that bound one sector. Each drawing thread has its own pair, so that
// cutters drawn on several threads at once never share a copy; the pair is freed when its thread ends.
struct ScratchCopies {
    Trace* copy[2] = {nullptr, nullptr};
    ~ScratchCopies()
    {
        LSTDestroy(&copy[0]);
        LSTDestroy(&copy[1]);
    }
    // Makes the traces on first use, else empties them; KRT_OK or the status of making one.
    int ready()
    {
        for (Trace*& trace : copy) {
            const int status = trace ? LSTClear(trace) : LSTCreate(sizeof(TracePt), &trace);
            if (status != KRT_OK) return status;
        }
        return KRT_OK;
    }
    void empty()
    {
        LSTClear(copy[0]);
        LSTClear(copy[1]);
    }
};

thread_local ScratchCopies scratch;

void setColour(const ColorRGB* colour)
{
    // The primitives take bytes: a channel above 255 draws with its low eight bits.
    VIEWSetColor(static_cast<unsigned char>(colour->red), static_cast<unsigned char>(colour->green),
                 static_cast<unsigned char>(colour->blue));
}

// A vector given in the frame's axes, in world coordinates (no origin).
Point3 inFrame(const Matrix3& axes, const Point3& v)
{
    return pm::addScaled(pm::addScaled(pm::scale(pm::row(axes, 0), v.x), pm::row(axes, 1), v.y), pm::row(axes, 2),
                         v.z);
}

// The angle's turn about z (clockwise seen from +z), cosine c and sine s.
Point3 turned(const Point3& v, double c, double s) { return {v.x * c + v.y * s, -v.x * s + v.y * c, v.z}; }

// Appends the profile turned by `angle` and placed in the frame to `copy`.
int appendTurnedCopy(Trace* profile, const Csys& place, double angle, Trace* copy)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return LSTForEachNodeWhileOk(profile->head, [&](RNode* node) {
        TracePt pt = *TRACEPointOf(node);
        pt.pos = pm::add(place.origin, inFrame(place.axes, turned(pt.pos, c, s)));
        pt.normal = inFrame(place.axes, turned(pt.normal, c, s));
        return LSTAppend(copy, &pt);
    });
}

// One lit triangle: each corner's normal is its direction vector, turned to the side of the winding normal.
void emitTriangle(const TracePt* p0, const TracePt* p1, const TracePt* p2)
{
    Point3 winding{0.0, 0.0, 0.0};
    G3DTriangleNormal(&p0->pos, &p1->pos, &p2->pos, &winding);
    for (const TracePt* corner : {p0, p1, p2}) {
        Point3 normal = corner->normal;
        if (pm::dot(normal, winding) < 0.0) normal = pm::scale(normal, -1.0);
        glNormal3dv(&normal.x);
        glVertex3dv(&corner->pos.x);
    }
}

bool marked(const TracePt* pt) { return (pt->flags & TOOLPT_FLUTE_END) != 0; }

// Calls fn(i, previous A, previous B, A[i], B[i]) for i from 1 while both copies have a point i.
template <typename Fn>
void forEachSegment(Trace* copyA, Trace* copyB, Fn fn)
{
    RNode* nodeA = copyA->head;
    RNode* nodeB = copyB->head;
    if (!nodeA || !nodeB) return;
    for (int i = 1;; ++i) {
        RNode* const prevA = nodeA;
        RNode* const prevB = nodeB;
        nodeA = nodeA->next;
        nodeB = nodeB->next;
        if (nodeA == copyA->head || nodeB == copyB->head) return;
        fn(i, TRACEPointOf(prevA), TRACEPointOf(prevB), TRACEPointOf(nodeA), TRACEPointOf(nodeB));
    }
}

} // namespace

int GLDRAWToolShape(int shaded, Trace* profile, const Point3* position, const Point3* axis, const Csys* frame,
                    const ColorRGB* colourA, const ColorRGB* colourB, int sectors)
{
    if (!profile) return KRT_OK;
    if (!position || !colourA || !colourB) return KRT_ERR_ARG;
    const int n = sectors >= 2 ? sectors : kDefaultSectors;
    const double step = kFullTurn / n;

    Csys place{*position, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
    if (frame) place.axes = frame->axes;
    Matrix3 axisFrame;
    if (axis && FRAMEFromZ(axis, &axisFrame) == KRT_OK) XFMMultiply(&axisFrame, &place.axes, &place.axes);

    int status = scratch.ready();
    if (status != KRT_OK) return status;
    Trace* const copyA = scratch.copy[0];
    Trace* const copyB = scratch.copy[1];
    for (int i = 0; i < n; ++i) {
        status = appendTurnedCopy(profile, place, i * step, copyA);
        if (status == KRT_OK) status = appendTurnedCopy(profile, place, (i + 1) * step, copyB);
        if (status != KRT_OK) {
            // Only the first sector can get here: later ones reuse its nodes.
            scratch.empty();
            return status;
        }
        if (shaded)
            GLDRAWProfileStripShaded(colourA, colourB, copyA, copyB);
        else
            GLDRAWProfileStripWire(colourA, colourB, copyA, copyB);
        scratch.empty();
    }
    return KRT_OK;
}

void GLDRAWProfileStripShaded(const ColorRGB* colourA, const ColorRGB* colourB, Trace* copyA, Trace* copyB)
{
    if (!colourA || !colourB || !copyA || !copyB) return;
    setColour(colourB);
    glBegin(GL_TRIANGLES);
    int lastMarked = -1;
    bool switched = false;
    forEachSegment(copyA, copyB, [&](int i, const TracePt* prevA, const TracePt* prevB, const TracePt* a,
                                     const TracePt* b) {
        if (marked(a)) lastMarked = i;
        if (!switched && lastMarked >= 0 && i == lastMarked + 1) {
            glEnd();
            setColour(colourA);
            glBegin(GL_TRIANGLES);
            switched = true;
        }
        emitTriangle(prevA, prevB, b);
        emitTriangle(prevA, b, a);
    });
    glEnd();
}

void GLDRAWProfileStripWire(const ColorRGB* colourA, const ColorRGB* colourB, Trace* copyA, Trace* copyB)
{
    if (!colourA || !colourB || !copyA || !copyB) return;
    setColour(colourB);
    bool switched = false;
    forEachSegment(copyA, copyB, [&](int i, const TracePt*, const TracePt* prevB, const TracePt* a,
                                     const TracePt* b) {
        if (!switched && marked(b)) {
            setColour(colourA);
            switched = true;
        }
        if (i == 1) VIEWDrawLine(&a->pos, &b->pos);
        VIEWDrawLine(&prevB->pos, &b->pos);
        if (i > 1 && marked(a)) VIEWDrawLine(&a->pos, &b->pos);
    });
}

int GLDRAWToolScratchPoints()
{
    int points = 0;
    for (Trace* trace : scratch.copy)
        if (trace) points += LSTCount(trace);
    return points;
}
