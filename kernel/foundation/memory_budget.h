#pragma once
// The memory one grid, display mesh or export may take: a share, in percent,
// of the machine's memory (its physical memory, or its control group's limit
// when lower). Whatever allocates the per-node arrays of a project asks first
// with the bytes it is about to take, and is refused before it takes any:
// a dense grid then says how much it would need instead of driving the
// machine into swap. The share is a setting of the plug-in; the kernel keeps
// it for the process. The last refused size is kept for the report that
// names it (KRTReportError of KRT_ERR_MEMORY_SHARE).

#include <cstdint>
#include <string>

// The share a process starts with, in percent of the machine's memory.
constexpr int KRT_MEMORY_SHARE_DEFAULT = 50;

// ---- The share ----
// Sets the share in percent: 1 to 100, any other value the default; the previous share.
int KRTSetMemoryShare(int percent);
// The share in percent.
int KRTMemoryShare();
// The machine's memory in bytes (4 GB when the system does not say).
uint64_t KRTMachineMemory();
// The bytes the share allows on this machine.
uint64_t KRTMemoryBudget();

// ---- Checks ----
// 0 when `bytes` fit the budget; KRT_ERR_MEMORY_SHARE otherwise, the bytes then kept as the last refused.
int KRTCheckMemory(uint64_t bytes);
// The bytes of the last refused check; 0 before any.
uint64_t KRTLastRefusedBytes();
// `bytes` for people: "512 KB", "3.4 MB", "2.1 GB" (powers of 1024, one decimal below 10).
std::wstring KRTFormatBytes(uint64_t bytes);
