#pragma once
// A plug-in's hook into a view's redraw. The view calls, in order: BoundingBox
// (what the callback will draw, joined to the document's box for clipping and
// for zooming), DrawPassOne before the objects, then after the objects
// DrawPassTwo, DrawPassThree, DrawDecorations and DrawEverything. Each pass
// finds the view's context current, depth test and lighting on (light 0 at the
// camera) and, in shaded mode, back faces culled.

#include "platform/opennurbs/ON_BoundingBox.h"

class CRhinoDoc;
class CRhinoViewport;

class CRhinoDrawCallback {
public:
    CRhinoDrawCallback() = default;
    virtual ~CRhinoDrawCallback() = default;
    CRhinoDrawCallback(const CRhinoDrawCallback&) = delete;
    CRhinoDrawCallback& operator=(const CRhinoDrawCallback&) = delete;

    // The box of what the callback draws in this viewport; empty (nothing) here.
    virtual ON_BoundingBox BoundingBox(CRhinoViewport& vp, CRhinoDoc& doc);
    // Before the document's objects.
    virtual void DrawPassOne(CRhinoViewport& vp, CRhinoDoc& doc);
    // After the objects.
    virtual void DrawPassTwo(CRhinoViewport& vp, CRhinoDoc& doc);
    virtual void DrawPassThree(CRhinoViewport& vp, CRhinoDoc& doc);
    virtual void DrawDecorations(CRhinoViewport& vp, CRhinoDoc& doc);
    virtual void DrawEverything(CRhinoViewport& vp, CRhinoDoc& doc);
};
