#pragma once
// The image window of the dialogs: a child window that shows one raster
// picture through OpenGL, zoomed by the mouse wheel and panned by dragging
// with the left button. Pages show a picture and its processed form side by
// side in two of them and keep the pair in step: both share one pan offset
// (process-wide), a drag redraws both through their page, and a wheel step
// zooms both.
//
// The picture is drawn with its lower left corner at
//   (trunc(w / 2) - W * zoom / 2 + pan x, trunc(h / 2) - H * zoom / 2 + pan y)
// for a w x h window (OpenGL's y upward) and a W x H picture, so that at
// pan (0, 0) it is centred. The zoom changes by 0.1 a wheel step and never
// falls below 0.1. The background is (0, 0.247, 0.5).
//
// A window frees only the picture it owns: the copy SetImage makes, or the
// "Default.bmp" it reads from the plug-in's folder when it is made. A
// picture a page lends it (SetDisplayImage) stays the page's. Everything runs
// on the interface thread.

#include "platform/mfc/CWnd.h"

class COpenGL;
class CRasterImage;
class CxImage;

// What the page that owns a pair of image windows does for them.
class CImageWindowOwner {
public:
    // Repaints both image windows of the page.
    virtual void RedrawPreviews() = 0;
    // The other window of the pair that `window` belongs to; null when there is none.
    virtual COpenGL* OtherImageWindow(const COpenGL* window) = 0;

protected:
    ~CImageWindowOwner() = default;
};

class COpenGL : public CWnd {
    DECLARE_DYNAMIC(COpenGL)
public:
    // Zoom 1, pan scale 1; the shared pan offset goes back to (0, 0).
    COpenGL();
    ~COpenGL() override;

    // Shows a copy of the whole of `image` (an empty picture for null), which the window owns; the copy.
    CRasterImage* SetImage(const CxImage* image);
    // Shows the page's own `image` (null: nothing); the window never frees it.
    void SetDisplayImage(CRasterImage* image);
    // The picture shown, or null.
    CRasterImage* GetImage();
    // The page the window belongs to. A colour-to-grey page's windows zoom themselves and their partner on the
    // wheel; a raster-to-vector page zooms both itself when the wheel reaches it. Either page redraws both
    // windows after each drag step.
    void SetColorToGrayDlg(CImageWindowOwner* page);
    void SetRasterToVectorDlg(CImageWindowOwner* page);
    // Zoom 1, pan (0, 0) for all windows, then a zoom that fits the picture's larger side to the window's height;
    // repaints.
    void FitImage();
    // Screen pixels per picture pixel, from now on (a page's first view of its picture); not below 0.1.
    void SetZoom(float zoom);
    float GetZoom() const { return m_zoom; }
    // Repaints now.
    void Redraw();
    // One zoom step, in on a delta of 0 or more, out on a negative one, and a repaint.
    void ZoomByWheel(short delta);

protected:
    int OnCreate(LPCREATESTRUCTW create);
    void OnPaint();
    LRESULT OnNcPaintMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnParentNotifyMessage(WPARAM wParam, LPARAM lParam);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    enum class OwnerKind { none, colorToGray, rasterToVector };

    // Draws the window's frame and shows it.
    void Paint();
    // Draws the picture (converted to 24 bits first when it has another depth) for a width x height window.
    void DrawImage(int width, int height);
    void ReplaceImage(CRasterImage* image, bool owned);

    float m_zoom = 1.0f;     // screen pixels per picture pixel
    float m_panScale = 1.0f; // pan pixels per pixel the mouse moves
    bool m_dragging = false; // the left button went down here and has not come up
    CPoint m_lastPoint;      // of the last button-down or drag step, client coordinates
    CRasterImage* m_image = nullptr;
    bool m_ownsImage = false;
    CImageWindowOwner* m_owner = nullptr; // the page; not owned
    OwnerKind m_ownerKind = OwnerKind::none;

    // The pan offset all image windows share, in pixels.
    static float s_panX;
    static float s_panY;
};
