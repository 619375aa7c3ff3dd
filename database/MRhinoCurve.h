#pragma once
// Host-backed model objects: the curve and surface objects the host bridge
// makes from host objects (a curve or point; a mesh or one face of a brep).
// Their kernel geometry is a conversion of the host object, built later into
// their wrapper; they keep a reference to the host object (HostObjectRef,
// owned, made by the bridge) and leave drawing to the host. Their box is the
// host object's tight box, cached by ComputeBoundingBox; selection codes are
// passed on to the host object; a frame transform moves the host object
// along with the kernel geometry. Move, Rotate, Scale and Mirror touch the
// kernel geometry only.
//
// Selection codes (SelectInHost's second argument): 2005 select, 2006
// deselect, 2007 highlight, 2008 remove the highlight. While such an object
// selects or deselects its host object the document's selecting-in-host flag
// is set, so that the host's selection events it causes are not taken for
// the user's.

#include "database/MCurve.h"

// Codes of SelectInHost.
enum HostSelectCode : int {
    HOST_SELECT = 2005,
    HOST_DESELECT = 2006,
    HOST_HIGHLIGHT = 2007,
    HOST_UNHIGHLIGHT = 2008,
};

class MRhinoCurve : public MCurve {
    DECLARE_SERIAL(MRhinoCurve)
public:
    // The curve's default set-up, then the owner from the document singleton (CKdrDoc::GetDataBase), Init with
    // it and a new wrapper holding no trace; an empty cached box and no host object reference.
    MRhinoCurve();
    // Init with the owner, a new wrapper over the trace (the curve now owns it), the trace's shape bits.
    MRhinoCurve(Trace* trace, MDataBase* owner);
    // Frees the host object reference; the curve part then frees the wrapper.
    ~MRhinoCurve() override;

    void Serialize(CArchive& archive) override;

    // ---- Slots ----
    void SetHostObjectRef(HostObjectRef* ref) override;
    HostObjectRef* GetHostObjectRef() const override;
    // Frees the host object reference (the wrapper stays for the destructor).
    void ReleaseGeometry() override;
    // The host object's tight box (the frame is not used), written to *box and to the cache. Nothing without a
    // host object; the empty box when the host object has none.
    void ComputeBoundingBox(const Csys* frame, Box* box) override;
    // The cached box.
    void GetBoundingBox(Box* box) override;
    // Only the first object of a host object (part index 0) moves the host object: by the frame (direction 0:
    // world into the frame; else out of it to the world), then its kernel geometry as a curve does. Without a
    // host object, or for a later part, nothing moves.
    void TransformByFrame(int direction, const Csys* frame) override;
    // A copy over a duplicate of the wrapper's trace with the attributes, type flags, state and cached box;
    // no host object reference, no name. Null when the wrapper holds no trace.
    MGraphic* Clone() override;
    // Codes 2005 to 2008 select, deselect, highlight or unhighlight the host object: as a whole when its link
    // names exactly one model object, else as a part. True, or false for one of those codes without a host
    // object; other codes do nothing and answer true.
    bool SelectInHost(int unused, int code) override;
    // Nothing: the host draws its object. False.
    bool DrawWithColor(const ColorRGB16* colour, int style, int flags) override;
    bool Draw(int flags) override;

    // For a newly made curve: type flags 8, parameter -1.0, no wrapper, no host object reference, the owner, not
    // hidden, the int attribute 1, style 1; the colour and the attribute bytes stay as they are.
    void Init(MDataBase* owner);

    Box m_cachedBox;                // the host object's box as ComputeBoundingBox last found it; empty at first
    HostObjectRef* m_hostObjectRef; // owned (C allocator); null until the bridge binds the curve; the MObject
                                    // part's m_hostRef stays null
};
