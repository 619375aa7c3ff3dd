#include "platform/win32/memory_status.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <fstream>

namespace {

// The control group's memory limit in bytes; 0 when the group sets none ("max") or there is no group file.
ULONGLONG GroupLimit()
{
    std::ifstream group("/sys/fs/cgroup/memory.max");
    ULONGLONG limit = 0;
    return group >> limit ? limit : 0;
}

// Bytes the group uses now; 0 when unknown.
ULONGLONG GroupUsage()
{
    std::ifstream group("/sys/fs/cgroup/memory.current");
    ULONGLONG used = 0;
    return group >> used ? used : 0;
}

} // namespace

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status)
{
    if (status == nullptr || status->dwLength != sizeof(MEMORYSTATUSEX)) return FALSE;
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return FALSE;
    const ULONGLONG unit = info.mem_unit != 0 ? info.mem_unit : 1;
    ULONGLONG total = ULONGLONG(info.totalram) * unit;
    ULONGLONG available = (ULONGLONG(info.freeram) + ULONGLONG(info.bufferram)) * unit;
    const ULONGLONG limit = GroupLimit();
    if (limit > 0 && limit < total) {
        total = limit;
        available = limit - std::min(limit, GroupUsage());
    }
    available = std::min(available, total);
    status->dwMemoryLoad = total > 0 ? static_cast<DWORD>((total - available) * 100 / total) : 0;
    status->ullTotalPhys = total;
    status->ullAvailPhys = available;
    status->ullTotalPageFile = total + ULONGLONG(info.totalswap) * unit;
    status->ullAvailPageFile = available + ULONGLONG(info.freeswap) * unit;
    // The user half of a 48-bit address space.
    status->ullTotalVirtual = ULONGLONG(1) << 47;
    status->ullAvailVirtual = status->ullTotalVirtual;
    status->ullAvailExtendedVirtual = 0;
    return TRUE;
}
