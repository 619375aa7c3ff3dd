/*
 * Holds a current work plane and moves planes to and from a 124-byte binary record. Write sends
 * the fields one by one, in the order WorkPlaneRecord lists them, while ReadWorkPlane takes the
 * record whole and picks the fields out by offset, so a layout change must be made in both. A
 * plane that was read is a separate object and becomes current only when it is passed to
 * SetWorkPlane.
 */
#include "framework/PlaneMan.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "kernel/foundation/status.h"

namespace {

// The on-stream layout, little-endian and unpadded: offsets only, fields are copied in and out.
#pragma pack(push, 1)
struct WorkPlaneRecord {
    double spacing;
    int32_t marginCells;
    double halfExtentX, halfExtentY;
    double frame[12]; // origin, then the x, y and z axes
};
#pragma pack(pop)
// The offsets are 0, 8, 12, 20 and 28, and 28 + 12 * 8 = 124. With the usual 8-byte alignment of
// doubles, padding after marginCells would make it 128.
static_assert(sizeof(WorkPlaneRecord) == WORK_PLANE_RECORD_BYTES, "the work-plane record is 124 bytes");

} // namespace

CPlaneMan::CPlaneMan(int tag) : m_tag(tag) {}

CPlaneMan::~CPlaneMan() = default;

int CPlaneMan::SetWorkPlane(const CWorkPlane* plane)
{
    if (!plane) return 0;
    m_current.m_spacing = plane->m_spacing;
    m_current.m_marginCells = plane->m_marginCells;
    m_current.m_halfExtentX = plane->m_halfExtentX;
    m_current.m_halfExtentY = plane->m_halfExtentY;
    m_current.m_frame = plane->m_frame;
    return 0;
}

int CPlaneMan::Write(FioHandle stream) const
{
    const CWorkPlane& p = m_current;
    if (FIOWrite(&p.m_spacing, sizeof(double), 1, stream) != 1) return KRT_ERR_WRITE;
    if (FIOWrite(&p.m_marginCells, sizeof(int32_t), 1, stream) != 1) return KRT_ERR_WRITE;
    if (FIOWrite(&p.m_halfExtentX, sizeof(double), 1, stream) != 1) return KRT_ERR_WRITE;
    if (FIOWrite(&p.m_halfExtentY, sizeof(double), 1, stream) != 1) return KRT_ERR_WRITE;
    if (FIOWrite(&p.m_frame.origin, sizeof(double), 3, stream) != 3) return KRT_ERR_WRITE;
    if (FIOWrite(p.m_frame.axes.m, sizeof(double), 9, stream) != 9) return KRT_ERR_WRITE;
    return KRT_OK;
}

int CPlaneMan::ReadWorkPlane(FioHandle stream, CWorkPlane** plane)
{
    // Cleared before the first check, so each failure return leaves the caller with null.
    if (plane) *plane = nullptr;
    unsigned char bytes[WORK_PLANE_RECORD_BYTES];
    if (FIORead(bytes, sizeof bytes, 1, stream) != 1) return KRT_ERR_READ;
    double spacing = 0, halfExtentX = 0, halfExtentY = 0, frame[12];
    int32_t marginCells = 0;
    // The doubles after marginCells start at offset 12, which is not a multiple of 8, so the
    // values are copied out rather than read through a cast pointer.
    std::memcpy(&spacing, bytes + offsetof(WorkPlaneRecord, spacing), sizeof spacing);
    std::memcpy(&marginCells, bytes + offsetof(WorkPlaneRecord, marginCells), sizeof marginCells);
    std::memcpy(&halfExtentX, bytes + offsetof(WorkPlaneRecord, halfExtentX), sizeof halfExtentX);
    std::memcpy(&halfExtentY, bytes + offsetof(WorkPlaneRecord, halfExtentY), sizeof halfExtentY);
    std::memcpy(frame, bytes + offsetof(WorkPlaneRecord, frame), sizeof frame);
    bool finite = std::isfinite(spacing) && std::isfinite(halfExtentX) && std::isfinite(halfExtentY);
    for (double value : frame) finite = finite && std::isfinite(value);
    if (!finite) return KRT_ERR_READ;
    // Allocated after the last check, so no failure path has a plane to free. The snap flag keeps
    // its default.
    CWorkPlane* read = new CWorkPlane();
    read->m_spacing = spacing;
    read->m_marginCells = marginCells;
    read->m_halfExtentX = halfExtentX;
    read->m_halfExtentY = halfExtentY;
    std::memcpy(&read->m_frame.origin, frame, 3 * sizeof(double));
    std::memcpy(read->m_frame.axes.m, frame + 3, 9 * sizeof(double));
    if (plane)
        *plane = read;
    else
        delete read;
    return KRT_OK;
}
