#pragma once
// The machine's memory as GlobalMemoryStatusEx reports it. The physical memory
// is the machine's, or its control group's limit when that is lower: what a
// process in a container may use is the container's memory.

#include "platform/win32/win_types.h"

// What GlobalMemoryStatusEx fills.
struct MEMORYSTATUSEX {
    DWORD dwLength;                    // sizeof(MEMORYSTATUSEX), set by the caller
    DWORD dwMemoryLoad;                // percent of the physical memory in use
    ULONGLONG ullTotalPhys;            // physical memory, in bytes
    ULONGLONG ullAvailPhys;            // physical memory free or reclaimable now, in bytes
    ULONGLONG ullTotalPageFile;        // physical memory and swap, in bytes
    ULONGLONG ullAvailPageFile;        // of which free now, in bytes
    ULONGLONG ullTotalVirtual;         // address space of the process, in bytes
    ULONGLONG ullAvailVirtual;         // the same (the address space is not tracked)
    ULONGLONG ullAvailExtendedVirtual; // always 0
};

// Fills the record; FALSE when dwLength is not the record's size or the system does not answer.
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);
