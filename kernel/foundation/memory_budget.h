#pragma once
// The memory the projects of the process may take together: a share, in
// percent, of the machine's memory (its physical memory, or its control
// group's limit when lower). The share is a setting of the plug-in; the kernel
// keeps it for the process.
//
// Beside the share, a ledger of what is held: each holder (a project: its
// grids, its display mesh and what the views keep of it) is entered with the
// bytes it holds between steps. A step asks first with the bytes it is about
// to take at its peak, and is refused before it takes any when they do not fit
// beside what the others hold: a dense grid, an export or a long curve then
// says how much it needs and how much is left instead of driving the machine
// into swap. A holder may be entered as kept for Undo (a deleted project whose
// deletion may still be undone), so that a refusal can say how much of what
// is held only Undo keeps. The last refusal (its size, what was left and what
// of the rest was kept for Undo) is kept for the report that names it
// (KRTReportError of KRT_ERR_MEMORY_SHARE).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// The share a process starts with, in percent of the machine's memory.
constexpr int KRT_MEMORY_SHARE_DEFAULT = 50;

// ---- The share ----
// Sets the share in percent: 1 to 100, any other value the default; the previous share.
int KRTSetMemoryShare(int percent);
// The share in percent.
int KRTMemoryShare();
// The machine's memory in bytes (4 GB when the system does not say).
uint64_t KRTMachineMemory();
// The bytes the share allows on this machine: all of its memory at 100%.
uint64_t KRTMemoryBudget();

// ---- What is held ----
// Enters `holder` with the bytes it holds now, in place of what it held before, as kept for Undo or not; 0 bytes
// takes it out.
void KRTHoldMemory(const void* holder, uint64_t bytes, bool keptForUndo = false);
// What the holders entered as kept for Undo hold together.
uint64_t KRTKeptMemory();
// Takes every holder out.
void KRTForgetHeldMemory();
// The bytes `holder` holds (0 for one not entered); with a null holder, what all of them hold together.
uint64_t KRTHeldMemory(const void* holder);
// The budget less what is held, `holder`'s own bytes counted as free (a step that replaces them); 0 when the
// holders already take the budget or more.
uint64_t KRTMemoryLeft(const void* holder);

// ---- Letting Undo go ----
// What lets go of memory kept for Undo: asked for `wanted` bytes, it forgets the oldest steps until that much is
// free or none is left, and answers how much it freed. It is asked on whichever thread checks (a worker's build or
// export too) and answers 0 wherever it cannot act.
using KRTUndoReclaimer = uint64_t (*)(uint64_t wanted);
// Sets the reclaimer the checks below ask (null: none); the previous one.
KRTUndoReclaimer KRTSetUndoReclaimer(KRTUndoReclaimer reclaimer);
// Asks the reclaimer for `wanted` bytes; what it freed (0 without one).
uint64_t KRTReclaimUndoMemory(uint64_t wanted);

// ---- Checks ----
// What Undo keeps is never the reason a step is refused: when the bytes do not fit, but would beside what holders
// kept for Undo do not hold, the reclaimer is asked first for what is missing, and the step is checked again.
// 0 when `bytes` more fit the budget beside everything held; KRT_ERR_MEMORY_SHARE otherwise, the bytes and what
// was left then kept as the last refusal.
int KRTCheckMemory(uint64_t bytes);
// The same for a step whose `bytes` take the place of what `holder` holds (a project built again).
int KRTCheckMemoryInPlace(const void* holder, uint64_t bytes);
// The same for a step whose `bytes` take the place of what each of `holders` holds (null ones ignored).
int KRTCheckMemoryInPlace(std::initializer_list<const void*> holders, uint64_t bytes);
// The bytes of the last refused check; 0 before any.
uint64_t KRTLastRefusedBytes();
// What was left of the budget at the last refused check; 0 before any.
uint64_t KRTLastRefusedLeft();
// What the holders entered as kept for Undo held of the rest at the last refused check; 0 before any.
uint64_t KRTLastRefusedKept();

// ---- Sizes for people ----
// `bytes` for people: "512 KB", "3.4 MB", "2.1 GB" (powers of 1024, one decimal below 10).
std::wstring KRTFormatBytes(uint64_t bytes);
// The machine's memory for people, the one figure every message gives for it: three significant digits
// ("23.5 GB", "7.75 GB").
std::wstring KRTFormatMachineMemory();
// Several sizes for one message, each written as KRTFormatBytes writes it, with decimals added one at a time only to
// sizes that would read like a different one (never "241 MB ... more than the 241 MB"): a size gets no more than
// four significant digits where four tell it apart, and more only where they do not (in bytes at the last). Equal
// sizes read alike; a size equal to the machine's memory reads as KRTFormatMachineMemory writes it, the others
// told apart from that.
std::vector<std::wstring> KRTFormatBytesApart(std::initializer_list<uint64_t> sizes);
