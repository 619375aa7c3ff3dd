#pragma once
// Surface objects: a model object holding a GSurface over one triangle mesh
// (a host surface's face, a host mesh or a mesh the kernel made).

#include "database/MGraphic.h"

class GSurface;
struct Mesh;

class MSurface : public MFace {
    DECLARE_SERIAL(MSurface)
public:
    // No wrapper, no owner; Init with no owner.
    MSurface();
    // Init with the owner, then a new GSurface over `mesh` (the surface now owns the mesh).
    MSurface(Mesh* mesh, MDataBase* owner);
    // Releases the geometry (wrapper and mesh).
    ~MSurface() override;

    void Serialize(CArchive& archive) override;

    // ---- Slots ----
    // Deletes the wrapper (and its mesh).
    void ReleaseGeometry() override;
    // The wrapper's frame transform; nothing without a wrapper.
    void TransformByFrame(int direction, const Csys* frame) override;
    // A new surface over a duplicate of the wrapper, with this surface's attributes, type flags and state but
    // without name, stamp or host object reference; null without a wrapper or when the duplicate fails.
    MGraphic* Clone() override;
    GObject* GetGeometry() const override;
    // Stores a surface wrapper without releasing the one held before; a wrapper of another kind is not taken.
    void SetGeometry(GObject* geometry) override;
    // The wrapper's mesh; null without a wrapper or mesh.
    virtual Mesh* GetKernelObject() const;
    // Through the owner database's view interface (false without one, without a mesh, or when not visible).
    bool Draw(int flags) override;
    bool DrawWithColor(const ColorRGB16* colour, int style, int flags) override;
    // No mesh: false. Not selectable or not visible: distance -1.0, false. Otherwise the view interface's pick.
    bool Pick(const void* pick, double* distance) override;
    bool IsInRegion(Trace* region) override;
    // Only with snap mode 0x1: the view interface's snap to the nearest feature vertex, at the window position
    // the pick context holds.
    bool Snap(int modes, const void* pick, SnapResult* result) override;

    // For a newly made surface: type flags 0x10, then the shared graphic set-up; the wrapper stays.
    void Init(MDataBase* owner);

    GSurface* m_wrapper; // owned; null when the surface has no geometry
};
