// Point flags, heights and the point cursor.

#include "kernel/curves/trace_points.h"

#include "kernel/curves/trace_walk.h"

void TRACESetPointFlags(int value, Trace* trace)
{
    // The old arc-middle bit is ORed into value, so it survives any value. A value that carries
    // the bit itself marks every point.
    TRACEForEachPoint(trace, [value](TracePt* pt) { pt->flags = value | (pt->flags & TRACEPT_ARC_MID); });
}

void TRACESetZ(double z, Trace* trace)
{
    TRACEForEachPoint(trace, [z](TracePt* pt) { pt->pos.z = z; });
}

void TRACEOffsetZ(double dz, Trace* trace)
{
    TRACEForEachPoint(trace, [dz](TracePt* pt) { pt->pos.z += dz; });
}

// Bit 0x40 overrules 0x02: flags 0x02 give 2, while 0x42 and 0x00 give 1.
int TRACEPointFlagKind(const int* flags) { return ((*flags & 0x02) && !(*flags & 0x40)) ? 2 : 1; }

int TRACEAllPointsFlagged(Trace* trace, int mask)
{
    if (!trace) return 0;
    bool all = true;
    TRACEForEachPoint(trace, [&all, mask](TracePt* pt) {
        // One miss settles the result. A mask of 0 shares no bit with any flags, so a single point
        // is enough for 0.
        if (!(pt->flags & mask)) all = false;
    });
    return all ? 1 : 0;
}

int TRACEPtCursorNext(TracePtCursor* cursor, Point3* point, int* flag)
{
    *flag = 0;
    // This 0 leaves the point unwritten, unlike the 0 that comes with the last point.
    if (!cursor->trace || !cursor->next) return 0;
    const TracePt* pt = TRACEPointOf(cursor->next);
    *point = pt->pos;
    if (pt->flags & 0x08) *flag = 1;
    cursor->current = cursor->next;
    cursor->next = cursor->next->next;
    // Back at the first node: the point just handed out was the last one.
    return cursor->next == cursor->trace->head ? 0 : 1;
}

int TRACEPtCursorStep(TracePtCursor* cursor, Point3* point)
{
    Trace* trace = cursor->trace;
    if (!trace || !cursor->next) return 0;
    // Current on the last node with next back at the head means the ring has been walked once.
    // Next alone can't tell, since it is also the head before the first step.
    if (trace->head && cursor->current == trace->head->prev && cursor->next == trace->head) return 0;
    *point = TRACEPointOf(cursor->next)->pos;
    cursor->current = cursor->next;
    cursor->next = cursor->next->next;
    return 1;
}
