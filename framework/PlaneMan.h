#pragma once
// The work-plane manager: the current work plane, written and read as one
// fixed-size binary record (spacing, margin cells, half extents, frame; the
// snap flag is not stored).

#include "framework/WorkPlane.h"
#include "kernel/foundation/fio.h"

// Bytes of one work-plane record.
constexpr int WORK_PLANE_RECORD_BYTES = 124;

class CPlaneMan {
public:
    // Both planes with their defaults; nothing reads `tag` or the second plane.
    explicit CPlaneMan(int tag = 0);
    virtual ~CPlaneMan();

    CWorkPlane* GetWorkPlane() { return &m_current; }
    Csys* GetWorkPlaneFrame() { return &m_current.m_frame; }
    // Copies the plane's spacing, margin cells, half extents and frame into the current plane, not its snap
    // flag; null changes nothing. 0.
    int SetWorkPlane(const CWorkPlane* plane);
    // The current plane's record: 0, or KRT_ERR_WRITE at the first short write.
    int Write(FioHandle stream) const;
    // A new plane with the defaults filled from one record, handed to the caller who owns it: 0; KRT_ERR_READ
    // for a short read or a value that is not finite, nothing handed out then.
    static int ReadWorkPlane(FioHandle stream, CWorkPlane** plane);

    int m_tag;
    CWorkPlane m_current;
    CWorkPlane m_spare;
};
