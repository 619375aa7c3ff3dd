#pragma once
// A view of the document: a named camera (Top, Front, Right, Perspective)
// drawing into an off-screen GLX pbuffer of its own, with the draw callbacks
// plug-ins add to it. The views' OpenGL contexts share their objects: a
// buffer a callback makes while one view draws serves every view, and lives
// on when that view closes.
//
// Views draw only on the interface thread. A view marked invalid (a document
// redraw, a new display mode, a changed camera) redraws when the host is
// idle (CRhinoApp::RedrawInvalidViews) and before a capture. Without an X
// display the views still exist, keep their cameras and callbacks, and skip
// drawing; a capture then fails. A closed view keeps its object (so that
// callers still holding it may remove their callbacks) but leaves the view
// list and frees its pbuffer; serial numbers are never reused.

#include <atomic>
#include <memory>
#include <vector>

#include "platform/opennurbs/ON_SimpleArray.h"
#include "platform/opennurbs/ON_wString.h"
#include "platform/rhino/CRhinoDrawCallback.h"
#include "platform/rhino/CRhinoViewport.h"

class CRhinoDoc;

// The background and the object colours the views draw with.
constexpr unsigned int RhinoViewBackgroundColor = 190 + 256 * 190 + 65536 * 190;
constexpr unsigned int RhinoSelectedObjectColor = 255 + 256 * 255;
constexpr unsigned int RhinoShadedMaterialColor = 255 + 256 * 255 + 65536 * 255;

class CRhinoView {
public:
    // The standard views, in this order.
    enum standard_view { top_view = 0, front_view = 1, right_view = 2, perspective_view = 3 };

    ~CRhinoView();
    CRhinoView(const CRhinoView&) = delete;
    CRhinoView& operator=(const CRhinoView&) = delete;

    // A new open view of the document, its camera that of the standard view, width x height pixels
    // (a GLX pbuffer when there is a display). Null, with the reason, when the display refuses a pbuffer or
    // the size is not positive. The watchers are told of the new view (OnCreateView).
    static CRhinoView* Create(CRhinoDoc& doc, standard_view kind, int width, int height, ON_wString* reason);
    // The open views in creation order.
    static std::vector<CRhinoView*> OpenViews();
    // The open view with the serial number, or null.
    static CRhinoView* FromRuntimeSerialNumber(unsigned int serial_number);
    // Closes the view: out of the view list, its pbuffer freed, its callbacks dropped (not deleted).
    static void Close(CRhinoView* view);
    // Marks every open view of the document invalid.
    static void InvalidateViews(const CRhinoDoc& doc);
    // True when views can draw: an X display opened (DISPLAY set and reachable).
    static bool HaveDisplay();

    const wchar_t* Name() const;
    standard_view Kind() const { return m_kind; }
    unsigned int RuntimeSerialNumber() const { return m_serial_number; }
    CRhinoDoc* Document() const { return m_doc; }
    bool IsClosed() const { return m_closed; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    CRhinoViewport& Viewport() { return m_viewport; }
    const CRhinoViewport& Viewport() const { return m_viewport; }
    CRhinoViewport& ActiveViewport() { return m_viewport; }
    CRhinoViewport& MainViewport() { return m_viewport; }

    // Adds the callback (the caller keeps it). One added during a redraw acts from the next redraw. False for
    // null or a callback already added.
    bool AddDrawCallback(CRhinoDrawCallback* callback);
    // Removes the callback (not deleted); it is not called again, even in the redraw under way. False when it
    // was not added.
    bool RemoveDrawCallback(CRhinoDrawCallback* callback);
    // The callbacks, in the order added.
    int GetDrawCallbacks(ON_SimpleArray<CRhinoDrawCallback*>& callbacks) const;

    // Redraws now on the interface thread; elsewhere (or during a redraw) marks the view invalid.
    void Redraw();
    // Marks the view for a redraw at the next idle.
    void Invalidate() { m_invalid = true; }
    bool IsInvalid() const { return m_invalid; }
    // Number of redraws that drew (none without a display).
    unsigned int RedrawCount() const { return m_redraw_count; }

    // Gives the view a new size in pixels (its pbuffer made again at that size, the camera's frustum fitted to
    // it) and marks it invalid; false, the view unchanged, for a size that is not 1 to 16384 pixels each way or
    // that the display refuses.
    bool SetSize(int width, int height);

    // Aims the camera at the document's visible objects (their own boxes, plug-in objects' included) and the
    // callbacks' boxes; nothing changes when all are empty.
    void ZoomExtents();
    // Aims the camera at the selected visible objects' boxes alone; nothing changes when none is selected.
    void ZoomSelected();

    // Redraws and writes the picture as a 24-bit PNG through a temporary file that replaces the target only
    // when complete. False, with the reason, without a display, off the interface thread, or when the file
    // cannot be written.
    bool Capture(const wchar_t* png_path, ON_wString* reason);
    // Writes the frame the last redraw drew, without drawing, as Capture writes it. False, with the reason,
    // when the view has not drawn (or there is no display) or the file cannot be written.
    bool SaveLastFrame(const wchar_t* png_path, ON_wString* reason) const;
    // The frame the last redraw drew: bottom-up blue-green-red rows FrameStride(Width()) bytes apart; empty
    // before the first redraw (or without a display).
    const std::vector<unsigned char>& LastFrame() const { return m_frame; }
    static int FrameStride(int width) { return (width * 3 + 3) / 4 * 4; }

private:
    struct Surface;
    struct Entry {
        CRhinoDrawCallback* callback;
        bool active; // false until the redraw it was added in has ended
    };

    CRhinoView(CRhinoDoc& doc, standard_view kind, int width, int height);
    static std::unique_ptr<Surface> MakeSurface(int width, int height);
    bool Draw();
    void DrawObjects();
    bool IsActive(CRhinoDrawCallback* callback) const;
    void SetPassState() const;

    CRhinoDoc* m_doc;
    standard_view m_kind;
    unsigned int m_serial_number;
    int m_width, m_height;
    CRhinoViewport m_viewport;
    std::vector<Entry> m_callbacks;
    std::unique_ptr<Surface> m_surface;
    std::atomic<bool> m_invalid{true};
    bool m_in_redraw = false;
    bool m_closed = false;
    unsigned int m_redraw_count = 0;
    std::vector<unsigned char> m_frame; // the last redraw's picture: bottom-up BGR rows of FrameStride bytes
};
