#pragma once
// The one view state of the process: the display switches that the model and
// mesh drawing read, the replies that picking and snapping ask for, the hooks
// that text and highlight drawing call, and a window camera that nothing
// drives. In this system the replies are fixed: the pick tolerance is 0.1,
// the pick distances are -1, the pick frame is the world frame and the hooks
// do nothing. Used only on the host's interface thread.

#include "display/ViewCamera.h"
#include "kernel/foundation/types.h"

class CRhinoView;

class CViewState : public CViewCamera {
public:
    // The instance, created on the first call; it lives until ReleaseInstance. Binders keep a plain pointer.
    static CViewState* GetInstance();
    // Deletes the instance when there is one; the next GetInstance makes a fresh one with the defaults.
    static void ReleaseInstance();

    CViewState();
    ~CViewState() = default;
    CViewState(const CViewState&) = delete;
    CViewState& operator=(const CViewState&) = delete;

    // ---- Display switches ----
    // Meshes drawn as lit triangles; 0: as wire edges.
    int IsShaded() const { return shaded; }
    // In the wire display every mesh edge; 0: the feature edges only.
    int IsAllEdges() const { return allEdges; }
    // In the shaded display the feature edges over the triangles.
    int IsEdgesOverShading() const { return edgesOverShading; }
    // In the wire display the silhouette edges as well.
    int IsExtraWire() const { return extraWire; }

    // ---- Picking ----
    // Writes the pick tolerance, 0.1, and returns the address given.
    double* GetPickTolerance(double* tolerance) const;
    // Window distance in pixels between the points (the same point twice for a point): -1, nothing written.
    int PickDistance(const double* first, const double* second, const void* pickContext, void* result) const;
    // Whether the segment is hit: -1, nothing written.
    int PickSegmentHit(const double* first, const double* second, const void* pickContext, void* result) const;
    // Distance to the triangle: -1, nothing written.
    double PickTriangleDistance(const void* triangle, const void* pickContext, int* hit) const;
    // The frame the region tests work in: the world frame.
    void GetPickFrame(Csys* frame) const;

    // ---- Highlight and text hooks (nothing is drawn through them) ----
    void BeginHighlight() {}
    void EndHighlight() {}
    void BeginUnhighlight() {}
    void EndUnhighlight() {}
    void SetTextMode(int) {}
    void BeginText() {}
    void EndText() {}
    void Flush() {}
    void DrawMarker(int, const double* /*point*/, const double* /*direction*/, int /*size*/, int) {}
    void DrawText(int /*style*/, int /*kind*/, const wchar_t* /*text*/) {}

    // ---- Host views ----
    // The host's active view, or null.
    CRhinoView* GetActiveView() const;
    // The number of standard and page views of the active document; 0 without one.
    int GetViewCount() const;
    // The view at the index in that list; null for an index outside it.
    CRhinoView* GetView(int index) const;

    int shaded;
    int allEdges;
    int edgesOverShading;
    int extraWire;
    // Handed to DrawText by the label drawing; nothing sets it.
    int textStyle = 0;
};
