#pragma once
// The one view state of the process: the display switches that the model and
// mesh drawing read, the replies that picking and snapping ask for, the hooks
// that text and highlight drawing call, and a window camera that nothing
// drives. Picking measures in the pixels of one host view, the pick view that
// the view interface hands over before each pick, region test or snap: points
// go through that view's world-to-screen transform and are compared with the
// pick point of a PickContext. Without a context the replies are -1 (nothing
// measured); without a pick view, or for a point behind a perspective camera,
// nothing is near. The pick tolerance is 0.1 and the hooks do nothing. Used
// only on the host's interface thread.

#include "display/ViewCamera.h"
#include "kernel/foundation/types.h"

class CRhinoView;

// The pick point in the screen pixels of the pick view (x right from the port's left, y down from its top).
struct PickContext {
    double x = 0.0;
    double y = 0.0;
};

// Screen distance reported for what cannot be seen from the pick view.
inline constexpr double VIEW_PICK_FAR = 1.0e30;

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
    // The view picks are measured in (not owned; null: none). The view interface sets it before each query.
    void SetPickView(CRhinoView* view) { m_pickView = view; }
    CRhinoView* GetPickView() const { return m_pickView; }
    // Writes the pick tolerance, 0.1, and returns the address given.
    double* GetPickTolerance(double* tolerance) const;
    // Screen distance in pixels from the context's pick point to the segment between the projected points (the
    // same point twice for a point); a segment is cut where it passes behind a perspective camera, and what is
    // wholly behind, or anything without a pick view, is VIEW_PICK_FAR away. -1 without a context. The result
    // slot is not written.
    double PickDistance(const double* first, const double* second, const void* pickContext, void* result) const;
    // 1 when the pick point lies in the screen box of the two projected points, else 0 (also without a pick view
    // or with a point behind the camera); -1 without a context.
    int PickSegmentHit(const double* first, const double* second, const void* pickContext, void* result) const;
    // The triangle is three points of three doubles. 0 with *hit 1 when the pick point lies inside the projected
    // triangle (or on it); otherwise the distance to its outline, *hit 1 when below 5. -1.0 without a context,
    // hit untouched.
    double PickTriangleDistance(const void* triangle, const void* pickContext, int* hit) const;
    // The frame the region tests work in: the pick view's camera frame (x right, y up, z towards the camera),
    // the world frame without a pick view.
    void GetPickFrame(Csys* frame) const;
    // The screen position of a world point in the pick view; false (x, y untouched) without a pick view or for
    // a point behind a perspective camera.
    bool ProjectToScreen(const Point3& point, double* x, double* y) const;
    // The unit direction from the point towards the pick view's eye: towards the camera location in a
    // perspective view, the camera's z axis in a parallel one. False (direction untouched) without a pick view
    // or where the point sits at the camera.
    bool GetEyeDirection(const Point3& at, Point3* direction) const;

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
    void DrawText(int /*style*/, const double* /*anchor*/, const wchar_t* /*text*/) {}
    void BeginCurve() {}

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

private:
    CRhinoView* m_pickView = nullptr; // not owned
};
