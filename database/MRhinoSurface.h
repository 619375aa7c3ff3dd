#pragma once
// The surface side of the host-backed model objects (see MRhinoCurve.h): a
// host mesh, or one face of a host brep, as a surface object.

#include "database/MRhinoCurve.h"
#include "database/MSurface.h"

class MRhinoSurface : public MSurface {
    DECLARE_SERIAL(MRhinoSurface)
public:
    // The surface's default set-up, then the owner from the document singleton, Init with it and a new wrapper
    // holding no mesh; an empty cached box and no host object reference.
    MRhinoSurface();
    // Init with the owner and a new wrapper over the mesh (the surface now owns it).
    MRhinoSurface(Mesh* mesh, MDataBase* owner);
    // Frees the host object reference; the surface part then frees the wrapper.
    ~MRhinoSurface() override;

    void Serialize(CArchive& archive) override;

    // ---- Slots: as MRhinoCurve's ----
    void SetHostObjectRef(HostObjectRef* ref) override;
    HostObjectRef* GetHostObjectRef() const override;
    void ReleaseGeometry() override;
    void ComputeBoundingBox(const Csys* frame, Box* box) override;
    void GetBoundingBox(Box* box) override;
    void TransformByFrame(int direction, const Csys* frame) override;
    MGraphic* Clone() override;
    // Codes 2005 and 2006 select or deselect the whole host object (never highlighted here); true, false without
    // a host object, true with nothing done for a host object without geometry. Other codes do nothing: true.
    bool SelectInHost(int unused, int code) override;
    bool DrawWithColor(const ColorRGB16* colour, int style, int flags) override;
    bool Draw(int flags) override;

    // For a newly made surface: type flags 0x10, no host object reference, the owner, not hidden, the int
    // attribute 1, style 1; the wrapper, colour and attribute bytes stay as they are.
    void Init(MDataBase* owner);

    Box m_cachedBox;                // as MRhinoCurve's
    HostObjectRef* m_hostObjectRef; // owned (C allocator); null until the bridge binds the surface
};
