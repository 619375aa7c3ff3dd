#include "database/GObject.h"

// ---- GObject ----

GObject::GObject() : m_record(nullptr), m_attachments(10) {}

// The subclasses free their records; by the time this runs the record is gone.
GObject::~GObject() = default;

void GObject::Serialize(CArchive&) {}

void GObject::FreeGeometry() {}

void GObject::GetBoundingBoxInFrame(const Csys*, Box*) {}

void GObject::GetBoundingBox(Box*) {}

GObject* GObject::Duplicate() { return nullptr; }

void GObject::Move(const Point3*) {}

void GObject::Rotate(const Point3*, const Point3*, double) {}

void GObject::Scale(double, double, double) {}

void GObject::Mirror(const double*, int) {}

void GObject::GetBoundaryPolylines(double, PolylineNode*, TraceList*) {}

void GObject::Tessellate(double, ElemArray**) {}

// ---- GWire and GFace ----

int GWire::IsValid() { return 1; }

int GWire::WireHookA(int) { return 0; }

void GWire::WireHookB() {}

int GFace::IsValid() { return 1; }

void GFace::FaceHook(int, int) {}
