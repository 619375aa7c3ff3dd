#pragma once
// The drawing side of a view: its camera and projection (VP), its display mode
// and the drawing calls that callbacks use during a redraw. The drawing calls
// act only while the view draws (its context current), and do nothing else.

#include "platform/opennurbs/ON.h"
#include "platform/opennurbs/ON_Color.h"
#include "platform/opennurbs/ON_Viewport.h"

class CRhinoView;

class CRhinoViewport {
public:
    explicit CRhinoViewport(CRhinoView* parent);
    CRhinoViewport(const CRhinoViewport&) = delete;
    CRhinoViewport& operator=(const CRhinoViewport&) = delete;

    // The view the viewport belongs to.
    CRhinoView* ParentView() const;
    // The view's name ("Top", "Front", "Right", "Perspective").
    const wchar_t* Name() const;

    // Wireframe (curves, mesh edges, points) or shaded (lit meshes, then curves and points). Shaded and the
    // render preview draw alike; the default mode is wireframe. The view redraws at the next idle.
    ON::display_mode DisplayMode() const;
    void SetDisplayMode(ON::display_mode mode);

    // The camera and projection.
    const ON_Viewport& VP() const;
    // Replaces the camera and projection (the port stays the view's); the view redraws at the next idle.
    bool SetVP(const ON_Viewport& vp, bool maintain_frustum = false);

    // The colour of the following lines, points and strings; the previous one. Packed r + 256 g + 65536 b.
    ON_Color SetDrawColor(ON_Color color);
    ON_Color DrawColor() const;
    // A line between world points, unlit, depth-tested.
    void DrawLine(const ON_3dPoint& from, const ON_3dPoint& to);
    // A point as a small square of pixels.
    void DrawPoint(const ON_3dPoint& point);
    // Text at a world point in a bitmap font of about the asked height in pixels (12- or 18-point
    // Helvetica), its lower left at the point, or centred on it when middle is set. The selection buffer
    // arguments are accepted and unused (nothing picks by text); the font face is always Helvetica.
    void DrawString(const wchar_t* text, int middle, const ON_3dPoint& point, int append_to_selection_buffer = 0,
                    int selection_name = 0, int height = 12, const wchar_t* font_face = nullptr);

    // True when the point, or some of the box, lies inside the view volume.
    bool IsVisible(const ON_3dPoint& point) const;
    bool IsVisible(const ON_BoundingBox& box) const;

    // True while the view draws, between the start and the end of a redraw.
    bool IsDrawing() const { return m_drawing; }

private:
    friend class CRhinoView;

    CRhinoView* m_parent;
    ON_Viewport m_vp;
    ON::display_mode m_mode = ON::wireframe_display;
    ON_Color m_draw_color;
    bool m_drawing = false;
};
