#pragma once
// The region text file (".zrn"): a debug dump of traces, one block of points
// per trace between "REGION START" and "REGION END", after a "VERSION 2.0"
// line when a whole list is written. Lines end with CR LF on disk; points are
// "%.6f,%.6f,%.6f", an arc middle point followed by ", 1". The reader takes a
// keyword followed by a blank or a comma, coordinates only as finite decimal
// numbers (no hexadecimal, infinity or NaN), and lines of at most
// RGNFILE_MAX_LINE characters; it refuses a line at its first byte that
// breaks these rules, so a line that never ends cannot keep it reading.

#include <cstdio>

#include "kernel/curves/trace.h"

// Longest line the reader takes, in characters without the line end.
constexpr int RGNFILE_MAX_LINE = 1023;

// ---- Files by name ----
// 0; writes the version line and one block per trace with points as the file's whole content (as KRTWriteFile
// writes: a file replaced whole, kept as it was on a failure); KRT_ERR_NOFILE; KRT_ERR_WRITE_TEXT.
int RGNFILEWrite(const wchar_t* fileName, TraceNode* first);
// The blocks RGNFILEWrite writes for the list: one per trace with points.
int RGNFILEBlockCount(TraceNode* first);
// 0; appends one block to the file (nothing done for no trace); KRT_ERR_NOFILE; KRT_ERR_WRITE_TEXT.
int RGNFILEAppendTrace(const wchar_t* fileName, Trace* trace);
// 0; appends the file's traces to the list, dropping (and counting in *duplicates) any already in it; KRT_ERR_NOFILE;
// KRT_ERR_READ for a malformed file, at its first refused line; KRT_ERR_NOMEM; KRT_ERR_ABORTED when an abort is
// found at a block's start. On a failure the blocks read before stay in the list and *duplicates is untouched.
int RGNFILERead(const wchar_t* fileName, TraceNode** list, int* duplicates);

// ---- Open files ----
// 0 (also for no trace, which writes nothing); writes one block to an open file; KRT_ERR_WRITE_TEXT when a write fails.
int RGNFILEWriteTrace(std::FILE* file, Trace* trace);
// 0; writes what RGNFILEWrite makes a file's content into an open file; KRT_ERR_WRITE_TEXT when a write fails.
int RGNFILEWriteList(std::FILE* file, TraceNode* first);
